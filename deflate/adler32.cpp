#include "deflate/adler32.h"

#include <immintrin.h>

#include "base/cpu.h"
#include "deflate/deflate.h"

namespace deflate {
namespace adler32 {
namespace {

constexpr std::uint32_t kBase = 65521;
// The bytes the scalar sums take between two reductions modulo kBase: zlib's
// bound for 32-bit sums, which leaves the 64-bit ones here far from overflowing.
constexpr std::size_t kScalarMax = 5552;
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

}  // namespace

std::uint32_t Scalar(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
  Sums s{adler & 0xFFFF, adler >> 16};
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  while (n > 0) {
    const std::size_t part = n < kScalarMax ? n : kScalarMax;
    s = ScalarTail(s, p, part);
    s.a %= kBase;
    s.b %= kBase;
    p += part;
    n -= part;
  }
  return static_cast<std::uint32_t>(s.b << 16 | s.a);
}

// Over n 16-byte chunks: a gains the sum of the bytes; b gains n * 16 * a,
// 16 times the running a before each chunk (prefix), and the bytes weighted
// 16 down to 1 within their chunk.
std::uint32_t Sse2(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
  Sums s{adler & 0xFFFF, adler >> 16};
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  const __m128i zero = _mm_setzero_si128();
  const __m128i weightsLo = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weightsHi = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  while (n >= 16) {
    const std::size_t chunks = (n < kBlock ? n : kBlock) / 16;
    __m128i sum = zero;       // 64-bit lanes
    __m128i prefix = zero;    // 64-bit lanes
    __m128i weighted = zero;  // 32-bit lanes
    for (std::size_t i = 0; i < chunks; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      prefix = _mm_add_epi64(prefix, sum);
      sum = _mm_add_epi64(sum, _mm_sad_epu8(v, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsLo));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsHi));
    }
    alignas(16) std::uint64_t sum64[2], prefix64[2];
    alignas(16) std::uint32_t weighted32[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sum64), sum);
    _mm_store_si128(reinterpret_cast<__m128i*>(prefix64), prefix);
    _mm_store_si128(reinterpret_cast<__m128i*>(weighted32), weighted);
    s.b += chunks * 16 * s.a + 16 * (prefix64[0] + prefix64[1]) + weighted32[0] + weighted32[1] +
           weighted32[2] + weighted32[3];
    s.a += sum64[0] + sum64[1];
    s.a %= kBase;
    s.b %= kBase;
    p += chunks * 16;
    n -= chunks * 16;
  }
  s = ScalarTail(s, p, n);
  return static_cast<std::uint32_t>((s.b % kBase) << 16 | (s.a % kBase));
}

// As Sse2, over 32-byte chunks, the weights 32 down to 1 applied with a
// multiply-add of bytes.
S2P_TARGET_AVX2 std::uint32_t Avx2(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
  Sums s{adler & 0xFFFF, adler >> 16};
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i weights =
      _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                       13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  while (n >= 32) {
    const std::size_t chunks = (n < kBlock ? n : kBlock) / 32;
    __m256i sum = zero;       // 64-bit lanes
    __m256i prefix = zero;    // 64-bit lanes
    __m256i weighted = zero;  // 32-bit lanes
    for (std::size_t i = 0; i < chunks; ++i) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
      prefix = _mm256_add_epi64(prefix, sum);
      sum = _mm256_add_epi64(sum, _mm256_sad_epu8(v, zero));
      weighted =
          _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(v, weights), ones));
    }
    alignas(32) std::uint64_t sum64[4], prefix64[4];
    alignas(32) std::uint32_t weighted32[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sum64), sum);
    _mm256_store_si256(reinterpret_cast<__m256i*>(prefix64), prefix);
    _mm256_store_si256(reinterpret_cast<__m256i*>(weighted32), weighted);
    std::uint64_t w = 0;
    for (const std::uint32_t lane : weighted32) w += lane;
    s.b += chunks * 32 * s.a + 32 * (prefix64[0] + prefix64[1] + prefix64[2] + prefix64[3]) + w;
    s.a += sum64[0] + sum64[1] + sum64[2] + sum64[3];
    s.a %= kBase;
    s.b %= kBase;
    p += chunks * 32;
    n -= chunks * 32;
  }
  s = ScalarTail(s, p, n);
  return static_cast<std::uint32_t>((s.b % kBase) << 16 | (s.a % kBase));
}

}  // namespace adler32

std::uint32_t Adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
  return base::HasAvx2() ? adler32::Avx2(adler, bytes) : adler32::Sse2(adler, bytes);
}

}  // namespace deflate
