/*
 * Throws panics and formats their report. RaisePanic records the operations running at the throw,
 * while RaiseError passes on the chain its error recorded earlier, so operations entered since
 * then don't appear.
 */
#include "base/panic.h"

#include <utility>

namespace base {

Panic::Panic(std::string message)
    : message_(std::move(message)), operations_(RunningOperations()) {}

Panic::Panic(std::string message, std::vector<std::string> operations)
    : message_(std::move(message)), operations_(std::move(operations)) {}

void RaisePanic(std::string message) { throw Panic(std::move(message)); }

void RaiseError(const Error& error) { throw Panic(error.Message(), error.Operations()); }

std::string PanicReport(const Panic& panic) {
  std::string report = "panic: " + panic.Message() + "\n\n";
  report += "operations running, innermost first:\n";
  for (const std::string& name : panic.Operations()) {
    report += "\t" + name + "\n";
  }
  return report;
}

}  // namespace base
