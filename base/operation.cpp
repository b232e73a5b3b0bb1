#include "base/operation.h"

namespace base {
namespace {

// The program runs on one thread; thread_local keeps that assumption harmless.
thread_local std::vector<const char*> runningOperations;

}  // namespace

Operation::Operation(const char* name) { runningOperations.push_back(name); }

Operation::~Operation() { runningOperations.pop_back(); }

std::vector<std::string> RunningOperations() {
  return {runningOperations.rbegin(), runningOperations.rend()};
}

}  // namespace base
