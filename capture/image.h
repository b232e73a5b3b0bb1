#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/uninitialized_allocator.h"

namespace capture {

// Filled whole right after it is made, so it is not cleared first.
using PixelBuffer = std::vector<std::uint8_t, base::UninitializedAllocator<std::uint8_t>>;

struct Point {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// min is inclusive, max exclusive. Built from two corners and normalised on
// each axis, so min is never greater than max.
struct Rect {
  Point min;
  Point max;

  static Rect FromCorners(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
  std::int64_t Width() const { return max.x - min.x; }
  std::int64_t Height() const { return max.y - min.y; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// 8-bit RGBA, top row first, rows without gaps. The image owns its pixels and
// never points into memory the platform owns.
struct RgbaImage {
  PixelBuffer pixels;      // height * width * 4 bytes
  std::size_t stride = 0;  // 4 * width
  Rect bounds;
};

// Reorders n bytes of 32-bit top-down DIB rows (blue, green, red, unused) into
// a new buffer of red, green, blue, alpha. The fourth byte of a 32-bit BI_RGB
// pixel is unused and undefined, and a screen has no transparency, so every
// alpha is 255. n is a multiple of 4.
PixelBuffer BgraToRgba(const std::uint8_t* source, std::size_t n);

}  // namespace capture
