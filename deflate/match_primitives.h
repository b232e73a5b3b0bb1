#pragma once

// The primitives that the match finder and the parse (match_finder.inc,
// lazy_parse.inc) are compiled over, once for each instruction set:
// - Compare(a, b): the length of the common prefix of a and b, at most 258;
// - Fill(to, n, value): sets the n values at to to value;
// - SubtractWSize(heads, bytes): takes kWSize off every 16-bit head of the
//   given bytes, down to 0 at least;
// - EndCheck: which of four candidates hold a search's end bytes (see Best).
// matcher.cpp compiles the program's parse over each; the tests' parity mode
// is compiled over the SSE2 ones (deflate/testing/zlib_parity.cpp).
#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/cpu.h"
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

// Eight bytes first, as most matches are short; then 16 at a time.
S2P_ALWAYS_INLINE std::uint32_t Compare(const std::uint8_t* a, const std::uint8_t* b) {
  if (const std::uint64_t x = Load64(a) ^ Load64(b); x != 0) return FirstDifference64(x);
  for (std::uint32_t i = 8; i < 264; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const auto equal = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(va, vb)));
    if (equal != 0xFFFF) {
      const std::uint32_t len = i + static_cast<std::uint32_t>(std::countr_zero(~equal));
      return len < kMaxMatch ? len : kMaxMatch;
    }
  }
  return kMaxMatch;
}

S2P_ALWAYS_INLINE void Fill(std::uint64_t* to, std::uint32_t n, std::uint64_t value) {
  const __m128i two = _mm_set1_epi64x(static_cast<long long>(value));
  std::uint32_t j = 0;
  for (; j + 4 <= n; j += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j), two);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j + 2), two);
  }
  for (; j < n; ++j) to[j] = value;
}

// Subtracts kWSize from every head (16 bits) of the given bytes, down to 0
// at least.
S2P_ALWAYS_INLINE void SubtractWSize(void* heads, std::size_t bytes) {
  const __m128i by = _mm_set1_epi16(static_cast<short>(kWSize));
  auto* const vectors = static_cast<__m128i*>(heads);
  for (std::size_t i = 0; i < bytes / sizeof(__m128i); ++i) {
    _mm_storeu_si128(vectors + i, _mm_subs_epu16(_mm_loadu_si128(vectors + i), by));
  }
}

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

S2P_ALWAYS_INLINE std::uint32_t Compare(const std::uint8_t* a, const std::uint8_t* b) {
  if (const std::uint64_t x = Load64(a) ^ Load64(b); x != 0) return FirstDifference64(x);
  for (std::uint32_t i = 8; i < 264; i += 32) {
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    const auto equal = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(va, vb)));
    if (equal != 0xFFFFFFFF) {
      const std::uint32_t len = i + static_cast<std::uint32_t>(std::countr_zero(~equal));
      return len < kMaxMatch ? len : kMaxMatch;
    }
  }
  return kMaxMatch;
}

S2P_ALWAYS_INLINE void Fill(std::uint64_t* to, std::uint32_t n, std::uint64_t value) {
  const __m256i four = _mm256_set1_epi64x(static_cast<long long>(value));
  std::uint32_t j = 0;
  for (; j + 8 <= n; j += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + j), four);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + j + 4), four);
  }
  for (; j < n; ++j) to[j] = value;
}

S2P_ALWAYS_INLINE void SubtractWSize(void* heads, std::size_t bytes) {
  const __m256i by = _mm256_set1_epi16(static_cast<short>(kWSize));
  auto* const vectors = static_cast<__m256i*>(heads);
  for (std::size_t i = 0; i < bytes / sizeof(__m256i); ++i) {
    _mm256_storeu_si256(vectors + i, _mm256_subs_epu16(_mm256_loadu_si256(vectors + i), by));
  }
}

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
