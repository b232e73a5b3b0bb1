#pragma once

#include <cstdint>
#include <string>

#include "bench/libpng_codec.h"

// What the generators of made-up screens share.
namespace bench {

struct NamedScreen {
  std::string name;
  RgbaPixels pixels;  // opaque
};

// splitmix64: the same numbers on every platform, unlike the standard
// library's distributions, so that a seed always gives the same pixels.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint32_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
  }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }
  double Unit() { return Next() / 4294967296.0; }

 private:
  std::uint64_t state_;
};

}  // namespace bench
