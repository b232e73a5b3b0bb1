#include "main/console.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/utf.h"
#include "winapi/winapi.h"

namespace app {
namespace {

// Both write calls take at most this many units a call, and may write fewer.
constexpr std::size_t kMaxChunk = 1 << 20;

void WriteTo(std::uint32_t which, std::string_view utf8) {
  const winapi::File handle = winapi::GetStdHandle(which);
  if (handle == winapi::File{} || handle == winapi::kInvalidFile) return;
  std::uint32_t mode = 0;
  if (winapi::GetConsoleMode(handle, &mode) != 0) {
    const std::u16string text = base::Utf8ToUtf16(utf8);
    std::size_t done = 0;
    while (done < text.size()) {
      const auto count = static_cast<std::uint32_t>(std::min(text.size() - done, kMaxChunk));
      std::uint32_t written = 0;
      if (winapi::WriteConsoleW(handle, text.data() + done, count, &written).value == 0 ||
          written == 0) {
        return;
      }
      done += written;
    }
    return;
  }
  std::size_t done = 0;
  while (done < utf8.size()) {
    const auto count = static_cast<std::uint32_t>(std::min(utf8.size() - done, kMaxChunk));
    std::uint32_t written = 0;
    if (winapi::WriteFile(handle, utf8.data() + done, count, &written).value == 0 ||
        written == 0) {
      return;
    }
    done += written;
  }
}

}  // namespace

void StandardConsole::Out(std::string_view utf8) { WriteTo(winapi::kStdOutputHandle, utf8); }

void StandardConsole::Err(std::string_view utf8) { WriteTo(winapi::kStdErrorHandle, utf8); }

}  // namespace app
