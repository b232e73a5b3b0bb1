#pragma once

#include <cstdint>

namespace testsupport {

// Where the pattern window of the capture tests stands on the screen, in
// screen pixels. Away from the origin on both axes, so that a capture that is
// shifted, mirrored or cut at the screen's edge cannot match by chance.
inline constexpr int kPatternLeft = 37;
inline constexpr int kPatternTop = 53;
inline constexpr int kPatternWidth = 300;
inline constexpr int kPatternHeight = 200;

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour at (x, y), counted from the window's top-left corner. Red and
// green carry the low bits of x and y, the two top bits of blue their ninth
// bits, and the low bits of blue an XOR texture. So every pixel of the window
// has a colour of its own: neighbours always differ, no two rows or columns
// are equal, and any offset, flip or channel swap shows.
constexpr Rgb PatternPixel(int x, int y) {
  const int high = ((x >> 8) & 1) << 7 | ((y >> 8) & 1) << 6;
  return Rgb{static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>(y & 0xFF),
             static_cast<std::uint8_t>(high | ((x ^ (y * 3)) & 0x3F))};
}

}  // namespace testsupport
