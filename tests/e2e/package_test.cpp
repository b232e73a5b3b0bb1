// The exe as a user gets it: unpacked from the release zip (which the
// package_zip test makes), run from there for its version and a real capture,
// and run as the first example of the README.txt beside it says, word for
// word, in a console in that folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/pattern.h"
#include "tests/support/pattern_window_windows.h"
#include "tests/support/png_reader.h"
#include "tests/support/process_windows.h"
#include "version/version.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ProcessResult;

// The folder that the zip unpacks into.
std::filesystem::path UnpackedFolder() {
  return std::filesystem::path(testsupport::WindowsPath(S2P_UNPACKED_DIR));
}

std::u16string UnpackedExe() { return (UnpackedFolder() / "screen2png.exe").u16string(); }

// Without a folder an empty text is passed on, which is enough for a run that writes no file. A
// failed start is recorded, and the caller then gets a default result.
ProcessResult RunUnpacked(const std::u16string& commandLine,
                          const testsupport::ScratchFolder* folder = nullptr) {
  auto result = testsupport::RunProcess(UnpackedExe(), commandLine, 60s,
                                        folder == nullptr ? u"" : folder->Text());
  EXPECT_TRUE(result.has_value()) << result.error();
  return result.value_or(ProcessResult{});
}

// The decoded PNG file at path, or why it is none.
base::Result<testsupport::DecodedPng> ReadPngFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                        std::istreambuf_iterator<char>()};
  return testsupport::ReadPng(bytes);
}

// The first command of the README's "How to run it": the first line after
// that heading that is indented by two blanks, without them.
std::string FirstExample() {
  std::ifstream file(UnpackedFolder() / "README.txt", std::ios::binary);
  std::string line;
  bool inSection = false;
  while (std::getline(file, line)) {
    if (line.ends_with('\r')) line.pop_back();
    if (line == "How to run it") inSection = true;
    if (inSection && line.starts_with("  ") && !line.starts_with("   ")) return line.substr(2);
  }
  return "";
}

// GoogleTest takes the environment over, sets it up before the first test and deletes it at the
// end.
const auto* const patternOnScreen =
    ::testing::AddGlobalTestEnvironment(new testsupport::PatternOnScreen);

TEST(Package, TheUnpackedExePrintsTheVersion) {
  const ProcessResult result = RunUnpacked(u"screen2png -version");
  // Compared with the version this test was built with, so an exe packed with another version
  // fails here.
  EXPECT_EQ(result.out, std::string(version::Version) + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0u);
}

TEST(Package, TheUnpackedExeCapturesTheScreen) {
  const testsupport::ScratchFolder folder;
  const ProcessResult result = RunUnpacked(u"screen2png shot.png", &folder);
  EXPECT_EQ(result.out + result.err, "");
  ASSERT_EQ(result.exitCode, 0u);

  const auto png = ReadPngFile(folder.Path() / "shot.png");
  ASSERT_TRUE(png.has_value()) << png.error();
  ASSERT_EQ(png->width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
  ASSERT_EQ(png->height, static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN)));
  // The pattern window's corners and centre, where it stands on the screen.
  const int points[][2] = {{0, 0},
                           {testsupport::kPatternWidth - 1, 0},
                           {0, testsupport::kPatternHeight - 1},
                           {testsupport::kPatternWidth - 1, testsupport::kPatternHeight - 1},
                           {testsupport::kPatternWidth / 2, testsupport::kPatternHeight / 2}};
  for (const auto& [x, y] : points) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    const std::size_t at = (static_cast<std::size_t>(testsupport::kPatternTop + y) * png->width +
                            static_cast<std::size_t>(testsupport::kPatternLeft + x)) *
                           4;
    const testsupport::Rgb got{png->rgba[at], png->rgba[at + 1], png->rgba[at + 2]};
    EXPECT_EQ(got, testsupport::PatternPixel(x, y));
  }
}

// A newcomer's first run: a console in the unzipped folder, the command as
// the README writes it. It names its target last, in that folder.
TEST(Package, TheReadmesFirstExampleRunsAsWrittenInTheUnzippedFolder) {
  const std::string example = FirstExample();
  ASSERT_TRUE(example.starts_with(".\\screen2png ")) << "the first example: " << example;
  const std::filesystem::path target = UnpackedFolder() / example.substr(example.rfind(' ') + 1);
  std::filesystem::remove(target);
  wchar_t system[MAX_PATH];
  ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
  const std::u16string cmd =
      std::u16string(reinterpret_cast<const char16_t*>(system)) + u"\\cmd.exe";
  const auto result =
      testsupport::RunProcess(cmd, u"cmd /c " + std::u16string(example.begin(), example.end()), 60s,
                              UnpackedFolder().u16string());
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->out + result->err, "");
  EXPECT_EQ(result->exitCode, 0u);
  const auto png = ReadPngFile(target);
  std::filesystem::remove(target);
  ASSERT_TRUE(png.has_value()) << png.error();
  EXPECT_EQ(png->width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_EQ(png->height, static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN)));
}

}  // namespace
