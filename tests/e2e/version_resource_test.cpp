// The exe's version resource and manifest, read back through the system's
// version library the way file properties, installers and package managers
// read them, against the version the program itself prints.
#include <gtest/gtest.h>
#include <windows.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/utf.h"
#include "tests/support/process_windows.h"

namespace {

using namespace std::chrono_literals;

// Works because wchar_t and char16_t are both 16 bits wide on Windows. The pointer borrows the
// text's buffer, so a temporary string may be passed only within the expression that uses it.
const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// What `screen2png -version` prints, without its line feed.
std::string PrintedVersion() {
  const auto result =
      testsupport::RunProcess(testsupport::Screen2pngPath(), u"screen2png -version", 60s);
  EXPECT_TRUE(result.has_value()) << result.error();
  // An empty text gives VersionParts only its appended 0, so the check for four parts stops the
  // first test.
  if (!result.has_value()) return "";
  EXPECT_EQ(result->exitCode, 0u);
  EXPECT_EQ(result->err, "");
  EXPECT_EQ(result->out.back(), '\n');
  return result->out.substr(0, result->out.size() - 1);
}

// "a.b.c" as the four 16-bit parts of a Windows version, the last one 0.
std::vector<std::uint32_t> VersionParts(const std::string& text) {
  std::vector<std::uint32_t> parts;
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (at < end) {
    std::uint32_t part = 0;
    const auto [next, error] = std::from_chars(at, end, part);
    // Each part fills half of a 32-bit DWORD, so a value above 65535 is refused, as is a part that
    // does not start with a digit. The empty list then fails the caller's count of four.
    if (error != std::errc() || part > 0xFFFF) return {};
    parts.push_back(part);
    // Parsing stops at the character after the digits, which is skipped: "1.2.3" gives 1, 2, 3,
    // and then the 0 below.
    at = next == end ? end : next + 1;
  }
  parts.push_back(0);
  return parts;
}

class VersionInfo {
 public:
  explicit VersionInfo(const std::u16string& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(Wide(path), &ignored);
    // Kept at once, before another system call can replace it. It has a meaning only when Loaded()
    // is false, as a successful call need not reset the code.
    lastError_ = GetLastError();
    if (size == 0) return;
    data_.resize(size);
    if (GetFileVersionInfoW(Wide(path), 0, size, data_.data()) == 0) {
      lastError_ = GetLastError();
      // Empty data is the one sign of failure that Loaded() looks at, so the sized but unfilled
      // buffer must not stay.
      data_.clear();
    }
  }

  bool Loaded() const { return !data_.empty(); }
  DWORD LastError() const { return lastError_; }

  // The value at a sub-block path, or nothing.
  template <class T>
  const T* Query(const wchar_t* subBlock, UINT* length = nullptr) const {
    void* value = nullptr;
    UINT size = 0;
    if (VerQueryValueW(data_.data(), subBlock, &value, &size) == 0) return nullptr;
    // The unit depends on the block: characters for a string, bytes for the translation table.
    if (length != nullptr) *length = size;
    // Points into data_, so the result must not outlive this object. The type is the caller's
    // word; nothing checks it against the block.
    return static_cast<const T*>(value);
  }

  // A string of the US English, Unicode table, in UTF-8.
  std::string String(const std::u16string& name) const {
    // The table's name is the language 0409 and the code page in hexadecimal: 04B0 is 1200, the
    // pair that the translation test expects.
    const std::u16string path = u"\\StringFileInfo\\040904B0\\" + name;
    UINT length = 0;
    const auto* text = Query<char16_t>(Wide(path), &length);
    if (text == nullptr) return "(missing)";
    // The length can count the closing null, which would stay in the string and spoil comparisons,
    // hence the trimming below.
    std::u16string value(text, length);
    while (!value.empty() && value.back() == u'\0') value.pop_back();
    return base::Utf16ToUtf8(value);
  }

 private:
  std::vector<std::uint8_t> data_;
  DWORD lastError_ = 0;
};

TEST(VersionResource, StatesTheVersionTheProgramPrints) {
  const std::string printed = PrintedVersion();
  const std::vector<std::uint32_t> parts = VersionParts(printed);
  ASSERT_EQ(parts.size(), 4u) << "-version printed \"" << printed << "\"";

  const VersionInfo info(testsupport::Screen2pngPath());
  ASSERT_TRUE(info.Loaded()) << "no version resource, error " << info.LastError();

  const auto* fixed = info.Query<VS_FIXEDFILEINFO>(L"\\");
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // For "2.3.4", high is 0x00020003 and low is 0x00040000.
  const DWORD high = parts[0] << 16 | parts[1];
  const DWORD low = parts[2] << 16 | parts[3];
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  // Only the flags whose bits are set in the mask are valid.
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "debug, pre-release or patched";

  struct Row {
    std::u16string name;
    std::string value;
  } rows[] = {
      {u"FileVersion", printed},           {u"ProductVersion", printed},
      {u"ProductName", "screen2png"},      {u"OriginalFilename", "screen2png.exe"},
      {u"InternalName", "screen2png.exe"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(base::Utf16ToUtf8(row.name));
    EXPECT_EQ(info.String(row.name), row.value);
  }
  const std::string description = info.String(u"FileDescription");
  EXPECT_NE(description.find("screenshot"), std::string::npos) << description;
  EXPECT_NE(description.find("PNG"), std::string::npos) << description;
}

TEST(VersionResource, HasOneTranslationUsEnglishUnicode) {
  const VersionInfo info(testsupport::Screen2pngPath());
  ASSERT_TRUE(info.Loaded()) << "no version resource, error " << info.LastError();
  UINT length = 0;
  const auto* translation = info.Query<WORD>(L"\\VarFileInfo\\Translation", &length);
  ASSERT_NE(translation, nullptr);
  // One language and code page pair takes 4 bytes; a second translation would make it 8.
  ASSERT_EQ(length, 2 * sizeof(WORD));
  EXPECT_EQ(translation[0], 0x0409);  // English (United States)
  EXPECT_EQ(translation[1], 1200);    // the Unicode code page
}

// The manifest's assembly version is the same version with four parts.
TEST(VersionResource, TheManifestCarriesTheSameVersion) {
  const std::string printed = PrintedVersion();
  // The module is freed on every way out, including a failed ASSERT. Loaded as data, the exe runs
  // none of its code here.
  const std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> exe(
      LoadLibraryExW(Wide(testsupport::Screen2pngPath()), nullptr,
                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE),
      &FreeLibrary);
  ASSERT_NE(exe, nullptr) << GetLastError();
  // Type 24 is RT_MANIFEST, and 1 is the ID of an executable's own manifest.
  const HRSRC found = FindResourceW(exe.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest, error " << GetLastError();
  const HGLOBAL loaded = LoadResource(exe.get(), found);
  ASSERT_NE(loaded, nullptr);
  // The resource's size is passed because its bytes need not end in a null.
  const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                             SizeofResource(exe.get(), found));
  EXPECT_NE(manifest.find("name=\"screen2png\" version=\"" + printed + ".0\""), std::string::npos)
      << manifest;
}

}  // namespace
