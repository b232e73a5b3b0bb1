#pragma once

#include <expected>
#include <string>
#include <utility>

namespace base {

// The outcome of a fallible operation: success, or a complete message text
// exactly as the user will read it (some end in a line feed of their own).
// Errors travel up unchanged: no caller wraps, prefixes or translates them.
// A returned Error must be looked at; Failed() is the test.
class [[nodiscard]] Error {
 public:
  // Success.
  Error() = default;
  // A failure with this text. An empty text would read as success, so no
  // failure is ever made from one.
  Error(std::string message) : message_(std::move(message)) {}  // NOLINT(google-explicit-constructor)
  Error(const char* message) : message_(message) {}             // NOLINT(google-explicit-constructor)

  bool Failed() const { return !message_.empty(); }
  const std::string& Message() const { return message_; }

  friend bool operator==(const Error&, const Error&) = default;
  // For test failure messages and diagnostics: the text as it stands.
  template <class Stream>
  friend Stream& operator<<(Stream& out, const Error& error) {
    out << error.message_;
    return out;
  }

 private:
  std::string message_;
};

// The result of an operation that yields a value or fails with an Error.
template <class T>
using Result = std::expected<T, Error>;

}  // namespace base
