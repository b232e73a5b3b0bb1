// The Windows entry: the interrupt handler as the program is loaded, then the
// C runtime's start-up, our own start-up and the portable run, with every
// exception that escapes these turned into the abnormal end.
#include "main/capture_screen.h"
#include "main/console.h"
#include "main/entry.h"
#include "main/run.h"
#include "main/startup.h"

namespace {

constexpr unsigned long kProcessAttach = 1;  // DLL_PROCESS_ATTACH

// A Ctrl+C that comes before the handler is installed meets the system's own,
// which ends the process with a status of its choice (STATUS_CONTROL_C_EXIT
// on Windows, 0 under Wine). The system calls the program's TLS callbacks
// while it loads the program: after the libraries it imports are set up,
// before the entry point, the C runtime's start-up and ours. A thread that
// starts while the program loads, the control thread of a Ctrl+C included,
// waits until the loading is done. So installed here, the handler is the one
// that every Ctrl+C which reaches the process meets; an entry point of our own
// would still race with a control thread let go at the loading's end. No code
// of the program can run earlier. The C runtime is not set up yet: the
// installation uses none of it.
void InstallHandlerAsTheProgramLoads(void*, unsigned long reason, void*) {
  if (reason == kProcessAttach) app::InstallInterruptHandler();
}

using TlsCallback = void (*)(void*, unsigned long, void*);

// The loader calls the callbacks of the .CRT$XL* sections in the order of
// their names; the C runtime's own lie in C and after, so B comes first.
[[gnu::section(".CRT$XLB"), gnu::used]] const TlsCallback interruptHandlerAtLoad =
    InstallHandlerAsTheProgramLoads;

}  // namespace

int main() {
  app::StandardConsole console;
  return app::GuardedEntry(console, [&] {
    const app::CommandLine commandLine = app::StartUp();
    return app::Run(commandLine.arguments, console,
                    app::TargetCapture(commandLine, app::CaptureScreen));
  });
}
