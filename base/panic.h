#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "base/operation.h"

namespace base {

// The one abnormal end of the program. Thrown where the run cannot go on and
// caught only where the report is written (app::ReportAbnormalEnd): by the
// entry point, and by the capture's run, which reports it on the console it
// was given. Both catch it above every owner, so that each armed owner
// releases its resource, innermost first, before the report is written and
// the process ends with status 2.
class Panic {
 public:
  // Records the operations running now.
  explicit Panic(std::string message);
  // With the operations that were running when the failure was made.
  Panic(std::string message, std::vector<std::string> operations);

  const std::string& Message() const { return message_; }
  // The program's operations that were running when it was raised, innermost first.
  const std::vector<std::string>& Operations() const { return operations_; }

 private:
  std::string message_;
  std::vector<std::string> operations_;
};

[[noreturn]] void RaisePanic(std::string message);
// Ends the run with a returned error: its text, and the operations that were
// running when it was made.
[[noreturn]] void RaiseError(const Error& error);

// "panic: ", the message unchanged, a line feed, an empty line and the chain
// of operations at the failure, innermost first, one a line.
std::string PanicReport(const Panic& panic);

}  // namespace base
