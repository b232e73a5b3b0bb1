#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// Prepares the process before the run: adds the flags that turn off the
// system's error dialog boxes to the error mode in force, installs the console
// interrupt handler, and returns the argument vector split from the process
// command line.
std::vector<std::string> StartUp();

// The console control handler: Ctrl+C and Ctrl+Break end the process at once
// with status 2, printing nothing and releasing nothing. Other events are
// left to the system.
int OnConsoleControl(std::uint32_t event);

}  // namespace app
