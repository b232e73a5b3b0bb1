#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace testsupport {

// n bytes of noise below modulo, the same for the same seed on every
// platform (the standard fixes mt19937's sequence): data that does not
// compress, or with a small modulo compresses only by its few values.
inline std::vector<std::uint8_t> Noise(std::size_t n, std::uint32_t seed, unsigned modulo = 256) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng() % modulo);
  return bytes;
}

}  // namespace testsupport
