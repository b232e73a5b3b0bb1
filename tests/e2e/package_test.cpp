// The exe as a user gets it: unpacked from the release zip (which the
// package_zip test makes), run from there for its version and a real capture.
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

// The build has to define S2P_UNPACKED_EXE, the path of the exe unpacked from the zip.
std::u16string UnpackedExe() { return testsupport::WindowsPath(S2P_UNPACKED_EXE); }

// Without a folder an empty text is passed on, which is enough for a run that writes no file. A
// failed start is recorded, and the caller then gets a default result.
ProcessResult RunUnpacked(const std::u16string& commandLine,
                          const testsupport::ScratchFolder* folder = nullptr) {
  auto result = testsupport::RunProcess(UnpackedExe(), commandLine, 60s,
                                        folder == nullptr ? u"" : folder->Text());
  EXPECT_TRUE(result.has_value()) << result.error();
  return result.value_or(ProcessResult{});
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
  // Joined, so that one check covers both outputs and a failure prints whichever is not empty.
  EXPECT_EQ(result.out + result.err, "");
  // Without status 0 there may be no picture to read, so the test ends here.
  ASSERT_EQ(result.exitCode, 0u);

  std::ifstream file(folder.Path() / "shot.png", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                        std::istreambuf_iterator<char>()};
  const auto png = testsupport::ReadPng(bytes);
  ASSERT_TRUE(png.has_value()) << png.error();
  // GetSystemMetrics answers in physical pixels for a DPI-aware process; a scaled size would not
  // match the picture.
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
    // The pattern's own x and y are moved to screen coordinates, then counted in rows of
    // png->width pixels of four bytes each. The alpha byte, at + 3, is not compared.
    const std::size_t at = (static_cast<std::size_t>(testsupport::kPatternTop + y) * png->width +
                            static_cast<std::size_t>(testsupport::kPatternLeft + x)) *
                           4;
    const testsupport::Rgb got{png->rgba[at], png->rgba[at + 1], png->rgba[at + 2]};
    EXPECT_EQ(got, testsupport::PatternPixel(x, y));
  }
}

}  // namespace
