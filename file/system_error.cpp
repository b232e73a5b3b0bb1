/*
 * Turns a numeric system error code into UTF-8 text, trying two languages in turn and then
 * settling for the bare number.
 */
#include "file/system_error.h"

#include "base/utf.h"
#include "winapi/winapi.h"

namespace file {

std::string SystemErrorText(std::uint32_t code) {
  // Messages may hold inserts such as %1, and there are no arguments here to fill them.
  const std::uint32_t flags =
      winapi::kFormatMessageFromSystem | winapi::kFormatMessageIgnoreInserts;
  std::u16string text;
  if (winapi::FormatMessageW(flags, code, winapi::kLangEnglishUs, &text).value == 0 &&
      winapi::FormatMessageW(flags, code, winapi::kLangNeutral, &text).value == 0) {
    return "winapi error #" + std::to_string(code);
  }
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n')) text.pop_back();
  return base::Utf16ToUtf8(text);
}

}  // namespace file
