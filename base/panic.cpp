#include "base/panic.h"

#include <utility>

namespace base {
namespace {

// The program runs on one thread; thread_local keeps that assumption harmless.
thread_local std::vector<const char*> runningOperations;

}  // namespace

Panic::Panic(std::string message) : message_(std::move(message)) {
  for (auto it = runningOperations.rbegin(); it != runningOperations.rend(); ++it) {
    operations_.emplace_back(*it);
  }
}

void RaisePanic(std::string message) { throw Panic(std::move(message)); }

Operation::Operation(const char* name) { runningOperations.push_back(name); }

Operation::~Operation() { runningOperations.pop_back(); }

std::string PanicReport(const Panic& panic) {
  std::string report = "panic: " + panic.Message() + "\n\n";
  report += "operations running, innermost first:\n";
  for (const std::string& name : panic.Operations()) {
    report += "\t" + name + "\n";
  }
  return report;
}

}  // namespace base
