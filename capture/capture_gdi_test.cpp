// The capture against the real GDI: under Wine on a virtual display, with a
// window of known pixels on the screen.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "capture/capture.h"
#include "tests/support/pattern.h"
#include "tests/support/pattern_window_windows.h"
#include "tests/support/process_windows.h"

namespace capture {
namespace {

using testsupport::kPatternHeight;
using testsupport::kPatternLeft;
using testsupport::kPatternTop;
using testsupport::kPatternWidth;

// Static initialisation registers the environment before the tests are run, so its set-up comes
// ahead of the first test. GoogleTest takes ownership of the object; nothing here may delete it.
const auto* const pattern = ::testing::AddGlobalTestEnvironment(new testsupport::PatternOnScreen);

// Compares the image's pixels at (left, top) onwards with the pattern.
void ExpectPattern(const RgbaImage& image, std::int64_t left, std::int64_t top) {
  int mismatches = 0;
  for (int y = 0; y < kPatternHeight; ++y) {
    for (int x = 0; x < kPatternWidth; ++x) {
      // Rows are stride bytes apart and pixels 4, in the order R, G, B, A. For left 5 and top 7,
      // the pattern's first pixel is at 7 * stride + 20.
      const std::uint8_t* pixel = &image.pixels[(top + y) * image.stride + (left + x) * 4];
      const testsupport::Rgb want = testsupport::PatternPixel(x, y);
      if (pixel[0] != want.r || pixel[1] != want.g || pixel[2] != want.b || pixel[3] != 255) {
        // Prints the first five differences and goes on counting, so a wholly wrong image does not
        // flood the output while the final check still gives the total.
        if (++mismatches <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{pixel[0]} << ","
                        << int{pixel[1]} << "," << int{pixel[2]} << "," << int{pixel[3]}
                        << ", want " << int{want.r} << "," << int{want.g} << "," << int{want.b}
                        << ",255";
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(GdiCaptureTest, ScreenRectIsTheDisplaysSize) {
  const auto rect = ScreenRect();
  ASSERT_TRUE(rect.has_value()) << rect.error();
  EXPECT_EQ(*rect,
            Rect::FromCorners(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

TEST(GdiCaptureTest, TheWholeScreenShowsThePatternWhereTheWindowIs) {
  const auto rect = ScreenRect();
  ASSERT_TRUE(rect.has_value()) << rect.error();
  const auto image = CaptureRect(*rect);
  ASSERT_TRUE(image.has_value()) << image.error();
  EXPECT_EQ(image->bounds, *rect);
  EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(rect->Width() * rect->Height() * 4));
  ExpectPattern(*image, kPatternLeft, kPatternTop);
}

// The rectangle starts 5 pixels left of the pattern and 7 above it, so the pattern must appear at
// (5, 7) in the image. Unequal margins make swapped axes show.
TEST(GdiCaptureTest, ASubRectangleStartsAtItsCornerWithBoundsFromTheOrigin) {
  const Rect rect = Rect::FromCorners(kPatternLeft - 5, kPatternTop - 7,
                                      kPatternLeft + kPatternWidth, kPatternTop + kPatternHeight);
  const auto image = CaptureRect(rect);
  ASSERT_TRUE(image.has_value()) << image.error();
  EXPECT_EQ(image->bounds, Rect::FromCorners(0, 0, kPatternWidth + 5, kPatternHeight + 7));
  EXPECT_EQ(image->stride, static_cast<std::size_t>(kPatternWidth + 5) * 4);
  ExpectPattern(*image, 5, 7);
}

// This process's GDI object count while it holds one more object of its own:
// 0 says the system does not count them, as under Wine.
DWORD GdiObjectsWhileHoldingOne() {
  // A null argument asks for a memory DC compatible with the screen. The count must be read before
  // DeleteDC, while this object surely exists.
  const HDC held = CreateCompatibleDC(nullptr);
  const DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (held != nullptr) DeleteDC(held);
  // A DC that could not be created also yields 0, so the caller skips instead of trusting a count
  // that proves nothing.
  return held != nullptr ? count : 0;
}

TEST(GdiCaptureTest, ThousandCapturesLeaveTheGdiObjectCountWhereItWas) {
  // Asked before the captures, which take seconds and could show nothing.
  if (GdiObjectsWhileHoldingOne() == 0) {
    GTEST_SKIP() << "GetGuiResources counts no GDI objects here (the stand-in's tests count them)";
  }
  const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  const Rect rect = Rect::FromCorners(0, 0, 640, 480);
  for (int i = 0; i < 1000; ++i) {
    const auto image = CaptureRect(rect);
    ASSERT_TRUE(image.has_value()) << image.error();
  }
  const DWORD after = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  RecordProperty("gdi_objects_before", static_cast<int>(before));
  RecordProperty("gdi_objects_after", static_cast<int>(after));
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace capture
