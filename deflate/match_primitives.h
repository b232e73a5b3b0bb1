#pragma once

// The primitives that the match finder and the parse (match_finder.inc,
// lazy_parse.inc) are compiled over, once for each instruction set:
// - Compare(a, b): the length of the common prefix of a and b, at most 258;
// - RunLength(p, b, max): how many of the first max bytes at p are b;
// - Fill(to, n, value): sets the n values at to to value;
// - SubtractWSize(heads, bytes): takes kWSize off every 16-bit head of the
//   given bytes, down to 0 at least;
// - EndCheck: which of four candidates hold a search's end bytes (see Best).
// The first three are written once, in match_vectors.inc, over the vector
// operations of base/simd.h; EndCheck for each set on its own, as SSE2 has
// no compare of 64-bit lanes.
// matcher.cpp compiles the program's parse over each; the tests' parity mode
// is compiled over the SSE2 ones (deflate/testing/zlib_parity.cpp).
#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/cpu.h"
#include "base/simd.h"
#include "deflate/match_finder.h"

namespace deflate::internal {

inline std::uint32_t FirstDifference64(std::uint64_t x) {
  return static_cast<std::uint32_t>(std::countr_zero(x)) >> 3;
}

// The eight bytes at ends + p, low in a vector.
S2P_ALWAYS_INLINE __m128i EndBytesAt(std::uintptr_t ends, std::uint32_t p) {
  // (As Best's.)
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto* const at = reinterpret_cast<const std::uint8_t*>(ends + p);
  return _mm_cvtsi64_si128(static_cast<long long>(Load64(at)));
}

namespace sse2 {

// The vector body below is compiled here over SSE2's operations, apart from
// the finder's own names.
namespace vectors {
using namespace base::sse2;
#include "deflate/match_vectors.inc"
}  // namespace vectors
using vectors::Compare;
using vectors::Fill;
using vectors::RunLength;
using vectors::SubtractWSize;

// Which of four positions hold a candidate's end bytes, one bit each (see
// Best): two in a vector, each equal where both its halves are.
struct EndCheck {
  __m128i bytes;
  __m128i mask;
  std::uintptr_t ends;  // as Best's

  S2P_ALWAYS_INLINE void Set(std::uint64_t endBytes, std::uint64_t endMask, std::uintptr_t endsAt) {
    ends = endsAt;
    bytes = _mm_set1_epi64x(static_cast<long long>(endBytes));
    mask = _mm_set1_epi64x(static_cast<long long>(endMask));
  }
  S2P_ALWAYS_INLINE std::uint32_t Which(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                        std::uint32_t d) const {
    return Equal2(a, b) | Equal2(c, d) << 2;
  }
  S2P_ALWAYS_INLINE std::uint32_t Equal2(std::uint32_t x, std::uint32_t y) const {
    const __m128i both =
        _mm_and_si128(_mm_unpacklo_epi64(EndBytesAt(ends, x), EndBytesAt(ends, y)), mask);
    const __m128i halves = _mm_cmpeq_epi32(both, bytes);
    const __m128i equal = _mm_and_si128(halves, _mm_shuffle_epi32(halves, 0xB1));
    return static_cast<std::uint32_t>(_mm_movemask_pd(_mm_castsi128_pd(equal)));
  }
};

}  // namespace sse2

S2P_AVX2_BEGIN

namespace avx2 {

namespace vectors {
using namespace base::avx2;
#include "deflate/match_vectors.inc"
}  // namespace vectors
using vectors::Compare;
using vectors::Fill;
using vectors::RunLength;
using vectors::SubtractWSize;

// Which of four positions hold a candidate's end bytes, one bit each (see
// Best).
struct EndCheck {
  __m256i bytes;
  __m256i mask;
  std::uintptr_t ends;  // as Best's

  S2P_ALWAYS_INLINE void Set(std::uint64_t endBytes, std::uint64_t endMask, std::uintptr_t endsAt) {
    ends = endsAt;
    bytes = _mm256_set1_epi64x(static_cast<long long>(endBytes));
    mask = _mm256_set1_epi64x(static_cast<long long>(endMask));
  }
  S2P_ALWAYS_INLINE std::uint32_t Which(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                        std::uint32_t d) const {
    const __m128i ab = _mm_unpacklo_epi64(EndBytesAt(ends, a), EndBytesAt(ends, b));
    const __m128i cd = _mm_unpacklo_epi64(EndBytesAt(ends, c), EndBytesAt(ends, d));
    const __m256i all = _mm256_inserti128_si256(_mm256_castsi128_si256(ab), cd, 1);
    const __m256i equal = _mm256_cmpeq_epi64(_mm256_and_si256(all, mask), bytes);
    return static_cast<std::uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(equal)));
  }
};

}  // namespace avx2

S2P_AVX2_END

}  // namespace deflate::internal
