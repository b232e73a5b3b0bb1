#pragma once

#include <cstdint>
#include <cstring>

namespace deflate::internal {

// log2 of x > 0, to about 1e-4: the exponent, and a cubic for the mantissa.
// Estimates of bits need no more, and std::log2 costs several times as much.
inline float FastLog2(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, 4);
  const auto exponent = static_cast<float>(static_cast<int>(bits >> 23) - 127);
  bits = (bits & 0x7FFFFF) | 0x3F800000;
  float m;
  std::memcpy(&m, &bits, 4);  // in [1, 2)
  return exponent + ((0.15824871f * m - 1.05187502f) * m + 3.04788415f) * m - 2.15428606f;
}

}  // namespace deflate::internal
