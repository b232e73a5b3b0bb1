// Arbitrary bytes through Quote: the result is one double-quoted literal whose
// every inner quote and backslash is escaped, holds only printable ASCII
// escapes and valid UTF-8, and reads back into exactly the input bytes.

#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cuchar>
#include <cwchar>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "cli/quote.h"
#include "fuzz/check.h"

namespace {

using fuzz::Check;

// The C library's own encoder of a code point, in its UTF-8 locale: an oracle
// written apart from the program's, so that a fault in ours shows here.
void AppendUtf8(std::string& out, char32_t c) {
  static const bool utf8Locale = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  Check(utf8Locale, "the C.UTF-8 locale is there");
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t n = std::c32rtomb(bytes, c, &state);
  Check(n != static_cast<std::size_t>(-1), "an escape names a code point UTF-8 can hold");
  out.append(bytes, n);
}

char32_t ReadHex(std::string_view inner, std::size_t& i, std::size_t digits) {
  Check(i + digits <= inner.size(), "escape has all its digits");
  char32_t value = 0;
  for (std::size_t k = 0; k < digits; ++k) {
    const char c = inner[i++];
    Check((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'), "lower-case hex digit");
    value = value * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return value;
}

// Reads the text between the quotes back into bytes, checking that no quote
// or backslash stands unescaped.
std::string Unquote(std::string_view inner) {
  std::string bytes;
  std::size_t i = 0;
  while (i < inner.size()) {
    const char c = inner[i++];
    Check(c != '"', "inner quote is escaped");
    Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "no control byte in the output");
    if (c != '\\') {
      bytes += c;
      continue;
    }
    Check(i < inner.size(), "backslash does not escape the closing quote");
    const char escape = inner[i++];
    if (escape == 'x') {
      bytes += static_cast<char>(ReadHex(inner, i, 2));
    } else if (escape == 'u') {
      AppendUtf8(bytes, ReadHex(inner, i, 4));
    } else if (escape == 'U') {
      AppendUtf8(bytes, ReadHex(inner, i, 8));
    } else {
      // Each escape letter with the byte it stands for.
      constexpr std::string_view kLetters = "\"\\abfnrtv";
      constexpr std::string_view kBytes = "\"\\\a\b\f\n\r\t\v";
      const std::size_t at = kLetters.find(escape);
      Check(at != kLetters.npos, "known escape");
      bytes += kBytes[at];
    }
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  const std::string quoted = cli::Quote(value);
  Check(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"', "enclosed");
  Check(base::Utf16ToUtf8(base::Utf8ToUtf16(quoted)) == quoted, "valid UTF-8");
  Check(Unquote(std::string_view(quoted).substr(1, quoted.size() - 2)) == value, "reads back");
  return 0;
}
