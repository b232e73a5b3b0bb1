#pragma once

#include <string>
#include <vector>

namespace base {

// Names one of the program's operations for failure reports while it runs.
// Declare one at the top of an operation; the names nest like the calls.
class Operation {
 public:
  explicit Operation(const char* name);
  ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
};

// The operations running now, innermost first.
std::vector<std::string> RunningOperations();

}  // namespace base
