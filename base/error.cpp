#include "base/error.h"

#include <ostream>
#include <utility>

namespace base {

Error::Error(std::string message) : message_(std::move(message)) {
  if (Failed()) operations_ = RunningOperations();
}

Error::Error(const char* message) : Error(std::string(message)) {}

std::ostream& operator<<(std::ostream& out, const Error& error) { return out << error.message_; }

}  // namespace base
