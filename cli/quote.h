#pragma once

#include <string>
#include <string_view>

namespace cli {

// The value between double quotes, for messages: a backslash before every
// double quote and backslash, escapes for control characters and bytes that
// are not valid UTF-8; printable text, non-ASCII included, kept as it is.
std::string Quote(std::string_view value);

}  // namespace cli
