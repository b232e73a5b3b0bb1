#pragma once

// Test-only helpers: images with varied content, a sink that records.

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "png/png.h"

namespace png::test {

enum class Alpha { Opaque, Random, Mixed };

struct TestImage {
  std::vector<std::uint8_t> pixels;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::size_t stride = 0;

  ImageView View() const { return {pixels.data(), width, height, stride}; }
  const std::uint8_t* Pixel(std::int64_t x, std::int64_t y) const {
    return pixels.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
  }
};

// Rows of mixed kinds, so that every filter gets chosen somewhere: copies of
// the row above, flat runs, gradients, noise and small variations of the row
// above. Alpha::Random gives every pixel a random alpha, Alpha::Mixed mostly
// 255 with some 0 and some partial. gap adds unused bytes after each row,
// filled with noise.
inline TestImage MakeImage(std::int64_t width, std::int64_t height, Alpha alpha, std::uint32_t seed,
                           std::size_t gap = 0) {
  std::mt19937 rng(seed);
  auto byte = [&rng] { return static_cast<std::uint8_t>(rng()); };
  TestImage image;
  image.width = width;
  image.height = height;
  image.stride = static_cast<std::size_t>(width) * 4 + gap;
  image.pixels.resize(image.stride * static_cast<std::size_t>(height));
  std::generate(image.pixels.begin(), image.pixels.end(), byte);
  for (std::int64_t y = 0; y < height; ++y) {
    std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
    const std::uint8_t* above = y > 0 ? row - image.stride : nullptr;
    const auto kind = static_cast<unsigned>(rng() % 6);
    const int step = static_cast<int>(rng() % 7) - 3;
    for (std::int64_t x = 0; x < width; ++x) {
      std::uint8_t* p = row + x * 4;
      for (int ch = 0; ch < 3; ++ch) {
        switch (kind) {
          case 0:  // noise, as generated
            break;
          case 1:  // a copy of the row above
            if (above != nullptr) p[ch] = above[x * 4 + ch];
            break;
          case 2:  // flat
            p[ch] = x > 0 ? p[ch - 4] : p[ch];
            break;
          case 3:  // a horizontal gradient
            p[ch] = static_cast<std::uint8_t>(x > 0 ? p[ch - 4] + step : p[ch]);
            break;
          case 4:  // the row above, a little changed
            if (above != nullptr) p[ch] = static_cast<std::uint8_t>(above[x * 4 + ch] + rng() % 3);
            break;
          default:  // a diagonal ramp
            if (above != nullptr && x > 0) {
              p[ch] = static_cast<std::uint8_t>((above[x * 4 + ch] + p[ch - 4]) / 2 + step);
            }
            break;
        }
      }
      switch (alpha) {
        case Alpha::Opaque:
          p[3] = 255;
          break;
        case Alpha::Random:
          break;
        case Alpha::Mixed: {
          const auto r = static_cast<unsigned>(rng() % 8);
          p[3] = r == 0 ? 0 : r == 1 ? byte() : 255;
          break;
        }
      }
    }
  }
  return image;
}

// Noise in every colour byte, and in every alpha byte unless opaque: it
// hardly compresses, so the zlib stream is about as long as the rows.
inline TestImage MakeNoise(std::int64_t width, std::int64_t height, bool opaque,
                           std::uint32_t seed) {
  TestImage image = MakeImage(width, height, Alpha::Opaque, seed);
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    if (!opaque || i % 4 != 3) image.pixels[i] = static_cast<std::uint8_t>(rng());
  }
  return image;
}

// Records every write.
class MemorySink : public Sink {
 public:
  base::Error Write(std::span<const std::uint8_t> data) override {
    ++calls;
    bytes.insert(bytes.end(), data.begin(), data.end());
    return {};
  }
  std::vector<std::uint8_t> bytes;
  int calls = 0;
};

}  // namespace png::test
