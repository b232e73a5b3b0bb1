#pragma once

// The recording stand-in for the Windows bindings, linked into the Linux
// build's tests in place of winapi_windows.cpp. Tests script the screen, the
// files and the failures, run the code, then read back the call log.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "winapi/winapi.h"

namespace winapi::fake {

// What a failing call returns and the last-error code it leaves.
struct Failure {
  std::uintptr_t value = 0;
  std::uint32_t lastError = 0;
  // 0: every call fails. N: only the Nth call of the function since Reset
  // fails, and the others succeed.
  int onlyCall = 0;
};

// How a file is held open: the access asked for and the sharing granted.
struct OpenMode {
  std::uint32_t access = 0;
  std::uint32_t share = 0;
};

struct BlitCall {
  int x, y, width, height, sourceX, sourceY;
  std::uint32_t rop;
};

struct State {
  // The screen: its size as GetDeviceCaps reports it and its pixels as
  // blue, green, red and a fourth byte.
  int screenWidth = 800;
  int screenHeight = 600;
  std::function<std::array<std::uint8_t, 4>(int x, int y)> screenPixel =
      [](int x, int y) -> std::array<std::uint8_t, 4> {
    return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
            static_cast<std::uint8_t>(x + y), 0};
  };
  // When set, BitBlt asks it for whole rows instead of asking screenPixel for
  // each pixel: it fills width pixels (4 bytes each) of the screen row y from
  // column x on. Fast enough for many captures of full-size screens.
  std::function<void(int x, int y, int width, std::uint8_t* bgra)> screenRow;

  // Calls to fail, by name ("GetDC", "CreateDIBSection", "CreateFileW", ...).
  // A failure stays in force until Reset.
  std::map<std::string, Failure> failures;
  // CreateDIBSection succeeds but stores no pixel address.
  bool dibWithoutBits = false;

  // Every call, in order, by name; a selection back is logged as
  // "SelectObject(displaced)".
  std::vector<std::string> log;
  std::optional<BitmapInfoHeader> dibHeader;
  std::optional<BlitCall> blit;
  int liveObjects = 0;  // acquired and not yet released: DCs, bitmaps, files, finds

  // Files: contents by path as handed to CreateFileW; folders by path.
  // FindFirstFileW reads the last element of its path as a pattern ("*" and
  // "?"), as the system does; CreateFileW refuses a path holding one with
  // ERROR_INVALID_NAME.
  std::map<std::u16string, std::string> files;
  std::set<std::u16string> folders;
  std::vector<std::u16string> createdPaths;
  // Files another process holds open, by path. CreateFileW refuses, with
  // ERROR_SHARING_VIOLATION, an open that these or the stand-in's own open
  // handles do not share, or that does not share what they hold.
  std::map<std::u16string, OpenMode> heldElsewhere;
  // WriteFile writes at most this many bytes to files in all, then fails.
  std::optional<std::size_t> writeCapacity;
  std::uint32_t writeError = 112;  // ERROR_DISK_FULL
  // WriteFile writes at most this many bytes a call (short writes).
  std::size_t writeChunk = SIZE_MAX;
  // Messages FormatMessageW knows, by code; others fail.
  std::map<std::uint32_t, std::u16string> systemMessages = {
      {2, u"The system cannot find the file specified.\r\n"},
      {3, u"The system cannot find the path specified.\r\n"},
      {5, u"Access is denied.\r\n"},
      {32, u"The process cannot access the file because it is being used by another process.\r\n"},
      {112, u"There is not enough space on the disk.\r\n"},
  };
  std::vector<std::uint32_t> formatLanguages;  // the language of each FormatMessageW call

  // Process and console.
  std::u16string commandLine;
  std::u16string moduleFileName = u"C:\\tools\\screen2png.exe";
  std::uint32_t errorMode = 0;
  bool stdoutIsConsole = false;
  bool stderrIsConsole = false;
  std::string stdoutBytes;  // what WriteFile put on the standard handles
  std::string stderrBytes;
  std::u16string consoleOut;  // what WriteConsoleW put on them
  std::u16string consoleErr;
  ConsoleCtrlHandler ctrlHandler = nullptr;
};

// What the stand-in's TerminateProcess throws, after logging the call, in
// place of ending the test program.
struct Terminated {
  std::uint32_t status;
};

// The stand-in's state; tests change it freely between calls.
State& Fake();
// Back to a fresh state: an 800 x 600 screen, no failures, empty log.
void Reset();

// Whether every release since the last Reset undid the latest acquisition
// still held (DCs, bitmaps, selections, files and searches, each by its
// handle), and nothing is held now. Returns the first fault ("DeleteDC out of
// order", "CloseHandle never happened"), or an empty text. Every test program
// that links the stand-in runs this check at the end of each of its tests.
std::string ReleaseOrderFault();
// Starts the check afresh, as Reset does, and leaves the rest of the state.
void ForgetReleaseOrder();

}  // namespace winapi::fake
