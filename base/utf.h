#pragma once

#include <string>
#include <string_view>

namespace base {

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD: text from the
// platform is not guaranteed to be valid UTF-16.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16. Each byte that does not start a valid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace base
