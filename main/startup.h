#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "main/run.h"

namespace app {

// The process's arguments as split from its command line, in UTF-8.
struct CommandLine {
  std::vector<std::string> arguments;
  // False when argument 1, the target, holds an unpaired surrogate: UTF-8
  // has no form for it, and the U+FFFD that stands in for it in arguments
  // would name another file.
  bool exactTarget = true;
};

// Prepares the process before the run: adds the flags that turn off the
// system's error dialog boxes to the error mode in force, and returns the
// arguments split from the process command line.
CommandLine StartUp();

// What the run hands argument 1 to: capture when the target is exact;
// otherwise the refusal of the name, before anything is measured or created:
// "open PATH: " and the system's text for an invalid name.
CaptureFunction TargetCapture(const CommandLine& commandLine, CaptureFunction capture);

// The console control handler: Ctrl+C and Ctrl+Break end the process at once
// with status 2, printing nothing and releasing nothing, whatever the main
// thread is doing. Other events are left to the system.
int OnConsoleControl(std::uint32_t event);

// Installs OnConsoleControl. It needs nothing of the C runtime or of the
// program's own start-up, so the Windows program calls it as it is loaded,
// before either has run (main/main_windows.cpp).
void InstallInterruptHandler();

}  // namespace app
