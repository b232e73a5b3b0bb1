#pragma once

#include <cstdint>
#include <span>

// The two code paths behind deflate::Adler32, declared for the tests alone:
// the program calls Adler32, which picks one by the processor, so only with
// both callable on their own do the tests check the SSE2 one on a machine
// that has AVX2. Each takes the bytes past its last whole vector one at a
// time.
namespace deflate::adler32 {

std::uint32_t Sse2(std::uint32_t adler, std::span<const std::uint8_t> bytes);
// Only where HasAvx2().
std::uint32_t Avx2(std::uint32_t adler, std::span<const std::uint8_t> bytes);

}  // namespace deflate::adler32
