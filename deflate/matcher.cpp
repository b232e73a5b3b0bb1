#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "base/cpu.h"
#include "deflate/state.h"

namespace deflate::internal {
namespace {

inline std::uint32_t FirstDifference64(std::uint64_t x) {
  return static_cast<std::uint32_t>(std::countr_zero(x)) >> 3;
}

}  // namespace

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

#include "deflate/matcher.inc"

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

#include "deflate/matcher.inc"

}  // namespace avx2

S2P_AVX2_END

}  // namespace deflate::internal
