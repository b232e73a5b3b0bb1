// The real program capturing the real screen: the pattern window's pixels in
// the PNG it writes, the target paths it settles on, and its reports when the
// target cannot be written.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/utf.h"
#include "tests/support/pattern.h"
#include "tests/support/pattern_window_windows.h"
#include "tests/support/png_reader.h"
#include "tests/support/process_windows.h"
#include "tests/support/read_file.h"
#include "tests/support/screenshot_windows.h"
#include "tests/support/text_windows.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ExpectScreenshot;
using testsupport::ProcessResult;
using testsupport::ReadFileBytes;
using testsupport::RunProcess;
using testsupport::ScratchFolder;
using testsupport::SystemText;
using testsupport::Utf8;
using testsupport::Wide;

// Runs screen2png in folder, so that relative targets land there, with the given UTF-8 text as its
// exact command line and a limit of 60 seconds. A failed start or a timeout is recorded without
// ending the test; after a failed start the caller gets a default ProcessResult to compare.
ProcessResult Capture(const std::string& commandLine, const ScratchFolder& folder) {
  auto result =
      RunProcess(testsupport::Screen2pngPath(), base::Utf8ToUtf16(commandLine), 60s, folder.Text());
  EXPECT_TRUE(result.has_value()) << result.error();
  EXPECT_FALSE(result.value_or(ProcessResult{}).timedOut);
  return result.value_or(ProcessResult{});
}

// Lists one level, files and folders alike, in whatever order the directory iterator yields; a
// caller that expects more than one name has to sort.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::u16string name = entry.path().filename().u16string();
    names.push_back(Utf8(name));
  }
  return names;
}

void ExpectSilentSuccess(const ProcessResult& result) {
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0u);
}

// The abnormal end's report: the message line, an empty line, then a stack
// report of the program's own form.
void ExpectFileReport(const ProcessResult& result, const std::string& message) {
  // The stack report's text is not pinned here, just that something follows this head.
  const std::string head = "panic: " + message + "\n\n";
  EXPECT_EQ(result.err.substr(0, head.size()), head) << "whole report:\n" << result.err;
  EXPECT_GT(result.err.size(), head.size()) << "no stack report";
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.exitCode, 2u);
}

// Registered during static initialisation, before the tests run. GoogleTest owns the environment
// and deletes it, so nothing here may.
const auto* const patternOnScreen =
    ::testing::AddGlobalTestEnvironment(new testsupport::PatternOnScreen);

TEST(Capture, TheScreenshotHoldsTheScreenPixelForPixel) {
  ScratchFolder folder;
  ExpectSilentSuccess(Capture("screen2png shot.png", folder));
  testsupport::DecodedPng png;
  // A fatal failure inside the helper returns from the helper alone; the macro ends this test too,
  // before png is read.
  ASSERT_NO_FATAL_FAILURE(ExpectScreenshot(folder.Path() / "shot.png", &png));
  // The whole pattern must lie inside the picture, or the index below would run past rgba.
  ASSERT_GE(png.width,
            static_cast<std::uint32_t>(testsupport::kPatternLeft + testsupport::kPatternWidth));
  ASSERT_GE(png.height,
            static_cast<std::uint32_t>(testsupport::kPatternTop + testsupport::kPatternHeight));
  int mismatches = 0;
  for (int y = 0; y < testsupport::kPatternHeight; ++y) {
    for (int x = 0; x < testsupport::kPatternWidth; ++x) {
      // Four bytes a pixel, rows without padding: in a picture 100 wide, the pixel at column 3 of
      // row 2 starts at (2 * 100 + 3) * 4 = 812.
      const std::size_t at = (static_cast<std::size_t>(testsupport::kPatternTop + y) * png.width +
                              testsupport::kPatternLeft + x) *
                             4;
      const testsupport::Rgb want = testsupport::PatternPixel(x, y);
      const testsupport::Rgb got{png.rgba[at], png.rgba[at + 1], png.rgba[at + 2]};
      if (got == want && png.rgba[at + 3] == 255) continue;
      // Details stop after five pixels so that a wholly wrong picture does not flood the log; the
      // count goes on for the final check.
      if (++mismatches <= 5) {
        ADD_FAILURE() << "pattern pixel (" << x << ", " << y << "): want " << int{want.r} << ","
                      << int{want.g} << "," << int{want.b} << ", got " << int{got.r} << ","
                      << int{got.g} << "," << int{got.b} << "," << int{png.rgba[at + 3]};
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Checks which file appears when the option parser lets a run through to the capture. In "-version
// -version=false" the last value turns the version line off, so the run captures, and its target
// is still argument one, "-version".
TEST(TargetPath, ArgumentOneIsTheTargetWhateverTheOptionParserMadeOfIt) {
  struct Row {
    const char* name;
    std::string arguments;
    // The new name expected directly in the folder; "sub" marks the row whose picture goes to
    // sub\shot.png instead.
    std::string file;
  };
  const Row rows[] = {
      {"quoted, with a blank", "\"my shot.png\"", "my shot.png"},
      {"false version value is the target", "-version=false out.png", "-version=false"},
      {"option after the target is never parsed", "out.png -version", "out.png"},
      {"double dash is the target", "-- out.png", "--"},
      {"version switched off again", "-version -version=false", "-version"},
      {"lone dash", "- -version", "-"},
      {"later arguments ignored", "shot.png other.png", "shot.png"},
      {"non-ASCII name", "\"スクリーン é.png\"", "スクリーン é.png"},
      {"relative folder", "sub\\shot.png", "sub"},
      {"dot-dot element", ".\\sub\\..\\up.png", "up.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new folder for each row, so that a file from one row cannot pass for the next row's.
    ScratchFolder folder;
    std::filesystem::create_directory(folder.Path() / "sub");
    const ProcessResult result = Capture("screen2png " + row.arguments, folder);
    ExpectSilentSuccess(result);
    std::vector<std::string> expected = {row.file};
    if (row.file != "sub") expected.push_back("sub");
    std::vector<std::string> names = Names(folder.Path());
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    const std::filesystem::path written =
        row.file == "sub" ? folder.Path() / "sub" / "shot.png"
                          : folder.Path() / std::filesystem::path(base::Utf8ToUtf16(row.file));
    ExpectScreenshot(written);
  }
}

TEST(TargetFile, AnExistingFileIsEmptiedAndThenReplaced) {
  ScratchFolder folder;
  const std::filesystem::path target = folder.Path() / "shot.png";
  // Larger than any screenshot of the test display, so that a file that was
  // overwritten without being truncated would keep a tail of it.
  const std::string old(8 << 20, 'x');
  std::ofstream(target, std::ios::binary) << old;
  ExpectSilentSuccess(Capture("screen2png shot.png", folder));
  const std::vector<std::uint8_t> bytes = ReadFileBytes(target);
  // Overwriting in place would leave at least the old 8388608 bytes.
  EXPECT_LT(bytes.size(), old.size());
  ExpectScreenshot(target);
}

TEST(TargetFile, AFileThatCannotBeOpenedIsLeftAsItWas) {
  ScratchFolder folder;
  const std::filesystem::path target = folder.Path() / "kept.png";
  std::ofstream(target, std::ios::binary) << "old bytes";
  {
    // Held open without sharing, the file cannot be opened by the program.
    // (A read-only file would not do: Wine running as root writes it anyway.)
    const HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    ExpectFileReport(Capture("screen2png kept.png", folder),
                     "open kept.png: " + SystemText(ERROR_SHARING_VIOLATION));
    // Closed before the file is read back, since this handle would shut out the test's own open as
    // well.
    CloseHandle(held);
  }
  const std::vector<std::uint8_t> bytes = ReadFileBytes(target);
  EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == "old bytes")
      << "the file now holds " << bytes.size() << " bytes";
}

TEST(TargetFile, AnAbsolutePathLongerThanTheOldLimitIsWritten) {
  ScratchFolder folder;
  std::u16string path = folder.Text();
  // Each round adds 41 characters, until the path is well past the classic limit of 260. From 50
  // characters it takes seven rounds and ends at 337. The levels are made one by one because
  // CreateDirectoryW does not create missing parents.
  while (path.size() < 300) {
    path += u"\\" + std::u16string(40, u'd');
    const std::u16string extended = u"\\\\?\\" + path;
    ASSERT_TRUE(CreateDirectoryW(Wide(extended), nullptr)) << GetLastError();
  }
  const std::u16string target = path + u"\\shot.png";
  ExpectSilentSuccess(Capture("screen2png \"" + Utf8(target) + "\"", folder));
  ExpectScreenshot(std::filesystem::path(Wide(u"\\\\?\\" + target)));
}

// The code of the system's own failure to create name in folder, as the
// program asks for it.
DWORD CreationError(const ScratchFolder& folder, const std::string& name) {
  const std::u16string path = folder.Text() + u"\\" + base::Utf8ToUtf16(name);
  const HANDLE file =
      CreateFileW(Wide(path), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(file);
  // The probe leaves nothing behind, as the caller goes on to check the folder's contents.
  DeleteFileW(Wide(path));
  return ERROR_SUCCESS;
}

// Each row must fail at opening its target. The rows share one folder, and the two listings at the
// end of each round check that neither a failed open nor the probes of CreationError left anything
// in it.
TEST(TargetFile, FailuresAreReportedWithThePathAsWritten) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder.Path() / "sub");
  std::filesystem::create_directory(folder.Path() / "sub" / "deeper");
  const std::string absolute = Utf8(folder.Text());
  struct Row {
    const char* name;
    std::string target;  // as written on the command line, unquoted
    std::string text;    // after "open TARGET: "
  };
  // The folder sub has to exist before this table is built, since building it calls CreationError
  // for the two pattern rows.
  const Row rows[] = {
      {"missing folder, relative", "missing\\shot.png", SystemText(ERROR_PATH_NOT_FOUND)},
      {"missing folder, absolute", absolute + "\\missing\\shot.png",
       SystemText(ERROR_PATH_NOT_FOUND)},
      {"existing folder", "sub", "is a directory"},
      {"existing folder with a trailing backslash", absolute + "\\sub\\", "is a directory"},
      {"the current folder", ".", "is a directory"},
      {"folder in a folder", "sub\\deeper", "is a directory"},
      {"empty path", "", SystemText(ERROR_FILE_NOT_FOUND)},
      // A pattern that would match the folder "sub" is no folder itself.
      {"star", "*", SystemText(CreationError(folder, "*"))},
      {"question mark", "su?", SystemText(CreationError(folder, "su?"))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A trailing backslash before the closing quote would escape it.
    std::string quoted = "\"" + row.target;
    if (!row.target.empty() && row.target.back() == '\\') quoted += "\\";
    const ProcessResult result = Capture("screen2png " + quoted + "\"", folder);
    ExpectFileReport(result, "open " + row.target + ": " + row.text);
    // ERROR_SUCCESS from CreationError means the name could be created, which leaves no failure
    // text to compare with.
    EXPECT_NE(row.text, SystemText(ERROR_SUCCESS)) << "the system created the file";
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"sub"}) << "a file was created";
    EXPECT_EQ(Names(folder.Path() / "sub"), std::vector<std::string>{"deeper"});
  }
}

// The report of a failed open names where it failed: the file's creation,
// inside the capture run.
TEST(TargetFile, TheReportOfAFailedOpenShowsTheFileCreationInsideTheCapture) {
  ScratchFolder folder;
  const ProcessResult result = Capture("screen2png missing\\shot.png", folder);
  ExpectFileReport(result, "open missing\\shot.png: " + SystemText(ERROR_PATH_NOT_FOUND));
  // The two operations must stand on neighbouring lines, the inner one first.
  EXPECT_NE(result.err.find("\tfile.TargetFile.Create\n\tcapture.CaptureScreen\n"),
            std::string::npos)
      << result.err;
}

}  // namespace
