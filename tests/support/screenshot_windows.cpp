/*
 * Decodes a written PNG and compares its size and colour type, and the file's attributes, with
 * what a capture should give.
 */
#include "tests/support/screenshot_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "tests/support/read_file.h"
#include "tests/support/text_windows.h"

namespace testsupport {

void ExpectScreenshot(const std::filesystem::path& path, DecodedPng* decoded) {
  const auto png = ReadPng(ReadFileBytes(path));
  // A failed assertion returns here, before png is dereferenced, and leaves *decoded untouched.
  ASSERT_TRUE(png.has_value()) << Utf8(path.u16string()) << ": " << png.error();
  EXPECT_EQ(png->width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_EQ(png->height, static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN)));
  EXPECT_EQ(png->colourType, 2);
  EXPECT_EQ(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << "made read-only";
  if (decoded != nullptr) *decoded = *png;
}

}  // namespace testsupport
