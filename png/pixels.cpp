#include "png/pixels.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base/cpu.h"
#include "base/simd.h"
#include "png/fast_paths.h"

namespace png::fast {
namespace {

// The alpha bytes are all 255 when the AND of all pixels has them so; the
// AND is tested every 4 KiB, so that an image with alpha is told quickly.
constexpr std::size_t kCheckEvery = 4096;

// from must be a multiple of 4, so that from + 3 is an alpha byte. With nothing left the answer is
// true.
bool TailOpaque(const std::uint8_t* rgba, std::size_t from, std::size_t bytes) {
  for (std::size_t i = from + 3; i < bytes; i += 4) {
    if (rgba[i] != 255) return false;
  }
  return true;
}

namespace sse2 {

using namespace base::sse2;

// One vector a step: four made the drop about 5 % slower on 4K rows.
constexpr std::size_t kStoresAStep = 1;

// Per 64-bit lane (two pixels) the six colour bytes are gathered at the
// lane's bottom, then the upper lane is moved down next to the lower one.
S2P_ALWAYS_INLINE Vec PackRgb(Vec v) {
  const Vec firstPixel = _mm_set1_epi64x(0x0000000000FFFFFF);
  const Vec secondPixel = _mm_set1_epi64x(0x0000FFFFFF000000);
  const Vec lowLane = _mm_set_epi64x(0, -1);
  const Vec lanes =
      _mm_or_si128(_mm_and_si128(v, firstPixel), _mm_and_si128(_mm_srli_epi64(v, 8), secondPixel));
  return _mm_or_si128(_mm_and_si128(lanes, lowLane),
                      _mm_srli_si128(_mm_andnot_si128(lowLane, lanes), 2));
}

#include "png/pixels_simd.inc"

}  // namespace sse2

S2P_AVX2_BEGIN

namespace avx2 {

using namespace base::avx2;

// Four vectors a step keep enough loads in flight to run at the speed of
// memory.
constexpr std::size_t kStoresAStep = 4;

// Within each 128-bit half: 12 colour bytes, then 4 unused; then the two
// halves' colour bytes are joined into 24.
S2P_ALWAYS_INLINE Vec PackRgb(Vec v) {
  const Vec gather = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1,
                                      2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const Vec join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, gather), join);
}

#include "png/pixels_simd.inc"

}  // namespace avx2

S2P_AVX2_END

// ceil(2^32 / a): (x * m) >> 32 is x / a, rounded down, for every x below
// 2^24, since x * (m * a - 2^32) < 2^24 * a <= 2^32.
constexpr std::array<std::uint64_t, 256> MakeReciprocals() {
  std::array<std::uint64_t, 256> m{};
  // Entry 0 stays 0, as there is no reciprocal for it. For a = 3 the entry is 1431655766, and 10
  // times that, shifted right by 32, is 3.
  for (std::uint64_t a = 1; a < 256; ++a) m[a] = ((std::uint64_t{1} << 32) + a - 1) / a;
  return m;
}
// Entry 1 is 2^32, which needs more than 32 bits.
constexpr std::array<std::uint64_t, 256> kReciprocal = MakeReciprocals();

}  // namespace

bool AlphaAllOpaqueSse2(const std::uint8_t* rgba, std::size_t bytes) {
  return sse2::AlphaAllOpaque(rgba, bytes);
}

S2P_TARGET_AVX2 bool AlphaAllOpaqueAvx2(const std::uint8_t* rgba, std::size_t bytes) {
  return avx2::AlphaAllOpaque(rgba, bytes);
}

bool DropAlphaSse2(const std::uint8_t* rgba, std::size_t width, std::uint8_t* out) {
  return sse2::DropAlpha(rgba, width, out);
}

S2P_TARGET_AVX2 bool DropAlphaAvx2(const std::uint8_t* rgba, std::size_t width, std::uint8_t* out) {
  return avx2::DropAlpha(rgba, width, out);
}

namespace {

bool AlphaAllOpaque(const std::uint8_t* rgba, std::size_t bytes) {
  return base::HasAvx2() ? AlphaAllOpaqueAvx2(rgba, bytes) : AlphaAllOpaqueSse2(rgba, bytes);
}

}  // namespace

bool IsOpaque(const ImageView& image) {
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
  const auto height = static_cast<std::size_t>(image.height);
  // Rows without gaps are checked as one run, which leaves at most one scalar tail for the image.
  // Otherwise the bytes between rows must be kept out, as they are not pixels.
  if (image.stride == rowBytes) return AlphaAllOpaque(image.pixels, rowBytes * height);
  for (std::size_t y = 0; y < height; ++y) {
    if (!AlphaAllOpaque(image.pixels + y * image.stride, rowBytes)) return false;
  }
  return true;
}

bool DropAlpha(const std::uint8_t* rgba, std::size_t width, std::uint8_t* out) {
  return base::HasAvx2() ? DropAlphaAvx2(rgba, width, out) : DropAlphaSse2(rgba, width, out);
}

// Asks for one address every 64 bytes, the usual x86 cache line. It is only a hint and changes no
// data.
void Prefetch(const std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; i += 64) {
    _mm_prefetch(reinterpret_cast<const char*>(bytes + i), _MM_HINT_T1);
  }
}

void Unpremultiply(const std::uint8_t* rgba, std::size_t width, std::uint8_t* out) {
  // V * 65535 / A / 256, rounded down, wrapping to 8 bits; the same as
  // ((V * 257) * 65535 / (A * 257)) >> 8, since 257 cancels exactly.
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint8_t* p = rgba + 4 * x;
    std::uint8_t* q = out + 4 * x;
    const std::uint32_t a = p[3];
    // A shortcut with the same result: 65535 / 255 is 257, and V * 257 / 256 rounds down to V.
    if (a == 255) {
      std::memcpy(q, p, 4);
    } else if (a == 0) {
      // Alpha 0 has no quotient, so the colours become 0 whatever they held.
      std::memset(q, 0, 4);
    } else {
      for (int i = 0; i < 3; ++i) {
        // At most 255 * 65535 = 16711425, just below the 2^24 that kReciprocal is exact for.
        const std::uint64_t scaled = std::uint64_t{p[i]} * 65535;
        // V = 50 and A = 100 give 3276750, then 32767, then 127. A colour above its alpha wraps: V
        // = 200 gives 131070, then 511, stored as 255.
        q[i] = static_cast<std::uint8_t>(((scaled * kReciprocal[a]) >> 32) >> 8);
      }
      q[3] = static_cast<std::uint8_t>(a);
    }
  }
}

}  // namespace png::fast
