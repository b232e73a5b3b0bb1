/*
 * Lends strings to wide-character calls, converts them to UTF-8 and fetches system error texts.
 */
#include "tests/support/text_windows.h"

#include <windows.h>

#include "base/utf.h"

namespace testsupport {

// The pointer goes into text's own buffer, so it dies with text or when text is changed.
const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::string Utf8(const std::u16string& text) { return base::Utf16ToUtf8(text); }

std::string SystemText(std::uint32_t code) {
  for (DWORD language : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, code, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When neither language has a message, the loop ends and the number itself is reported.
    if (length == 0) continue;
    std::u16string message(reinterpret_cast<const char16_t*>(text), length);
    LocalFree(text);
    while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n')) {
      message.pop_back();
    }
    return Utf8(message);
  }
  return "winapi error #" + std::to_string(code);
}

}  // namespace testsupport
