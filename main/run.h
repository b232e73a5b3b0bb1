#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "main/console.h"

namespace app {

// Writes the screenshot to the target path; returns the error unchanged.
using CaptureFunction = std::function<base::Error(const std::string& target)>;

// The whole run after start-up: parses the options among the arguments (argument
// 0 is the program name), answers -version, help requests and option errors,
// prints the usage line when no target is given, and otherwise hands argument 1
// to capture exactly once. Returns the exit status: 0, or 2 after an option
// error, a help request or any failure of the capture, whose report ("panic: "
// and the message, an empty line, the operations that were running) goes to
// standard error after every armed release has run.
int Run(const std::vector<std::string>& arguments, Console& console,
        const CaptureFunction& capture);

}  // namespace app
