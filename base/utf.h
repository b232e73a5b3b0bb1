#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD: text from the
// platform is not guaranteed to be valid UTF-16.
std::string Utf16ToUtf8(std::u16string_view text);

// Whether text is well-formed UTF-16: every surrogate is half of a pair.
bool IsWellFormedUtf16(std::u16string_view text);

// A code point read from the start of UTF-8 text.
struct Utf8Sequence {
  std::size_t length = 0;  // in bytes; 0 when the text does not start with a valid sequence
  char32_t codePoint = 0;
};

// The valid UTF-8 sequence at the start of text, or a length of 0 when there
// is none there: empty text, a stray continuation byte, a truncated
// sequence, an overlong form, a surrogate or a value past U+10FFFF.
Utf8Sequence DecodeUtf8(std::string_view text);

// UTF-8 to UTF-16. Each byte that does not start a valid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace base
