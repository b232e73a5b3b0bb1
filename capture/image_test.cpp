#include "capture/image.h"

#include <gtest/gtest.h>

#include <vector>

namespace capture {
namespace {

TEST(RectTest, IsNormalisedFromItsCorners) {
  struct Row {
    const char* name;
    std::int64_t x0, y0, x1, y1;
    Point min, max;
  } rows[] = {
      {"ordinary", 0, 0, 800, 600, {0, 0}, {800, 600}},
      {"negative width", 0, 0, -3, 4, {-3, 0}, {0, 4}},
      {"swapped corners", 10, 20, 5, 2, {5, 2}, {10, 20}},
      {"zero", 0, 0, 0, 0, {0, 0}, {0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Rect rect = Rect::FromCorners(row.x0, row.y0, row.x1, row.y1);
    EXPECT_EQ(rect.min, row.min);
    EXPECT_EQ(rect.max, row.max);
    EXPECT_GE(rect.Width(), 0);
    EXPECT_GE(rect.Height(), 0);
  }
  EXPECT_EQ(Rect{}, Rect::FromCorners(0, 0, 0, 0));
}

TEST(BgraToRgbaTest, SwapsRedAndBlueAndMakesEveryPixelOpaque) {
  // The fourth byte of a 32-bit DIB pixel is undefined, so it never becomes alpha.
  const std::vector<std::uint8_t> source = {10, 20, 30, 0, 10, 20, 30, 255, 1, 2, 3, 77};
  const PixelBuffer out = BgraToRgba(source.data(), source.size());
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()),
            (std::vector<std::uint8_t>{30, 20, 10, 255, 30, 20, 10, 255, 3, 2, 1, 255}));
  EXPECT_EQ(source[3], 0) << "the source is read only";
}

TEST(BgraToRgbaTest, YieldsExactlyNBytes) {
  // With n at 0 the loop does not run, so the null source is not read.
  EXPECT_TRUE(BgraToRgba(nullptr, 0).empty());
  // 1001 pixels is an odd count, so a vectorised loop has pixels left over at its end.
  std::vector<std::uint8_t> source(std::size_t{4} * 1001);
  // The values wrap at 256 and repeat only after 256 bytes, so a byte taken from a neighbouring
  // place shows up.
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 7);
  const PixelBuffer out = BgraToRgba(source.data(), source.size());
  ASSERT_EQ(out.size(), source.size());
  for (std::size_t i = 0; i < source.size(); i += 4) {
    ASSERT_EQ(out[i], source[i + 2]);
    ASSERT_EQ(out[i + 1], source[i + 1]);
    ASSERT_EQ(out[i + 2], source[i]);
    ASSERT_EQ(out[i + 3], 255);
  }
}

}  // namespace
}  // namespace capture
