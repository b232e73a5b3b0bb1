#pragma once

#include <string>
#include <string_view>

namespace cli {

// The value between double quotes, for messages: a backslash before every
// double quote and backslash, escapes for everything that is not printable
// and for bytes that are not valid UTF-8; printable text, non-ASCII
// included, kept as it is. Printable are the letters, marks, numbers,
// punctuation and symbols of Unicode and the ASCII space.
// The escapes are \a \b \f \n \r \t \v, \xNN for other ASCII controls and
// for each byte that is not part of valid UTF-8, and \uNNNN or \UNNNNNNNN for
// other unprintable code points (other spaces, C1 controls, format
// characters, private use, unassigned code points and noncharacters); hex
// digits are lower case.
std::string Quote(std::string_view value);

}  // namespace cli
