// The Windows entry: start-up, then the portable run.
#include "capture/capture_screen.h"
#include "main/console.h"
#include "main/run.h"
#include "main/startup.h"

int main() {
  const std::vector<std::string> arguments = app::StartUp();
  app::StandardConsole console;
  return app::Run(arguments, console, capture::CaptureScreen);
}
