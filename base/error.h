#pragma once

#include <expected>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/operation.h"

namespace base {

// The outcome of a fallible operation: success, or a complete message text
// exactly as the user will read it (some end in a line feed of their own).
// Errors travel up unchanged: no caller wraps, prefixes or translates them.
// A returned Error must be looked at; Failed() is the test.
class [[nodiscard]] Error {
 public:
  // Success.
  Error() = default;
  // A failure with this text, which records the operations running as it is
  // made (base::Operation): where it failed, not where it ends up being
  // reported. An empty text would read as success, so no failure is ever
  // made from one.
  Error(std::string message);  // NOLINT(google-explicit-constructor)
  Error(const char* message);  // NOLINT(google-explicit-constructor)

  bool Failed() const { return !message_.empty(); }
  const std::string& Message() const { return message_; }
  // The operations that were running when the failure was made, innermost
  // first; none for success.
  const std::vector<std::string>& Operations() const { return operations_; }

  // Two errors are equal when their texts are: the same failure reached by
  // another path is the same failure.
  friend bool operator==(const Error& a, const Error& b) { return a.message_ == b.message_; }

 private:
  std::string message_;
  std::vector<std::string> operations_;
};

// The result of an operation that yields a value or fails with an Error.
// Functions that return one are declared [[nodiscard]].
template <class T>
using Result = std::expected<T, Error>;

// For test failure messages, GoogleTest's printer among them: the text as it
// stands. Defined in the test support, which only tests link, so that no
// stream code reaches the program; a use in the program fails to link.
std::ostream& operator<<(std::ostream& out, const Error& error);

}  // namespace base
