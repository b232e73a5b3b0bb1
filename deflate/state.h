#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "deflate/bit_writer.h"
#include "deflate/blocks.h"
#include "deflate/deflate.h"
#include "deflate/test_seam.h"
#include "deflate/trees.h"

// The encoder's state, shared by the matcher (compiled once for each
// instruction set, see matcher.inc) and the rest of the encoder.
namespace deflate::internal {

// zlib's level 6 and its fixed limits.
constexpr std::uint32_t kWSize = 32768;
constexpr std::uint32_t kMinMatch = 3;
constexpr std::uint32_t kMaxMatch = 258;
constexpr std::uint32_t kMinLookahead = kMaxMatch + kMinMatch + 1;
// zlib never reaches back farther than this, though the format allows 32768.
constexpr std::uint32_t kMaxDist = kWSize - kMinLookahead;
constexpr std::uint32_t kTooFar = 4096;
constexpr std::uint32_t kGoodLength = 8;
constexpr std::uint32_t kMaxLazy = 16;
constexpr std::uint32_t kNiceLength = 128;
constexpr std::uint32_t kMaxChain = 128;
// zlib's block: its symbol buffer at memory level 8 less one.
constexpr std::uint32_t kBlockSymbols = 16384 - 1;

// The window holds the last 32 KiB and the input not yet matched; when it is
// full, the last 32 KiB move to its front, once every 32 KiB of input.
constexpr std::uint32_t kWindowBytes = 2 * kWSize;
// Readable bytes past the window's end: matches are compared past the data.
constexpr std::uint32_t kWindowPad = 512;
// Our chains hold 7-byte strings, so that the 128 candidates of a search
// are spent on the long matches, which save the most: on photos and games,
// most candidates on a chain of 4-byte strings match no further than that.
// A shorter match is looked up in the tables of 3-, 4- and 5-byte strings
// beside them, which keep the latest position of each hash: the nearest
// such match, as short matches pay only near.
constexpr std::uint32_t kChainBytes = 7;
// The input ahead that the matcher wants before it goes on, unless
// finishing: a match, and the hashes of the positions a match after the
// previous position covers, all read from the input, so that the stream is
// the same however its writes are split.
constexpr std::uint32_t kMatchInput =
    kMaxMatch + kChainBytes - 2 > kMinLookahead ? kMaxMatch + kChainBytes - 2 : kMinLookahead;
// The heads' bits. Chains of 7-byte strings share a head less often than
// chains of shorter ones do, and more bits cost more in the cache than they
// save.
constexpr int kHashBits = 15;
constexpr int kZlibHashBits = 15;
constexpr int kShortHashBits = 14;
constexpr std::uint32_t kOutBytes = 16384;
// Positions are absolute (the stream's first byte at kOrigin), so that only
// the window's bytes move, never the hash table, until positions near 2^31
// (Settings::rebaseAt).
constexpr std::uint32_t kOrigin = 1 << 16;

struct Buffers {
  std::uint8_t window[kWindowBytes + kWindowPad];
  // The latest position of each hash, or 0 for none.
  std::uint32_t head[1 << kHashBits];
  // The chain links, indexed by position modulo 32 KiB: the distances back
  // to the previous four positions of the same hash, the nearest in the low
  // 16 bits; 32768 and more is past the window's reach. With all four, a
  // walk gathers four positions with one load each, made side by side,
  // instead of waiting for one load a step.
  std::uint64_t links[kWSize];
  // The latest position of each hash of three, four and five bytes, or 0
  // for none.
  std::uint32_t head3[1 << kShortHashBits];
  std::uint32_t head4[1 << kShortHashBits];
  std::uint32_t head5[1 << kShortHashBits];
  Symbol symbols[kBlockSymbols + 1];
  // Where the buffered symbols' blocks may end (see State::Checkpoint).
  Boundary boundaries[kMaxBoundaries];
  std::uint8_t out[kOutBytes];
};
// The size that deflate.h gives.
static_assert(sizeof(Buffers) == 760688);
// The boundaries: the buffer's first, where the buffer before ended, one
// every kBoundarySymbols after that while there is room, and the buffer's
// end or the stream's.
static_assert((kBlockSymbols - 1) / kBoundarySymbols + 3 <= kMaxBoundaries);

inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline std::uint16_t Load16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The mask of the first n bytes of a Load64, n from 1 to 8.
inline std::uint64_t FirstBytes(std::uint32_t n) {
  return n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * n) - 1;
}

// A hash of the first kBytes bytes at p, up to 8: the top kBits bits of
// their product with a large odd number.
template <std::uint32_t kBytes, int kBits>
inline std::uint32_t HashFirst(const std::uint8_t* p) {
  // No bytes would shift the load by 64, which is undefined.
  static_assert(kBytes >= 1 && kBytes <= 8 && kBits >= 1 && kBits <= 32);
  return static_cast<std::uint32_t>(((Load64(p) << 8 * (8 - kBytes)) * 0x9E3779B97F4A7C15u) >>
                                    (64 - kBits));
}

// The hash of the bytes at p. Ours: of the seven bytes; a chain then holds
// few positions that cannot match. zlib's: its rolling hash of three bytes
// at 15 bits (for the tests, which then expect zlib's output byte for
// byte).
template <bool kZlibHash>
inline std::uint32_t Hash(const std::uint8_t* p) {
  const std::uint32_t v = Load32(p);
  if constexpr (kZlibHash) {
    return ((v << 10) ^ ((v >> 8 & 0xFF) << 5) ^ (v >> 16 & 0xFF)) & ((1u << kZlibHashBits) - 1);
  } else {
    return HashFirst<kChainBytes, kHashBits>(p);
  }
}

// The hashes of the three, four and five bytes at p; the first two from one
// product.
struct ShortHashes {
  std::uint32_t of3, of4, of5;
};
inline ShortHashes HashShort(const std::uint8_t* p) {
  const std::uint32_t product = Load32(p) * 0x9E3779B1u;
  const std::uint32_t of5 = HashFirst<5, kShortHashBits>(p);
  return {(product << 8) >> (32 - kShortHashBits), product >> (32 - kShortHashBits), of5};
}

struct State {
  State(Consumer& consumer, const Settings& settings, bool avx2)
      : buffers(new Buffers),
        bits(buffers->out, kOutBytes, consumer),
        zlibHash(settings.zlibHash),
        useAvx2(avx2),
        rebaseAt(settings.rebaseAt) {
    // The hash heads start empty. A comparison may read a few bytes past
    // the data (its result never counts them), which on the window's first
    // fill nothing has written, and the first insert reads the links of
    // position 0 (only to saturate them): those start as zeros too. The rest
    // is written before it is read, and the pages an encode does not reach
    // are never touched.
    std::memset(buffers->head, 0, sizeof buffers->head);
    std::memset(buffers->head3, 0, sizeof buffers->head3);
    std::memset(buffers->head4, 0, sizeof buffers->head4);
    std::memset(buffers->head5, 0, sizeof buffers->head5);
    std::memset(buffers->window, 0, sizeof buffers->window);
    buffers->links[0] = 0;
    StartBlock();
  }

  // Enters pos, whose hash is h, into its hash chain; returns the chain's
  // previous head. (Free of the state's members, which the stores could
  // alias.)
  static std::uint32_t Insert(std::uint32_t* head, std::uint64_t* links, std::uint32_t pos,
                              std::uint32_t h) {
    const std::uint32_t old = head[h];
    links[pos & (kWSize - 1)] = Link(pos - old, links[old & (kWSize - 1)]);
    head[h] = pos;
    return old;
  }

  // The links of a position d after old, whose links are oldLinks: d, then
  // d more than each of old's first three, each at most 65535. (Past the
  // window's reach, old's own links may be stale, but every sum is then past
  // it too.)
  static std::uint64_t Link(std::uint32_t d, std::uint64_t oldLinks) {
    const auto d16 = static_cast<short>(d < 65535 ? d : 65535);
    const std::uint64_t moved = oldLinks << 16;
    const __m128i sums =
        _mm_adds_epu16(_mm_cvtsi64_si128(static_cast<long long>(moved)), _mm_set1_epi16(d16));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums));
  }

  // Writes the buffered symbols, which cover the input up to strstart, in
  // blocks; the stream's last with last.
  void FlushBlock(bool last);
  // Empties the buffer of symbols and their counts. zlib ends a block only
  // when its buffer is full; so does the encoder with zlib's hash, whose
  // stream is then zlib's.
  void StartBlock() {
    freq.Reset();
    symbolCount = 0;
    boundaryCount = 0;
    AddBoundary();
    checkAt = zlibHash ? kBlockSymbols : kBoundarySymbols;
  }
  // Called when symbolCount reaches checkAt, with the symbols covering the
  // input up to strstart: marks a place where a block may end, writes
  // blocks when the buffer is full, and sets the next checkAt.
  void Checkpoint();
  // The buffered symbols in the blocks that cost the fewest bits; all of
  // them with last, else all but the last block, which stays in the
  // buffer, as the symbols to come may belong to it.
  void WriteBlocks(bool last);
  void AddBoundary() { buffers->boundaries[boundaryCount++] = {freq, symbolCount, strstart}; }

  std::unique_ptr<Buffers> buffers;
  BitWriter bits;
  Frequencies freq;
  std::uint32_t symbolCount = 0;
  std::uint32_t checkAt = 0;
  std::uint32_t boundaryCount = 0;

  std::uint32_t base = kOrigin;  // the position of window[0]
  std::uint32_t nil = kOrigin;   // never a match (zlib's NIL)
  std::uint32_t strstart = kOrigin;
  std::uint32_t lookahead = 0;
  std::uint32_t matchLength = kMinMatch - 1;
  std::uint32_t matchStart = 0;
  bool matchAvailable = false;

  bool zlibHash;
  bool useAvx2;
  std::uint32_t rebaseAt;
  std::uint32_t adler = 1;
  bool finished = false;
};

// Matches the window's input while at least kMatchInput bytes of it are
// left, or all of it when finishing.
namespace sse2 {
template <bool kZlibHash>
void Process(State& s, bool finishing);
}
namespace avx2 {
template <bool kZlibHash>
void Process(State& s, bool finishing);
}

}  // namespace deflate::internal
