/*
 * Plays the part of the Windows calls in memory, so that capture code can run and be checked
 * without a screen or a disk. A test sets up the shared state through Fake(), runs the code under
 * test, and reads the results back from the same state. Most calls log their name through Enter,
 * which also looks up scripted failures. Calls that acquire or release a handle report it to
 * Acquired or Released, which together check that releases come in reverse order. Reset must run
 * between tests, since the state, the open handles and the call counts are all globals.
 */
#include "winapi/testing/winapi_fake.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace winapi {
namespace fake {
namespace {

// Reset assigns a new value to this same object, so a reference from Fake() stays good across
// resets, while pointers to entries inside its maps do not.
State state;

// Handle values are unique across kinds, so a mixed-up handle shows in a test.
std::uintptr_t nextHandle = 0x1000;

struct DibSection {
  int width = 0;
  int height = 0;  // rows, top-down
  std::vector<std::uint8_t> pixels;
};
// CreateDIBSection hands out the address of an entry's pixels. The address holds while other
// bitmaps come and go, since map entries do not move, and ends when DeleteObject or Reset removes
// the entry.
std::map<std::uintptr_t, DibSection> dibs;
std::map<std::uintptr_t, std::uintptr_t> selected;  // memory DC -> selected bitmap
struct OpenFile {
  std::u16string path;
  OpenMode mode;
};
// Only handles from CreateFileW are here; the two standard handles never are, so closing one of
// those returns 0.
std::map<std::uintptr_t, OpenFile> openFiles;

// Whether an open with mode may join one that holds the file with held: each
// must share what the other asks for.
bool SharesWith(const OpenMode& mode, const OpenMode& held) {
  // Turns an access into the sharing the other side must grant. If a file is held for reading with
  // only read sharing, an open for writing asks for kFileShareWrite, which is missing there, so
  // the two clash. The test runs both ways because either side can shut the other out.
  const auto asked = [](std::uint32_t access) {
    return ((access & kGenericRead) != 0 ? kFileShareRead : 0u) |
           ((access & kGenericWrite) != 0 ? kFileShareWrite : 0u);
  };
  return (asked(mode.access) & ~held.share) == 0 && (asked(held.access) & ~mode.share) == 0;
}

// Paths are compared letter for letter, so two spellings of one path, with other case or with a
// prefix, count as different files.
bool SharingViolation(const std::u16string& path, const OpenMode& mode) {
  if (auto elsewhere = state.heldElsewhere.find(path);
      elsewhere != state.heldElsewhere.end() && !SharesWith(mode, elsewhere->second)) {
    return true;
  }
  return std::any_of(openFiles.begin(), openFiles.end(), [&](const auto& open) {
    return open.second.path == path && !SharesWith(mode, open.second.mode);
  });
}

// The fixed values lie below 0x1000, where NewHandle starts, so no handle it gives out can equal
// one of them.
constexpr std::uintptr_t kStdOut = 0x11;
constexpr std::uintptr_t kStdErr = 0x12;
// Never a key in dibs: a BitBlt to a memory DC with no bitmap of its own selected finds no target
// and returns 0.
constexpr std::uintptr_t kStockBitmap = 0x99;

// The first handle is 0x1010, the next 0x1020. Reset does not restart the count, so a handle left
// over from an earlier test matches nothing in a later one.
std::uintptr_t NewHandle() { return nextHandle += 0x10; }

std::map<std::string, int> callCounts;  // calls of each function since Reset

// Logs the call; when it is scripted to fail, returns the failure and sets
// lastError.
const Failure* Enter(const char* name) {
  state.log.emplace_back(name);
  // Counted before the lookup, so the first call is number 1. With onlyCall = 2, the first call
  // gets nullptr, the second the failure and the third nullptr again.
  const int call = ++callCounts[name];
  auto found = state.failures.find(name);
  if (found == state.failures.end()) return nullptr;
  const Failure& failure = found->second;
  return failure.onlyCall == 0 || failure.onlyCall == call ? &failure : nullptr;
}

// What is acquired and not yet released, latest last, each with the release
// call it awaits; and the first release that came out of order.
struct Held {
  std::string release;
  std::uintptr_t handle;
};
std::vector<Held> held;
std::string orderFault;

void Acquired(const char* release, std::uintptr_t handle) { held.push_back({release, handle}); }

// A release is in order only if it matches the latest entry in both call name and handle.
// Otherwise the first fault is kept and the entry is taken out wherever it stands, so that later
// releases are judged against what is really still held. After GetDC and CreateCompatibleDC,
// releasing the screen DC first gives "ReleaseDC out of order", and the DeleteDC that follows
// matches again.
void Released(const char* release, std::uintptr_t handle) {
  if (!held.empty() && held.back().release == release && held.back().handle == handle) {
    held.pop_back();
    return;
  }
  if (orderFault.empty()) orderFault = std::string(release) + " out of order";
  std::erase_if(held, [&](const Held& h) { return h.release == release && h.handle == handle; });
}

// "*" for any run of characters, "?" for any one.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == u'*') {
    // Tries each length for the run, from nothing to the whole name. For "a.png" and "*.png", skip
    // 0 fails on "a" against ".", and skip 1 leaves ".png", which matches.
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (MatchesPattern(name.substr(skip), pattern.substr(1))) return true;
    }
    return false;
  }
  return !name.empty() && (pattern[0] == u'?' || pattern[0] == name[0]) &&
         MatchesPattern(name.substr(1), pattern.substr(1));
}

// The first folder or file that a directory search for path finds: its last
// element is a pattern, the rest is taken as it is.
const std::u16string* Search(const std::u16string& path, bool* isFolder) {
  // The folder part keeps its backslash: "C:\shots\*.png" splits into "C:\shots\" and "*.png".
  // Without a backslash the folder is empty and the whole path is the pattern.
  const std::size_t cut = path.find_last_of(u'\\');
  const std::u16string_view folder = cut == std::u16string::npos
                                         ? std::u16string_view()
                                         : std::u16string_view(path).substr(0, cut + 1);
  const std::u16string_view pattern = std::u16string_view(path).substr(folder.size());
  // Accepts direct children only: the entry must go on after the folder part, and what follows may
  // hold no further backslash.
  auto matches = [&](const std::u16string& entry) {
    return entry.size() > folder.size() && std::u16string_view(entry).starts_with(folder) &&
           std::u16string_view(entry).substr(folder.size()).find(u'\\') ==
               std::u16string_view::npos &&
           MatchesPattern(std::u16string_view(entry).substr(folder.size()), pattern);
  };
  // Folders are searched before files, each in sorted order, so a folder wins when both match.
  for (const std::u16string& entry : state.folders) {
    if (matches(entry)) {
      *isFolder = true;
      return &entry;
    }
  }
  for (const auto& [entry, contents] : state.files) {
    if (matches(entry)) {
      *isFolder = false;
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

State& Fake() { return state; }

void Reset() {
  state = State();
  dibs.clear();
  selected.clear();
  openFiles.clear();
  callCounts.clear();
  held.clear();
  orderFault.clear();
}

void ForgetReleaseOrder() {
  held.clear();
  orderFault.clear();
}

std::string ReleaseOrderFault() {
  // An order fault takes precedence over a missing release, and of several missing ones the latest
  // acquired is named.
  if (!orderFault.empty()) return orderFault;
  return held.empty() ? std::string() : held.back().release + " never happened";
}

}  // namespace fake

using fake::state;

CallResult<ScreenDc> GetDC() {
  // A scripted failure returns before any bookkeeping, so a failed call leaves nothing to release.
  // The other acquiring calls that can be scripted to fail do the same.
  if (auto* failure = fake::Enter("GetDC")) return {ScreenDc{failure->value}, failure->lastError};
  ++state.liveObjects;
  const std::uintptr_t dc = fake::NewHandle();
  fake::Acquired("ReleaseDC", dc);
  return {ScreenDc{dc}, 0};
}

int ReleaseDC(ScreenDc dc) {
  // The result of Enter is dropped here, as in the other release calls: the call is logged, but a
  // scripted failure does not change what it does.
  fake::Enter("ReleaseDC");
  fake::Released("ReleaseDC", static_cast<std::uintptr_t>(dc));
  --state.liveObjects;
  return 1;
}

int GetDeviceCaps(ScreenDc, int index) {
  fake::Enter("GetDeviceCaps");
  if (index == kHorzRes) return state.screenWidth;
  if (index == kVertRes) return state.screenHeight;
  return 0;
}

CallResult<MemoryDc> CreateCompatibleDC(ScreenDc) {
  if (auto* failure = fake::Enter("CreateCompatibleDC")) {
    return {MemoryDc{failure->value}, failure->lastError};
  }
  ++state.liveObjects;
  const std::uintptr_t dc = fake::NewHandle();
  fake::selected[dc] = fake::kStockBitmap;
  fake::Acquired("DeleteDC", dc);
  return {MemoryDc{dc}, 0};
}

int DeleteDC(MemoryDc dc) {
  fake::Enter("DeleteDC");
  fake::Released("DeleteDC", static_cast<std::uintptr_t>(dc));
  // Forgetting the DC also ends its selection, so a bitmap that was still selected into it can be
  // deleted afterwards.
  fake::selected.erase(static_cast<std::uintptr_t>(dc));
  --state.liveObjects;
  return 1;
}

CallResult<Bitmap> CreateDIBSection(MemoryDc, const BitmapInfoHeader& header, std::uint32_t usage,
                                    const void** bits) {
  // Stored before the failure check, so a test can inspect the header of a refused call too.
  state.dibHeader = header;
  if (auto* failure = fake::Enter("CreateDIBSection")) {
    *bits = nullptr;
    return {Bitmap{failure->value}, failure->lastError};
  }
  if (usage != kDibRgbColors || header.biSize != 40 || header.biBitCount != 32 ||
      header.biWidth <= 0 || header.biHeight == 0) {
    *bits = nullptr;
    return {Bitmap{0}, 87};  // ERROR_INVALID_PARAMETER, as the system says
  }
  ++state.liveObjects;
  const std::uintptr_t bitmap = fake::NewHandle();
  auto& dib = fake::dibs[bitmap];
  dib.width = header.biWidth;
  // A height of -600 and one of 600 both give 600 rows, stored top-down.
  dib.height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  // The filler byte makes pixels that no BitBlt has written stand out from black ones. Widening
  // the width first keeps the product out of int range limits.
  dib.pixels.assign(static_cast<std::size_t>(dib.width) * dib.height * 4, 0xEE);
  *bits = state.dibWithoutBits ? nullptr : dib.pixels.data();
  fake::Acquired("DeleteObject", bitmap);
  return {Bitmap{bitmap}, 0};
}

CallResult<GdiObject> SelectObject(MemoryDc dc, Bitmap bitmap) {
  if (auto* failure = fake::Enter("SelectObject")) {
    return {GdiObject{failure->value}, failure->lastError};
  }
  auto& current = fake::selected[static_cast<std::uintptr_t>(dc)];
  const std::uintptr_t displaced = std::exchange(current, static_cast<std::uintptr_t>(bitmap));
  // A selection is tracked under its DC, not its bitmap, and is released by the other SelectObject
  // overload, which selects the displaced object back.
  fake::Acquired("SelectObject(displaced)", static_cast<std::uintptr_t>(dc));
  return {GdiObject{displaced}, 0};
}

GdiObject SelectObject(MemoryDc dc, GdiObject displaced) {
  fake::Enter("SelectObject(displaced)");
  fake::Released("SelectObject(displaced)", static_cast<std::uintptr_t>(dc));
  auto& current = fake::selected[static_cast<std::uintptr_t>(dc)];
  return GdiObject{std::exchange(current, static_cast<std::uintptr_t>(displaced))};
}

int DeleteObject(Bitmap bitmap) {
  fake::Enter("DeleteObject");
  const auto key = static_cast<std::uintptr_t>(bitmap);
  // The order check counts the release even if it is refused below. A refusal leaves the pixels
  // and liveObjects as they were, so the count still shows the bitmap.
  fake::Released("DeleteObject", key);
  for (const auto& [dc, object] : fake::selected) {
    // The system refuses to delete a bitmap that is still selected.
    if (object == key) return 0;
  }
  fake::dibs.erase(key);
  --state.liveObjects;
  return 1;
}

int BitBlt(MemoryDc destination, int x, int y, int width, int height, ScreenDc, int sourceX,
           int sourceY, std::uint32_t rop) {
  state.blit = fake::BlitCall{x, y, width, height, sourceX, sourceY, rop};
  if (auto* failure = fake::Enter("BitBlt")) return static_cast<int>(failure->value);
  auto dib = fake::dibs.find(fake::selected[static_cast<std::uintptr_t>(destination)]);
  if (dib == fake::dibs.end()) return 0;
  auto& target = dib->second;
  // Rows and columns are cut off at the bottom and right edges of the bitmap: with height 600, y
  // 100 and a bitmap of 400 rows, 300 are copied. x and y must not be negative.
  for (int row = 0; row < std::min(height, target.height - y); ++row) {
    if (state.screenRow) {
      const int columns = std::min(width, target.width - x);
      if (columns > 0) {
        state.screenRow(sourceX, sourceY + row, columns,
                        &target.pixels[(static_cast<std::size_t>(y + row) * target.width + x) * 4]);
      }
      continue;
    }
    for (int column = 0; column < std::min(width, target.width - x); ++column) {
      const auto pixel = state.screenPixel(sourceX + column, sourceY + row);
      // Four bytes a pixel and no padding between rows: in a bitmap 10 wide, row 2, column 3
      // starts at (2 * 10 + 3) * 4 = 92.
      const std::size_t at = (static_cast<std::size_t>(y + row) * target.width + (x + column)) * 4;
      std::memcpy(&target.pixels[at], pixel.data(), 4);
    }
  }
  return 1;
}

CallResult<File> CreateFileW(const std::u16string& path, std::uint32_t access, std::uint32_t share,
                             std::uint32_t, std::uint32_t) {
  if (auto* failure = fake::Enter("CreateFileW")) {
    return {File{failure->value}, failure->lastError};
  }
  if (state.folders.contains(path)) return {kInvalidFile, 5};  // ERROR_ACCESS_DENIED
  // The "?" in the prefix is not a wildcard, so the prefix is skipped for this check. The file is
  // still stored under the full path.
  const std::u16string_view name = path.starts_with(u"\\\\?\\")
                                       ? std::u16string_view(path).substr(4)
                                       : std::u16string_view(path);
  if (name.find_first_of(u"*?") != std::u16string_view::npos)
    return {kInvalidFile, 123};  // ERROR_INVALID_NAME
  // Must come before the truncation below, so that a refused open leaves the existing contents
  // alone.
  if (fake::SharingViolation(path, {access, share})) return {kInvalidFile, 32};
  ++state.liveObjects;
  const std::uintptr_t file = fake::NewHandle();
  fake::Acquired("CloseHandle", file);
  fake::openFiles[file] = {path, {access, share}};
  state.files[path].clear();  // CREATE_ALWAYS truncates
  state.createdPaths.push_back(path);
  return {File{file}, 0};
}

CallResult<int> WriteFile(File file, const void* data, std::uint32_t size, std::uint32_t* written) {
  const auto key = static_cast<std::uintptr_t>(file);
  *written = 0;
  // Standard handles are served before Enter, so these writes are not logged and neither scripted
  // failures nor the size limits touch them.
  if (key == fake::kStdOut || key == fake::kStdErr) {
    (key == fake::kStdOut ? state.stdoutBytes : state.stderrBytes)
        .append(static_cast<const char*>(data), size);
    *written = size;
    return {1, 0};
  }
  if (auto* failure = fake::Enter("WriteFile")) return {0, failure->lastError};
  auto open = fake::openFiles.find(key);
  if (open == fake::openFiles.end()) return {0, 6};  // ERROR_INVALID_HANDLE
  std::string& contents = state.files[open->second.path];
  std::size_t count = std::min<std::size_t>(size, state.writeChunk);
  if (state.writeCapacity) {
    std::size_t total = 0;
    // Adds up the contents of the files that are open now. With a capacity of 10 and 8 bytes
    // present, a write of 5 succeeds with 2 written, and the next one finds no room and fails with
    // writeError.
    for (const auto& [handle, other] : fake::openFiles) total += state.files[other.path].size();
    const std::size_t room = *state.writeCapacity > total ? *state.writeCapacity - total : 0;
    if (room == 0 && size > 0) return {0, state.writeError};
    count = std::min(count, room);
  }
  contents.append(static_cast<const char*>(data), count);
  *written = static_cast<std::uint32_t>(count);
  return {1, 0};
}

int CloseHandle(File file) {
  fake::Enter("CloseHandle");
  fake::Released("CloseHandle", static_cast<std::uintptr_t>(file));
  if (fake::openFiles.erase(static_cast<std::uintptr_t>(file)) == 0) return 0;
  --state.liveObjects;
  return 1;
}

CallResult<FindHandle> FindFirstFileW(const std::u16string& path, std::uint32_t* attributes) {
  fake::Enter("FindFirstFileW");
  *attributes = 0;
  bool isFolder = false;
  // A search without a match acquires nothing, so the caller has no handle to close.
  if (fake::Search(path, &isFolder) == nullptr) return {kInvalidFind, kErrorFileNotFound};
  *attributes = isFolder ? kFileAttributeDirectory : kFileAttributeNormal;
  ++state.liveObjects;
  const std::uintptr_t find = fake::NewHandle();
  fake::Acquired("FindClose", find);
  return {FindHandle{find}, 0};
}

int FindClose(FindHandle find) {
  fake::Enter("FindClose");
  fake::Released("FindClose", static_cast<std::uintptr_t>(find));
  --state.liveObjects;
  return 1;
}

CallResult<int> GetFileAttributesExW(const std::u16string& path, std::uint32_t* attributes) {
  fake::Enter("GetFileAttributesExW");
  *attributes = 0;
  // The path is looked up exactly, with no pattern matching, unlike in FindFirstFileW.
  if (state.folders.contains(path)) {
    *attributes = kFileAttributeDirectory;
  } else if (state.files.contains(path)) {
    *attributes = kFileAttributeNormal;
  } else {
    return {0, kErrorFileNotFound};
  }
  return {1, 0};
}

CallResult<std::uint32_t> FormatMessageW(std::uint32_t, std::uint32_t code,
                                         std::uint32_t languageId, std::u16string* text) {
  fake::Enter("FormatMessageW");
  // Recorded before the lookup, so failed attempts show as well. The language does not affect
  // which text is found.
  state.formatLanguages.push_back(languageId);
  auto found = state.systemMessages.find(code);
  if (found == state.systemMessages.end()) {
    text->clear();
    return {0, 317};  // ERROR_MR_MID_NOT_FOUND
  }
  *text = found->second;
  return {static_cast<std::uint32_t>(text->size()), 0};
}

std::u16string GetCommandLineW() { return state.commandLine; }

std::u16string GetModuleFileNameW() { return state.moduleFileName; }

std::uint32_t GetErrorMode() { return state.errorMode; }

std::uint32_t SetErrorMode(std::uint32_t mode) { return std::exchange(state.errorMode, mode); }

File GetStdHandle(std::uint32_t which) {
  if (which == kStdOutputHandle) return File{fake::kStdOut};
  if (which == kStdErrorHandle) return File{fake::kStdErr};
  return kInvalidFile;
}

int GetConsoleMode(File console, std::uint32_t* mode) {
  // Returns 0 for a standard handle that the test has not marked as a console, which is how
  // callers can tell redirected output.
  const auto key = static_cast<std::uintptr_t>(console);
  const bool isConsole = (key == fake::kStdOut && state.stdoutIsConsole) ||
                         (key == fake::kStdErr && state.stderrIsConsole);
  *mode = isConsole ? 3 : 0;
  return isConsole ? 1 : 0;
}

CallResult<int> WriteConsoleW(File console, const char16_t* text, std::uint32_t count,
                              std::uint32_t* written) {
  const auto key = static_cast<std::uintptr_t>(console);
  (key == fake::kStdOut ? state.consoleOut : state.consoleErr).append(text, count);
  *written = count;
  return {1, 0};
}

int SetConsoleCtrlHandler(ConsoleCtrlHandler handler, int add) {
  // Kept so that a test can call the handler itself; removing any handler clears the one slot.
  state.ctrlHandler = add != 0 ? handler : nullptr;
  return 1;
}

void TerminateProcess(std::uint32_t status) {
  // Deep code never ends the process; only the interrupt handler does, and
  // tests catch this in its place.
  fake::Enter("TerminateProcess");
  // Unlike a real process end, the throw unwinds the stack and runs destructors on the way. It
  // must not have to cross a noexcept function, which would end the test program.
  throw fake::Terminated{status};
}

}  // namespace winapi
