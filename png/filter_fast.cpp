/*
 * Chooses a filter for a PNG row and writes the filtered bytes, with one algorithm built for two
 * instruction sets. png/filter_simd.inc is included once in each namespace and picks up the Vec
 * and Total found there. The exported functions turn the run-time bpp into a template argument,
 * and FilterRow chooses between them by processor after dealing with repeated rows itself.
 */
#include "png/filter_fast.h"

#include <immintrin.h>

#include <cstring>

#include "base/cpu.h"
#include "base/simd.h"
#include "png/fast_paths.h"

namespace png::fast {
namespace {

// 32 bytes of 0xFF, then 32 of 0: a load from kTailMask + 32 - r keeps the
// first r bytes of a vector.
alignas(64) constexpr std::uint8_t kTailMask[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

namespace sse2 {

using namespace base::sse2;

// Adds the two 64-bit lanes. The upper one is first moved down, because SSE2 has no instruction
// that extracts it directly.
S2P_ALWAYS_INLINE std::uint64_t Total(Vec v) {
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(v)) +
         static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
}

#include "png/filter_simd.inc"

}  // namespace sse2

S2P_AVX2_BEGIN

namespace avx2 {

using namespace base::avx2;

// Folds the upper half onto the lower: lanes a, b, c, d become a+c and b+d, which are then added.
S2P_ALWAYS_INLINE std::uint64_t Total(Vec v) {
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

Filter FilterRow(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::size_t bpp,
                 std::uint8_t* out) {
  // A row equal to the one above costs nothing with Up, the first candidate,
  // so nothing can beat it; screenshots have many such rows.
  if (std::memcmp(cur, prev, n) == 0) {
    // Up stores each byte minus the one above it, so equal rows give n zeros. The filter's type
    // byte is not part of out; the caller gets it as the return value.
    std::memset(out, 0, n);
    return Filter::Up;
  }
  return base::HasAvx2() ? FilterRowAvx2(cur, prev, n, bpp, out)
                         : FilterRowSse2(cur, prev, n, bpp, out);
}

}  // namespace png::fast
