#pragma once

#include <string>
#include <string_view>

namespace file {

// The form in which a path is handed to the system. An absolute drive path of
// 248 bytes or more that does not start with two backslashes and holds no ".."
// element gets the extended-length form ("\\?\" + drive + elements joined by
// single backslashes; "/" read as a separator; "." elements and repeated
// separators dropped), since the system's plain path length limit would
// refuse it. Every other path is returned unchanged.
std::string ExtendedLengthPath(std::string_view path);

}  // namespace file
