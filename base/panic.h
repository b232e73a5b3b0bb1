#pragma once

#include <string>
#include <vector>

namespace base {

// The one abnormal end of the program. Thrown where the run cannot go on and
// caught only by the entry point, so that every armed owner releases its
// resource, innermost first, before the report is written and the process ends
// with status 2.
class Panic {
 public:
  explicit Panic(std::string message);

  const std::string& Message() const { return message_; }
  // The program's operations that were running when it was raised, innermost first.
  const std::vector<std::string>& Operations() const { return operations_; }

 private:
  std::string message_;
  std::vector<std::string> operations_;
};

[[noreturn]] void RaisePanic(std::string message);

// Names one of the program's operations for the report while it runs.
// Declare one at the top of an operation; the names nest like the calls.
class Operation {
 public:
  explicit Operation(const char* name);
  ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
};

// "panic: ", the message unchanged, a line feed, an empty line and the chain
// of operations, innermost first, one a line.
std::string PanicReport(const Panic& panic);

}  // namespace base
