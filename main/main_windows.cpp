// The Windows entry: start-up, then the portable run, with every exception
// that escapes either turned into the abnormal end.
#include "main/capture_screen.h"
#include "main/console.h"
#include "main/entry.h"
#include "main/run.h"
#include "main/startup.h"

int main() {
  app::StandardConsole console;
  return app::GuardedEntry(console, [&] {
    const app::CommandLine commandLine = app::StartUp();
    return app::Run(commandLine.arguments, console,
                    app::TargetCapture(commandLine, app::CaptureScreen));
  });
}
