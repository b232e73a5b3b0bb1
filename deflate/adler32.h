#pragma once

#include <cstdint>
#include <span>

// The Adler-32 kernels behind deflate::Adler32, each callable on its own so
// that the tests check both on any machine that has AVX2.
namespace deflate::adler32 {

std::uint32_t Scalar(std::uint32_t adler, std::span<const std::uint8_t> bytes);
std::uint32_t Sse2(std::uint32_t adler, std::span<const std::uint8_t> bytes);
// Only where HasAvx2().
std::uint32_t Avx2(std::uint32_t adler, std::span<const std::uint8_t> bytes);

}  // namespace deflate::adler32
