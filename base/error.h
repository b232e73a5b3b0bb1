#pragma once

#include <expected>
#include <string>

namespace base {

// A complete message text, exactly as the user will read it; empty on success.
// Errors travel up unchanged: no caller wraps, prefixes or translates them.
using Error = std::string;

// The result of an operation that yields a value or fails with an Error.
template <class T>
using Result = std::expected<T, Error>;

}  // namespace base
