#pragma once

#include <string>
#include <string_view>

namespace file {

// The form in which a path is handed to the system. An absolute drive path of
// 248 bytes or more that does not start with two backslashes, holds no ".."
// element and does not end in a device name gets the extended-length form,
// since the system's plain path length limit would refuse it: "\\?\", the
// drive, and the elements joined by single backslashes, cleaned up as the
// system cleans up a path in the plain form, which the extended form skips:
// "/" read as a separator, "." elements and repeated separators dropped, one
// trailing dot dropped from each folder element, every trailing dot and space
// dropped from the last element; a trailing separator is kept. The device
// names are CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 (the digit may be
// a superscript 1, 2 or 3), CONIN$ and CONOUT$, in any case, with or without
// an extension or trailing spaces: the system opens the device for such a
// path, and the extended form would name a file instead. Every other path is
// returned unchanged.
std::string ExtendedLengthPath(std::string_view path);

// Whether the system reads a path element as a DOS device name (see above).
bool IsDeviceName(std::string_view element);

}  // namespace file
