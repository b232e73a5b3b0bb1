#include "file/targetfile.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "base/operation.h"
#include "base/utf.h"
#include "file/longpath.h"
#include "file/system_error.h"
#include "winapi/winapi.h"

namespace file {
namespace {

constexpr std::uint32_t kErrorInvalidName = 123;

std::string FileError(const char* operation, const std::string& path, const std::string& text) {
  return std::string(operation) + " " + path + ": " + text;
}

// ERROR_WRITE_FAULT: a write that reports success but takes nothing leaves
// no error code of its own, and the last one set belongs to an earlier call.
constexpr std::uint32_t kErrorWriteFault = 29;

void FindCloseOwned(winapi::FindHandle find) { winapi::FindClose(find); }

// Whether the directory listing would read the path as a pattern: it holds
// "*" or "?", or "<", ">" or '"', which the listing takes for their DOS
// forms. The "?" of the extended-length prefix is no wildcard.
bool HoldsWildcards(std::u16string_view path) {
  constexpr std::u16string_view kExtendedPrefix = u"\\\\?\\";
  if (path.starts_with(kExtendedPrefix)) path.remove_prefix(kExtendedPrefix.size());
  return path.find_first_of(u"*?<>\"") != std::u16string_view::npos;
}

// Whether the target names an existing folder. The attribute query answers for
// most paths; the directory listing also answers where the attributes cannot be
// read, as for a folder whose own entry the caller may not query. The listing
// searches for a pattern, so it is asked only about a name without wildcards:
// "*" would otherwise find any folder there and name the target a folder.
bool IsExistingFolder(const std::u16string& systemPath) {
  std::uint32_t attributes = 0;
  if (winapi::GetFileAttributesExW(systemPath, &attributes).value != 0) {
    return (attributes & winapi::kFileAttributeDirectory) != 0;
  }
  if (HoldsWildcards(systemPath)) return false;
  const auto find = winapi::FindFirstFileW(systemPath, &attributes);
  if (find.value == winapi::kInvalidFind || find.value == winapi::FindHandle{}) return false;
  const base::Owner<winapi::FindHandle, &FindCloseOwned, &winapi::NoFind> owner(find.value);
  return (attributes & winapi::kFileAttributeDirectory) != 0;
}

}  // namespace

base::Result<TargetFile> TargetFile::Create(const std::string& path) {
  const base::Operation operation("file.TargetFile.Create");
  if (path.empty()) {
    return std::unexpected(FileError("open", path, SystemErrorText(winapi::kErrorFileNotFound)));
  }
  // The system would stop reading the name at a NUL and open another file.
  if (path.find('\0') != std::string::npos) return std::unexpected(InvalidNameError(path));
  const std::u16string systemPath = base::Utf8ToUtf16(ExtendedLengthPath(path));
  // Read sharing only: a second writer, another run say, would interleave its
  // bytes with ours, and each would report success for a file that is
  // neither's. While either holds the file the other's open fails.
  const auto created = winapi::CreateFileW(systemPath, winapi::kGenericRead | winapi::kGenericWrite,
                                           winapi::kFileShareRead, winapi::kCreateAlways,
                                           winapi::kFileAttributeNormal);
  if (created.value == winapi::kInvalidFile) {
    if (IsExistingFolder(systemPath)) {
      return std::unexpected(FileError("open", path, "is a directory"));
    }
    return std::unexpected(FileError("open", path, SystemErrorText(created.lastError)));
  }
  return TargetFile(path, created.value);
}

void TargetFile::Close(winapi::File file) { winapi::CloseHandle(file); }

winapi::File TargetFile::NoFile() { return winapi::kInvalidFile; }

base::Error InvalidNameError(const std::string& path) {
  return FileError("open", path, SystemErrorText(kErrorInvalidName));
}

base::Error TargetFile::Write(std::span<const std::uint8_t> bytes) {
  const base::Operation operation("file.TargetFile.Write");
  while (!bytes.empty()) {
    const auto size = static_cast<std::uint32_t>(
        std::min<std::size_t>(bytes.size(), std::numeric_limits<std::uint32_t>::max()));
    std::uint32_t written = 0;
    const auto result = winapi::WriteFile(file_.Get(), bytes.data(), size, &written);
    if (result.value == 0) return FileError("write", path_, SystemErrorText(result.lastError));
    // A successful write of nothing would loop for ever.
    if (written == 0) return FileError("write", path_, SystemErrorText(kErrorWriteFault));
    bytes = bytes.subspan(written);
  }
  return {};
}

}  // namespace file
