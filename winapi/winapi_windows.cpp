// The real bindings: one of the few files that include <windows.h>.
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <utility>

#include "winapi/winapi.h"

namespace winapi {
namespace {

// Carries the handle over bit for bit, so a null handle becomes 0 and INVALID_HANDLE_VALUE becomes
// all ones. Which of the two means failure depends on the call, and the wrappers leave that test
// to their callers.
template <class To, class From>
To As(From handle) {
  return To{reinterpret_cast<std::uintptr_t>(handle)};
}

// The way back from As. To is the type pointed at, not the handle type: Raw<HDC__> yields an HDC,
// Raw<void> a HANDLE.
template <class To, class From>
To* Raw(From handle) {
  return reinterpret_cast<To*>(static_cast<std::uintptr_t>(handle));
}

HDC Dc(ScreenDc dc) { return Raw<HDC__>(dc); }
HDC Dc(MemoryDc dc) { return Raw<HDC__>(dc); }
HANDLE Handle(File file) { return Raw<void>(file); }

// Works without a copy because wchar_t is 16 bits wide on Windows. The pointer is valid only while
// text lives unchanged.
const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

ConsoleCtrlHandler installedHandler = nullptr;

// Gives the system the calling convention and BOOL result it expects. With no handler installed,
// or one that returns 0, FALSE passes the event on to the next handler in the process's list.
BOOL WINAPI CtrlTrampoline(DWORD event) {
  return installedHandler != nullptr && installedHandler(event) != 0 ? TRUE : FALSE;
}

}  // namespace

CallResult<ScreenDc> GetDC() {
  HDC dc = ::GetDC(nullptr);
  // Read at once, here and in the wrappers below, because a later system call may overwrite it.
  // The code has meaning only when the call failed, since success need not reset it.
  const DWORD error = ::GetLastError();
  return {As<ScreenDc>(dc), error};
}

int ReleaseDC(ScreenDc dc) { return ::ReleaseDC(nullptr, Dc(dc)); }

int GetDeviceCaps(ScreenDc dc, int index) { return ::GetDeviceCaps(Dc(dc), index); }

CallResult<MemoryDc> CreateCompatibleDC(ScreenDc dc) {
  HDC memory = ::CreateCompatibleDC(Dc(dc));
  const DWORD error = ::GetLastError();
  return {As<MemoryDc>(memory), error};
}

int DeleteDC(MemoryDc dc) { return ::DeleteDC(Dc(dc)); }

CallResult<Bitmap> CreateDIBSection(MemoryDc dc, const BitmapInfoHeader& header,
                                    std::uint32_t usage, const void** bits) {
  static_assert(sizeof(BitmapInfoHeader) == sizeof(BITMAPINFOHEADER));
  BITMAPINFO info{};
  static_assert(offsetof(BITMAPINFO, bmiHeader) == 0);
  // The header is copied as raw bytes, which the two assertions above keep in step with the
  // system's layout.
  std::memcpy(&info.bmiHeader, &header, sizeof header);
  void* memory = nullptr;
  // With no file mapping passed, the system allocates the pixel memory itself and frees it with
  // the bitmap, so the address in bits must not be used after DeleteObject.
  HBITMAP bitmap = ::CreateDIBSection(Dc(dc), &info, usage, &memory, nullptr, 0);
  const DWORD error = ::GetLastError();
  *bits = memory;
  return {As<Bitmap>(bitmap), error};
}

// The displaced object has to be selected back through the overload below before the bitmap is
// deleted.
CallResult<GdiObject> SelectObject(MemoryDc dc, Bitmap bitmap) {
  HGDIOBJ displaced = ::SelectObject(Dc(dc), Raw<HBITMAP__>(bitmap));
  const DWORD error = ::GetLastError();
  return {As<GdiObject>(displaced), error};
}

GdiObject SelectObject(MemoryDc dc, GdiObject displaced) {
  return As<GdiObject>(::SelectObject(Dc(dc), Raw<void>(displaced)));
}

int DeleteObject(Bitmap bitmap) { return ::DeleteObject(Raw<HBITMAP__>(bitmap)); }

int BitBlt(MemoryDc destination, int x, int y, int width, int height, ScreenDc source, int sourceX,
           int sourceY, std::uint32_t rop) {
  return ::BitBlt(Dc(destination), x, y, width, height, Dc(source), sourceX, sourceY, rop);
}

CallResult<File> CreateFileW(const std::u16string& path, std::uint32_t access, std::uint32_t share,
                             std::uint32_t disposition, std::uint32_t attributes) {
  HANDLE file = ::CreateFileW(Wide(path), access, share, nullptr, disposition, attributes, nullptr);
  const DWORD error = ::GetLastError();
  return {As<File>(file), error};
}

CallResult<int> WriteFile(File file, const void* data, std::uint32_t size, std::uint32_t* written) {
  DWORD count = 0;
  const BOOL ok = ::WriteFile(Handle(file), data, size, &count, nullptr);
  const DWORD error = ::GetLastError();
  *written = count;
  return {ok, error};
}

int CloseHandle(File file) { return ::CloseHandle(Handle(file)); }

// Hands back the attributes of the first match only. The search handle must go to FindClose, not
// CloseHandle.
CallResult<FindHandle> FindFirstFileW(const std::u16string& path, std::uint32_t* attributes) {
  WIN32_FIND_DATAW data{};
  HANDLE find = ::FindFirstFileW(Wide(path), &data);
  const DWORD error = ::GetLastError();
  *attributes = data.dwFileAttributes;
  return {As<FindHandle>(find), error};
}

int FindClose(FindHandle find) { return ::FindClose(Raw<void>(find)); }

CallResult<int> GetFileAttributesExW(const std::u16string& path, std::uint32_t* attributes) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  const BOOL ok = ::GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data);
  const DWORD error = ::GetLastError();
  *attributes = data.dwFileAttributes;
  return {ok, error};
}

CallResult<std::uint32_t> FormatMessageW(std::uint32_t flags, std::uint32_t code,
                                         std::uint32_t languageId, std::u16string* text) {
  wchar_t* buffer = nullptr;
  // With the allocate flag the system treats the text argument as the address of a pointer and
  // stores its own buffer there, hence the cast; 0 is then the minimum size to allocate.
  const DWORD length =
      ::FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code, languageId,
                       reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // Must come before LocalFree, which could change the code.
  const DWORD error = ::GetLastError();
  if (buffer != nullptr) {
    text->assign(reinterpret_cast<const char16_t*>(buffer), length);
    ::LocalFree(buffer);
  } else {
    text->clear();
  }
  return {length, error};
}

std::u16string GetCommandLineW() {
  const wchar_t* line = ::GetCommandLineW();
  return line == nullptr ? std::u16string()
                         : std::u16string(reinterpret_cast<const char16_t*>(line));
}

// A full buffer means the path was cut short, so the size doubles until the length is smaller: a
// 300-character path fails at 260, fits at 520 and is trimmed to 300. A failed call returns length
// 0 and so gives an empty path.
std::u16string GetModuleFileNameW() {
  std::u16string path(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()),
                                              static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::uint32_t GetErrorMode() { return ::GetErrorMode(); }

std::uint32_t SetErrorMode(std::uint32_t mode) { return ::SetErrorMode(mode); }

File GetStdHandle(std::uint32_t which) { return As<File>(::GetStdHandle(which)); }

// Fails for a handle redirected to a file or pipe, which tells those from a console.
int GetConsoleMode(File console, std::uint32_t* mode) {
  DWORD value = 0;
  const BOOL ok = ::GetConsoleMode(Handle(console), &value);
  *mode = value;
  return ok;
}

// Both count and written are in UTF-16 units, not bytes.
CallResult<int> WriteConsoleW(File console, const char16_t* text, std::uint32_t count,
                              std::uint32_t* written) {
  DWORD done = 0;
  const BOOL ok = ::WriteConsoleW(Handle(console), text, count, &done, nullptr);
  const DWORD error = ::GetLastError();
  *written = done;
  return {ok, error};
}

int SetConsoleCtrlHandler(ConsoleCtrlHandler handler, int add) {
  // Set before the system call, so the trampoline already finds its handler when the first event
  // arrives. There is one slot: adding replaces the previous handler, and removing clears it
  // whichever handler is passed.
  installedHandler = add != 0 ? handler : nullptr;
  return ::SetConsoleCtrlHandler(CtrlTrampoline, add);
}

// Skips static destructors and atexit handlers, so buffered output has to be written out
// beforehand.
void TerminateProcess(std::uint32_t status) {
  ::TerminateProcess(::GetCurrentProcess(), status);
  // A process that terminates itself ends within the call, as ExitProcess
  // does in its last step, which is this one.
  std::unreachable();
}

}  // namespace winapi
