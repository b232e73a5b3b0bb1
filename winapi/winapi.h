#pragma once

// The thin binding layer: one plain function for each Windows call the
// program makes, named after it, with no policy of its own. Everything else
// in the program reaches the system only through here, so the same code
// builds against the real system (winapi_windows.cpp) and against the
// scripted stand-in of the Linux build (testing/winapi_fake.cpp).
//
// A call whose failure the program reports returns its raw result together
// with the last-error code, read inside the binding right after the call, so
// that no later call can overwrite it.

#include <cstdint>
#include <string>

namespace winapi {

// Distinct opaque handle types: a screen DC is not a memory DC is not a bitmap.
enum class ScreenDc : std::uintptr_t {};
enum class MemoryDc : std::uintptr_t {};
enum class Bitmap : std::uintptr_t {};
enum class GdiObject : std::uintptr_t {};  // whatever a selection displaced
enum class File : std::uintptr_t {};       // files and the standard streams
enum class FindHandle : std::uintptr_t {};

inline constexpr GdiObject kHgdiError{~std::uintptr_t{0}};
inline constexpr File kInvalidFile{~std::uintptr_t{0}};
inline constexpr FindHandle kInvalidFind{~std::uintptr_t{0}};
// What an owner of a search holds when it holds nothing (base::Owner).
constexpr FindHandle NoFind() { return kInvalidFind; }

// A fallible call's outcome; it must be looked at.
template <class T>
struct [[nodiscard]] CallResult {
  T value;
  std::uint32_t lastError;
};

// ---- GDI and user32 --------------------------------------------------------

inline constexpr int kHorzRes = 8;
inline constexpr int kVertRes = 10;
inline constexpr std::uint32_t kDibRgbColors = 0;
inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kSrcCopy = 0x00CC0020;

// Laid out exactly as the system's BITMAPINFOHEADER (40 bytes).
struct BitmapInfoHeader {
  std::uint32_t biSize;
  std::int32_t biWidth;
  std::int32_t biHeight;
  std::uint16_t biPlanes;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biSizeImage;
  std::int32_t biXPelsPerMeter;
  std::int32_t biYPelsPerMeter;
  std::uint32_t biClrUsed;
  std::uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// GetDC(NULL): the device context of the whole screen.
CallResult<ScreenDc> GetDC();
// ReleaseDC(NULL, dc).
int ReleaseDC(ScreenDc dc);
int GetDeviceCaps(ScreenDc dc, int index);
CallResult<MemoryDc> CreateCompatibleDC(ScreenDc dc);
int DeleteDC(MemoryDc dc);
// CreateDIBSection(dc, {header, no colour table}, usage, bits, NULL, 0).
CallResult<Bitmap> CreateDIBSection(MemoryDc dc, const BitmapInfoHeader& header,
                                    std::uint32_t usage, const void** bits);
CallResult<GdiObject> SelectObject(MemoryDc dc, Bitmap bitmap);
// Selects back the object that an earlier selection displaced.
GdiObject SelectObject(MemoryDc dc, GdiObject displaced);
int DeleteObject(Bitmap bitmap);
int BitBlt(MemoryDc destination, int x, int y, int width, int height, ScreenDc source, int sourceX,
           int sourceY, std::uint32_t rop);

// ---- Files ----------------------------------------------------------------

inline constexpr std::uint32_t kGenericRead = 0x80000000;
inline constexpr std::uint32_t kGenericWrite = 0x40000000;
inline constexpr std::uint32_t kFileShareRead = 0x1;
inline constexpr std::uint32_t kFileShareWrite = 0x2;
inline constexpr std::uint32_t kCreateAlways = 2;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t kErrorFileNotFound = 2;

// CreateFileW(path, access, share, NULL security attributes (so the handle is
// not inherited), disposition, attributes, no template).
CallResult<File> CreateFileW(const std::u16string& path, std::uint32_t access, std::uint32_t share,
                             std::uint32_t disposition, std::uint32_t attributes);
// Synchronous WriteFile; *written receives the count that reached the file.
CallResult<int> WriteFile(File file, const void* data, std::uint32_t size, std::uint32_t* written);
int CloseHandle(File file);
// FindFirstFileW; *attributes receives the found entry's dwFileAttributes.
CallResult<FindHandle> FindFirstFileW(const std::u16string& path, std::uint32_t* attributes);
int FindClose(FindHandle find);
// GetFileAttributesExW(path, GetFileExInfoStandard, ...); *attributes receives
// dwFileAttributes.
CallResult<int> GetFileAttributesExW(const std::u16string& path, std::uint32_t* attributes);

inline constexpr std::uint32_t kFormatMessageFromSystem = 0x00001000;
inline constexpr std::uint32_t kFormatMessageIgnoreInserts = 0x00000200;
inline constexpr std::uint32_t kLangEnglishUs =
    0x0409;                                       // MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
inline constexpr std::uint32_t kLangNeutral = 0;  // the system's default order

// FormatMessageW(flags, NULL, code, languageId, ...): *text receives the
// message; the result is its length in UTF-16 units, 0 on failure.
CallResult<std::uint32_t> FormatMessageW(std::uint32_t flags, std::uint32_t code,
                                         std::uint32_t languageId, std::u16string* text);

// ---- Process and console -----------------------------------------------------

inline constexpr std::uint32_t kStdOutputHandle = static_cast<std::uint32_t>(-11);
inline constexpr std::uint32_t kStdErrorHandle = static_cast<std::uint32_t>(-12);
inline constexpr std::uint32_t kSemFailCriticalErrors = 0x0001;
inline constexpr std::uint32_t kSemNoGpFaultErrorBox = 0x0002;
inline constexpr std::uint32_t kSemNoOpenFileErrorBox = 0x8000;

// The process command line, up to its first NUL.
std::u16string GetCommandLineW();
// GetModuleFileNameW(NULL, ...): the path of the running executable.
std::u16string GetModuleFileNameW();
std::uint32_t GetErrorMode();
std::uint32_t SetErrorMode(std::uint32_t mode);
File GetStdHandle(std::uint32_t which);
int GetConsoleMode(File console, std::uint32_t* mode);
CallResult<int> WriteConsoleW(File console, const char16_t* text, std::uint32_t count,
                              std::uint32_t* written);

// The handler gets the control event (0 for Ctrl+C, 1 for Ctrl+Break, ...)
// and returns nonzero when it handled it.
using ConsoleCtrlHandler = int (*)(std::uint32_t event);
int SetConsoleCtrlHandler(ConsoleCtrlHandler handler, int add);
// TerminateProcess(GetCurrentProcess(), status): the process ends at once,
// from whichever thread calls it, running no library's detach code and no
// exit handler of the runtime's.
[[noreturn]] void TerminateProcess(std::uint32_t status);

}  // namespace winapi
