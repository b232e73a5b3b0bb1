#include "deflate/adler32.h"

#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "base/cpu.h"
#include "base/simd.h"
#include "deflate/deflate.h"

namespace deflate {
namespace adler32 {
namespace {

constexpr std::uint32_t kBase = 65521;
// A vector block: the 32-bit lanes of the weighted sums stay far from
// overflowing, and the reduction modulo kBase happens once a block.
constexpr std::size_t kBlock = 1 << 16;

struct Sums {
  std::uint64_t a;
  std::uint64_t b;
};

Sums ScalarTail(Sums s, const std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    s.a += p[i];
    s.b += s.a;
  }
  return s;
}

namespace sse2 {

using namespace base::sse2;

// The bytes weighted 16 down to 1, summed in 32-bit lanes: SSE2 has no
// multiply of bytes, so they are widened to 16 bits first.
S2P_ALWAYS_INLINE Vec WeightedSums(Vec v) {
  const Vec lo =
      _mm_madd_epi16(_mm_unpacklo_epi8(v, Zero()), _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9));
  const Vec hi =
      _mm_madd_epi16(_mm_unpackhi_epi8(v, Zero()), _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1));
  return _mm_add_epi32(lo, hi);
}

#include "deflate/adler32.inc"

}  // namespace sse2

S2P_AVX2_BEGIN

namespace avx2 {

using namespace base::avx2;

// The bytes weighted 32 down to 1 with a multiply-add of bytes, the pairs of
// 16-bit products then added into 32-bit lanes.
S2P_ALWAYS_INLINE Vec WeightedSums(Vec v) {
  const Vec weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
                                       17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  return _mm256_madd_epi16(_mm256_maddubs_epi16(v, weights), _mm256_set1_epi16(1));
}

#include "deflate/adler32.inc"

}  // namespace avx2

S2P_AVX2_END

}  // namespace

std::uint32_t Sse2(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
  return sse2::Update(adler, bytes);
}

S2P_TARGET_AVX2 std::uint32_t Avx2(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
  return avx2::Update(adler, bytes);
}

}  // namespace adler32

std::uint32_t Adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
  return base::HasAvx2() ? adler32::Avx2(adler, bytes) : adler32::Sse2(adler, bytes);
}

}  // namespace deflate
