#include "main/console.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "winapi/winapi.h"

namespace app {
namespace {

// Both write calls take at most this many units a call, and may write fewer.
constexpr std::size_t kMaxChunk = 1 << 20;

// Hands the text to write in chunks until all of it is written or a call
// fails or writes nothing.
template <class Char, class WriteCall>
void WriteAll(std::basic_string_view<Char> text, WriteCall write) {
  while (!text.empty()) {
    const auto count = static_cast<std::uint32_t>(std::min(text.size(), kMaxChunk));
    std::uint32_t written = 0;
    if (write(text.data(), count, &written) == 0 || written == 0) return;
    text.remove_prefix(written);
  }
}

void WriteTo(std::uint32_t which, std::string_view utf8) {
  const winapi::File handle = winapi::GetStdHandle(which);
  if (handle == winapi::File{} || handle == winapi::kInvalidFile) return;
  std::uint32_t mode = 0;
  if (winapi::GetConsoleMode(handle, &mode) != 0) {
    const std::u16string text = base::Utf8ToUtf16(utf8);
    WriteAll(std::u16string_view(text),
             [&](const char16_t* data, std::uint32_t count, std::uint32_t* written) {
               return winapi::WriteConsoleW(handle, data, count, written).value;
             });
    return;
  }
  WriteAll(utf8, [&](const char* data, std::uint32_t count, std::uint32_t* written) {
    return winapi::WriteFile(handle, data, count, written).value;
  });
}

}  // namespace

void StandardConsole::Out(std::string_view utf8) { WriteTo(winapi::kStdOutputHandle, utf8); }

void StandardConsole::Err(std::string_view utf8) { WriteTo(winapi::kStdErrorHandle, utf8); }

}  // namespace app
