#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "base/cpu.h"

// The vector operations that the vectorised code is written over, the same
// names in one namespace for each instruction set. A kernel is written once,
// in a .inc file, over these names; the file that compiles it includes it
// once in a namespace of each instruction set, after a using-directive for
// the matching namespace below (and, for AVX2, between S2P_AVX2_BEGIN and
// S2P_AVX2_END), and declares the entry points of each in a header, so that
// the tests can run every one on a machine that has AVX2 too. Every
// operation is inlined into the kernel, whose instruction set it takes.
//
//   Vec, kWidth            the vector type and its width in bytes
//   Zero, LoadU, StoreU
//   Set1, Set16, Set32, Set64
//                          every byte, 16-, 32- or 64-bit lane set to a value
//   Add32, Add64, Sub8     lane-wise sums and differences, wrapping
//   And, Xor
//   SubsU8, AddsU8         unsigned bytes, saturating
//   SubsU16                unsigned 16-bit lanes, saturating
//   MinU8, MaxU8, Avg8     unsigned bytes; Avg8 rounds up
//   CmpEq8                 0xFF where the bytes are equal, else 0
//   MoveMask8(v)           the top bit of each byte, one bit a byte, the first lowest
//   Blend(mask, a, b)      a where mask is set, else b; mask bytes are 0 or 0xFF
//   SumAbsDiff(a, b)       the sums of |a - b| over each 8 bytes, in 64-bit lanes
//   AllSet(v, bits)        whether every bit of bits is set in v

namespace base::sse2 {

using Vec = __m128i;
constexpr std::size_t kWidth = 16;

S2P_ALWAYS_INLINE Vec Zero() { return _mm_setzero_si128(); }
S2P_ALWAYS_INLINE Vec Set1(std::uint8_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
S2P_ALWAYS_INLINE Vec Set16(std::uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
S2P_ALWAYS_INLINE Vec Set32(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
S2P_ALWAYS_INLINE Vec Set64(std::uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
S2P_ALWAYS_INLINE Vec LoadU(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const Vec*>(p));
}
S2P_ALWAYS_INLINE void StoreU(std::uint8_t* p, Vec v) {
  _mm_storeu_si128(reinterpret_cast<Vec*>(p), v);
}
S2P_ALWAYS_INLINE Vec Add32(Vec a, Vec b) { return _mm_add_epi32(a, b); }
S2P_ALWAYS_INLINE Vec Add64(Vec a, Vec b) { return _mm_add_epi64(a, b); }
S2P_ALWAYS_INLINE Vec Sub8(Vec a, Vec b) { return _mm_sub_epi8(a, b); }
S2P_ALWAYS_INLINE Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
S2P_ALWAYS_INLINE Vec Xor(Vec a, Vec b) { return _mm_xor_si128(a, b); }
S2P_ALWAYS_INLINE Vec SubsU8(Vec a, Vec b) { return _mm_subs_epu8(a, b); }
S2P_ALWAYS_INLINE Vec AddsU8(Vec a, Vec b) { return _mm_adds_epu8(a, b); }
S2P_ALWAYS_INLINE Vec SubsU16(Vec a, Vec b) { return _mm_subs_epu16(a, b); }
S2P_ALWAYS_INLINE Vec MinU8(Vec a, Vec b) { return _mm_min_epu8(a, b); }
S2P_ALWAYS_INLINE Vec MaxU8(Vec a, Vec b) { return _mm_max_epu8(a, b); }
S2P_ALWAYS_INLINE Vec CmpEq8(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
S2P_ALWAYS_INLINE std::uint32_t MoveMask8(Vec v) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
}
S2P_ALWAYS_INLINE Vec Avg8(Vec a, Vec b) { return _mm_avg_epu8(a, b); }
// SSE2 has no byte blend: the mask selects with AND, AND NOT and OR.
S2P_ALWAYS_INLINE Vec Blend(Vec mask, Vec ifSet, Vec ifClear) {
  return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}
S2P_ALWAYS_INLINE Vec SumAbsDiff(Vec a, Vec b) { return _mm_sad_epu8(a, b); }
// SSE2 has no test of bits: v's masked 32-bit lanes are compared with the
// bits' own.
S2P_ALWAYS_INLINE bool AllSet(Vec v, Vec bits) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, bits), bits)) == 0xFFFF;
}

}  // namespace base::sse2

S2P_AVX2_BEGIN

namespace base::avx2 {

using Vec = __m256i;
constexpr std::size_t kWidth = 32;

S2P_ALWAYS_INLINE Vec Zero() { return _mm256_setzero_si256(); }
S2P_ALWAYS_INLINE Vec Set1(std::uint8_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
S2P_ALWAYS_INLINE Vec Set16(std::uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
S2P_ALWAYS_INLINE Vec Set32(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
S2P_ALWAYS_INLINE Vec Set64(std::uint64_t v) {
  return _mm256_set1_epi64x(static_cast<long long>(v));
}
S2P_ALWAYS_INLINE Vec LoadU(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p));
}
S2P_ALWAYS_INLINE void StoreU(std::uint8_t* p, Vec v) {
  _mm256_storeu_si256(reinterpret_cast<Vec*>(p), v);
}
S2P_ALWAYS_INLINE Vec Add32(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
S2P_ALWAYS_INLINE Vec Add64(Vec a, Vec b) { return _mm256_add_epi64(a, b); }
S2P_ALWAYS_INLINE Vec Sub8(Vec a, Vec b) { return _mm256_sub_epi8(a, b); }
S2P_ALWAYS_INLINE Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
S2P_ALWAYS_INLINE Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
S2P_ALWAYS_INLINE Vec SubsU8(Vec a, Vec b) { return _mm256_subs_epu8(a, b); }
S2P_ALWAYS_INLINE Vec AddsU8(Vec a, Vec b) { return _mm256_adds_epu8(a, b); }
S2P_ALWAYS_INLINE Vec SubsU16(Vec a, Vec b) { return _mm256_subs_epu16(a, b); }
S2P_ALWAYS_INLINE Vec MinU8(Vec a, Vec b) { return _mm256_min_epu8(a, b); }
S2P_ALWAYS_INLINE Vec MaxU8(Vec a, Vec b) { return _mm256_max_epu8(a, b); }
S2P_ALWAYS_INLINE Vec CmpEq8(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
S2P_ALWAYS_INLINE std::uint32_t MoveMask8(Vec v) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}
S2P_ALWAYS_INLINE Vec Avg8(Vec a, Vec b) { return _mm256_avg_epu8(a, b); }
S2P_ALWAYS_INLINE Vec Blend(Vec mask, Vec ifSet, Vec ifClear) {
  return _mm256_blendv_epi8(ifClear, ifSet, mask);
}
S2P_ALWAYS_INLINE Vec SumAbsDiff(Vec a, Vec b) { return _mm256_sad_epu8(a, b); }
S2P_ALWAYS_INLINE bool AllSet(Vec v, Vec bits) { return _mm256_testc_si256(v, bits) != 0; }

}  // namespace base::avx2

S2P_AVX2_END
