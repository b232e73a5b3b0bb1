#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"

// libpng, as the benchmark's reader of screenshots and as the encoder ours is
// compared with.
namespace bench {

struct RgbaPixels {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows without gaps
};

// Any PNG file as 8-bit RGBA.
[[nodiscard]] base::Result<RgbaPixels> ReadWithLibpng(const std::string& path);

// libpng at its defaults (compression, filter heuristics) on 8-bit RGB rows
// without gaps; the stream goes to out, whose capacity is reused.
void EncodeWithLibpng(const std::uint8_t* rgb, std::int64_t width, std::int64_t height,
                      std::vector<std::uint8_t>& out);

}  // namespace bench
