/*
 * Filters one PNG row with vector code and returns the filter it chose. FilterRow settles a row
 * equal to the previous one by itself and sends the others to the AVX2 or the SSE2 path, as the
 * processor allows. Both paths come from the same text, png/filter_simd.inc, included once in each
 * namespace after Vec, kWidth and the small wrappers are defined there, so the two sets of
 * wrappers must keep the same names and meanings.
 */
#include "png/filter_fast.h"

#include <immintrin.h>

#include <cstring>

#include "base/cpu.h"
#include "png/fast_paths.h"

namespace png::fast {
namespace {

// 32 bytes of 0xFF, then 32 of 0: a load from kTailMask + 32 - r keeps the
// first r bytes of a vector.
alignas(64) constexpr std::uint8_t kTailMask[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

namespace sse2 {

using Vec = __m128i;
constexpr std::size_t kWidth = 16;

S2P_ALWAYS_INLINE Vec Zero() { return _mm_setzero_si128(); }
S2P_ALWAYS_INLINE Vec Set1(std::uint8_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
S2P_ALWAYS_INLINE Vec LoadU(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const Vec*>(p));
}
S2P_ALWAYS_INLINE void StoreU(std::uint8_t* p, Vec v) {
  _mm_storeu_si128(reinterpret_cast<Vec*>(p), v);
}
// Wraps modulo 256, as PNG filter bytes do: 3 - 5 gives 254.
S2P_ALWAYS_INLINE Vec Sub8(Vec a, Vec b) { return _mm_sub_epi8(a, b); }
S2P_ALWAYS_INLINE Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
S2P_ALWAYS_INLINE Vec Xor(Vec a, Vec b) { return _mm_xor_si128(a, b); }
// Stops at 0 instead of wrapping: 3 - 5 gives 0. The larger of SubsU8(a, b) and SubsU8(b, a) is
// therefore |a - b|.
S2P_ALWAYS_INLINE Vec SubsU8(Vec a, Vec b) { return _mm_subs_epu8(a, b); }
S2P_ALWAYS_INLINE Vec AddsU8(Vec a, Vec b) { return _mm_adds_epu8(a, b); }
S2P_ALWAYS_INLINE Vec MinU8(Vec a, Vec b) { return _mm_min_epu8(a, b); }
S2P_ALWAYS_INLINE Vec MaxU8(Vec a, Vec b) { return _mm_max_epu8(a, b); }
// Gives 0xFF in equal bytes and 0 elsewhere, the form of mask that Blend takes.
S2P_ALWAYS_INLINE Vec CmpEq8(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
// Rounds up: 1 and 2 give 2, while PNG's Average filter rounds down to 1. Code that needs the
// floor has to subtract the low bit of a ^ b.
S2P_ALWAYS_INLINE Vec Avg8(Vec a, Vec b) { return _mm_avg_epu8(a, b); }
// Where mask is set, ifSet, else ifClear.
S2P_ALWAYS_INLINE Vec Blend(Vec mask, Vec ifSet, Vec ifClear) {
  return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}
// Sums of |a - b| over each 8 bytes, in 64-bit lanes.
S2P_ALWAYS_INLINE Vec SumAbsDiff(Vec a, Vec b) { return _mm_sad_epu8(a, b); }
S2P_ALWAYS_INLINE Vec Add64(Vec a, Vec b) { return _mm_add_epi64(a, b); }
// Only the low lane can be moved to a register directly, so the high one is first copied down.
S2P_ALWAYS_INLINE std::uint64_t Total(Vec v) {
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(v)) +
         static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
}

#include "png/filter_simd.inc"

}  // namespace sse2

// The code from here to S2P_AVX2_END uses AVX2 instructions, so it must not run before HasAvx2()
// has answered yes.
S2P_AVX2_BEGIN

namespace avx2 {

using Vec = __m256i;
// Also half of kTailMask: a 32-byte load at kTailMask + 32 - r stays inside its 64 bytes for r
// from 0 to 32.
constexpr std::size_t kWidth = 32;

S2P_ALWAYS_INLINE Vec Zero() { return _mm256_setzero_si256(); }
S2P_ALWAYS_INLINE Vec Set1(std::uint8_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
S2P_ALWAYS_INLINE Vec LoadU(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p));
}
S2P_ALWAYS_INLINE void StoreU(std::uint8_t* p, Vec v) {
  _mm256_storeu_si256(reinterpret_cast<Vec*>(p), v);
}
S2P_ALWAYS_INLINE Vec Sub8(Vec a, Vec b) { return _mm256_sub_epi8(a, b); }
S2P_ALWAYS_INLINE Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
S2P_ALWAYS_INLINE Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
S2P_ALWAYS_INLINE Vec SubsU8(Vec a, Vec b) { return _mm256_subs_epu8(a, b); }
S2P_ALWAYS_INLINE Vec AddsU8(Vec a, Vec b) { return _mm256_adds_epu8(a, b); }
S2P_ALWAYS_INLINE Vec MinU8(Vec a, Vec b) { return _mm256_min_epu8(a, b); }
S2P_ALWAYS_INLINE Vec MaxU8(Vec a, Vec b) { return _mm256_max_epu8(a, b); }
S2P_ALWAYS_INLINE Vec CmpEq8(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
S2P_ALWAYS_INLINE Vec Avg8(Vec a, Vec b) { return _mm256_avg_epu8(a, b); }
S2P_ALWAYS_INLINE Vec Blend(Vec mask, Vec ifSet, Vec ifClear) {
  // Looks only at the top bit of each mask byte, where the SSE2 version selects bit by bit. The
  // two agree only for mask bytes of 0 or 0xFF. The intrinsic takes the value for clear bytes
  // first.
  return _mm256_blendv_epi8(ifClear, ifSet, mask);
}
S2P_ALWAYS_INLINE Vec SumAbsDiff(Vec a, Vec b) { return _mm256_sad_epu8(a, b); }
S2P_ALWAYS_INLINE Vec Add64(Vec a, Vec b) { return _mm256_add_epi64(a, b); }
S2P_ALWAYS_INLINE std::uint64_t Total(Vec v) {
  // Adds the upper 128 bits to the lower, turning four sums into two, which are then added.
  const __m128i pairs = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(pairs)) +
         static_cast<std::uint64_t>(_mm_extract_epi64(pairs, 1));
}

#include "png/filter_simd.inc"

}  // namespace avx2

S2P_AVX2_END

}  // namespace

Filter FilterRowSse2(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n,
                     std::size_t bpp, std::uint8_t* out) {
  // Any bpp other than 3 is handled as 4, so callers must pass one of these two.
  return bpp == 3 ? sse2::FilterRowWith<3>(cur, prev, n, out)
                  : sse2::FilterRowWith<4>(cur, prev, n, out);
}

// On a processor without AVX2 these instructions fault, so callers check HasAvx2() first, as
// FilterRow does.
S2P_TARGET_AVX2 Filter FilterRowAvx2(const std::uint8_t* cur, const std::uint8_t* prev,
                                     std::size_t n, std::size_t bpp, std::uint8_t* out) {
  return bpp == 3 ? avx2::FilterRowWith<3>(cur, prev, n, out)
                  : avx2::FilterRowWith<4>(cur, prev, n, out);
}

void ApplyFilterSse2(Filter filter, const std::uint8_t* cur, const std::uint8_t* prev,
                     std::size_t n, std::size_t bpp, std::uint8_t* out) {
  if (bpp == 3) {
    sse2::Apply<3>(filter, cur, prev, n, out);
  } else {
    sse2::Apply<4>(filter, cur, prev, n, out);
  }
}

S2P_TARGET_AVX2 void ApplyFilterAvx2(Filter filter, const std::uint8_t* cur,
                                     const std::uint8_t* prev, std::size_t n, std::size_t bpp,
                                     std::uint8_t* out) {
  if (bpp == 3) {
    avx2::Apply<3>(filter, cur, prev, n, out);
  } else {
    avx2::Apply<4>(filter, cur, prev, n, out);
  }
}

// prev is read without a null check, so the first row of an image needs a buffer too; PNG defines
// the row above it as zeros.
Filter FilterRow(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::size_t bpp,
                 std::uint8_t* out) {
  // A row equal to the one above costs nothing with Up, the first candidate,
  // so nothing can beat it; screenshots have many such rows.
  if (std::memcmp(cur, prev, n) == 0) {
    // Up stores cur minus prev, which is 0 in every byte here. An empty row also ends here, since
    // comparing no bytes gives 0.
    std::memset(out, 0, n);
    return Filter::Up;
  }
  return base::HasAvx2() ? FilterRowAvx2(cur, prev, n, bpp, out)
                         : FilterRowSse2(cur, prev, n, bpp, out);
}

}  // namespace png::fast
