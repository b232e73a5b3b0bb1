/*
 * Builds failures, recording the running operations when the text isn't empty.
 */
#include "base/error.h"

#include <utility>

namespace base {

Error::Error(std::string message) : message_(std::move(message)) {
  if (Failed()) operations_ = RunningOperations();
}

Error::Error(const char* message) : Error(std::string(message)) {}

}  // namespace base
