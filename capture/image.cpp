#include "capture/image.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace capture {

Rect Rect::FromCorners(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  return Rect{{std::min(x0, x1), std::min(y0, y1)}, {std::max(x0, x1), std::max(y0, y1)}};
}

PixelBuffer BgraToRgba(const std::uint8_t* source, std::size_t n) {
  // Written as a 32-bit word transform the compiler vectorises: swap bytes 0
  // and 2, force byte 3 to 255.
  PixelBuffer out(n);
  std::uint8_t* target = out.data();
  const std::size_t words = n / 4;
  for (std::size_t i = 0; i < words; ++i) {
    std::uint32_t pixel;
    std::memcpy(&pixel, source + i * 4, 4);
    pixel = (pixel & 0x0000FF00u) | ((pixel & 0x00FF0000u) >> 16) | ((pixel & 0x000000FFu) << 16) |
            0xFF000000u;
    std::memcpy(target + i * 4, &pixel, 4);
  }
  return out;
}

}  // namespace capture
