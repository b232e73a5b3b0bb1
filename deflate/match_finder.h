#pragma once

#include <emmintrin.h>

#include <cassert>
#include <cstdint>
#include <cstring>

#include "deflate/deflate.h"
#include "deflate/search_settings.h"

// The match finder: the tables in which the positions of the input are
// entered, and the searches of them (match_finder.inc, compiled once for each
// instruction set). A search finds; it does not decide. The lazy parse
// (lazy_parse.inc) asks for the matches it wants, within the budget it sets,
// and decides which of them to write: by the lazy rule, and, for a match
// shorter than a long chain's string, by what it costs (match_costs.h).
// What the search does, its limits and its constants, is in one table
// (search_settings.h).
//
// How positions are kept. Positions are absolute, the stream's first byte at
// kOrigin, until they near 2^31 (then all are made smaller at once). The
// window's first byte is the position base, which moves on 32 KiB at a time;
// the heads hold positions less the base, in 16 bits, and move with it
// (SlideHeads), so that a table costs half the cache. Every position the
// parse passes, searched or covered by a match, goes into three tables, but
// for the inner positions of a run of one byte (of which the short tables
// get the first and the last); the first table is left out where long
// matches are rare, and the last where 3-byte matches are, as below:
// - chains of 7-byte strings: the latest position of each hash (head) and,
//   for each position modulo 32 KiB, the distances back to the previous
//   kLanes positions of its hash, kLaneBits bits each (links), so that a
//   walk gathers kLanes candidates with one load each, side by side;
// - chains of 4-byte strings: the latest two positions of each hash (head4)
//   and, for each position, the distances back to the two before it
//   (links4), so that a walk follows two positions at a time, and entering
//   a position reads nothing but its head;
// - the latest position of each 3-byte hash (head3).
// A distance that does not fit saturates, and so lies past the window's
// reach, where a walk stops. A stale link (of a position 32 KiB earlier) is
// always farther back than the reach too.
//
// How candidates are counted. The parse gives a search its budget: maxChain
// candidates, a quarter of them after a match of goodLength or more. The
// walk of the 7-byte chain spends it, kLanes candidates at a time, and the
// walk of the 4-byte chain spends what is left, two at a time. Every
// candidate looked at is charged, whether its bytes are compared or not. A
// walk stops earlier at the nice length, at the window's reach or at a
// chain's end.
//
// Where short matches come from. The 7-byte chains find the matches of 7
// bytes and more, which save the most, without spending the budget on
// candidates that match only a few bytes. Where neither they nor the
// previous position give 6 or more, the parse asks the 4-byte chain for the
// longest match of 4 to 6 bytes; and where nothing of 3 is known, it asks
// for the latest 3-byte string. It writes such a short match only where it
// costs fewer bits than its literals: on a photo a literal costs little, on
// text a lot. So the 4-byte walk goes back only as far as such a match may
// pay: no farther than the farthest distance whose code costs fewer bits
// than the most that a match of 4 to 6 bytes there saves (see MatchCosts).
// On a desktop's wallpaper most of its candidates lay beyond that.
//
// Where the long chains are left out. On a texture or on noise they find
// almost nothing, for an insert and a walk at every position. Where fewer
// than one in longMatchShare of the latest symbols is a match of 7 bytes or
// more, positions go into the short tables only, and the search walks the
// 4-byte chain alone, with the whole budget and up to the nice length; the
// parse then asks for no 3-byte string (see ChooseMatch). Where
// long matches abound again, the long chains come back, and the positions
// passed meanwhile within the reach go into them first, so that the chains
// are what they would have been had they never been left out.
//
// Where 3-byte strings are left out. Without the long chains the parse asks
// for none, as above. With them, on a photo or a game a 3-byte match seldom
// pays, and the test at every position costs several per cent of the time:
// where fewer than one in threeByteShare of the latest symbols is one, the
// parse asks for none for threeByteRest checkpoints, or until three
// literals of the latest symbols' average cost cost more than a 3-byte match
// at the cheapest distance would (see MatchCosts); then it asks again, and
// judges them only on symbols all parsed so. While it asks for none,
// positions go into no 3-byte table. The table is not brought up to date
// when they come back: a 3-byte string not entered meanwhile is found at an
// older position or not at all, which costs a few bytes but never a wrong
// match, as a candidate's bytes are always compared.
//
// Why a skipped candidate cannot be longer. A candidate is compared only
// where it holds the bytes of a match one longer than the best so far (the
// last eight of them, all of them while it is shorter): one that lacks any
// of them gives no longer match. Beside the long chains, the 4-byte walk
// stops at 6 bytes: a match of 7 or more starts with a 7-byte string, whose
// chain was walked to its end unless the budget ran out, and then nothing is
// left for this walk.
//
// zlib's hash (the tests' parity mode, which the program does not hold)
// takes the 7-byte chains' place with chains of zlib's 3-byte hash, and uses
// nothing else: with zlib's parse, the stream is then zlib's byte for byte.
namespace deflate::internal {

// The format's limits, and zlib's.
constexpr std::uint32_t kWSize = 32768;
constexpr std::uint32_t kMinMatch = 3;
constexpr std::uint32_t kMaxMatch = 258;
constexpr std::uint32_t kMinLookahead = kMaxMatch + kMinMatch + 1;
// zlib never reaches back farther than this, though the format allows 32768.
constexpr std::uint32_t kMaxDist = kWSize - kMinLookahead;

// The long chains' links: kLanes distances of kLaneBits bits a position.
constexpr std::uint32_t kLanes = 4;
constexpr std::uint32_t kLaneBits = 16;
constexpr std::uint32_t kLaneMax = (1u << kLaneBits) - 1;
// The heads' bits. Chains of 7-byte strings share a head less often than
// chains of shorter ones do, and more bits cost more in the cache than they
// save.
constexpr int kHashBits = 15;
constexpr int kZlibHashBits = 15;
constexpr int kShortHashBits = 15;
constexpr int kHash3Bits = 14;
// Positions start here, so that a saturated distance back from any of them
// never wraps below 0.
constexpr std::uint32_t kOrigin = 1 << 16;

// Readable bytes past the window's end: matches are compared past the data.
// (The window and its pad fill whole cache lines.)
constexpr std::uint32_t kWindowPad = 511;
// The input ahead that the parse wants before it goes on, unless finishing:
// a match, and the hashes of the positions a match after the previous
// position covers, all read from the input, so that the stream is the same
// however its writes are split.
constexpr std::uint32_t kMatchInput = kMaxMatch + kSearch.longBytes - 2 > kMinLookahead
                                          ? kMaxMatch + kSearch.longBytes - 2
                                          : kMinLookahead;

// The window holds the last 32 KiB and the input not yet matched; when it is
// full, all of it from its 32 KiB-th byte on moves to its front, once every
// 32 KiB of input. It holds a byte more than 64 KiB. The parse stops for more
// input with fewer than kMatchInput bytes ahead, one more than zlib's
// kMinLookahead; in a window of 64 KiB it would stop where zlib still
// searches, with zlib's farthest match, kMaxDist back, at the byte that the
// move makes the window's first, which is never a match.
constexpr std::uint32_t kWindowBytes = 2 * kWSize + 1;

// A head: a position less the window's base, which fits in 16 bits for every
// position entered (as below); 0, the base itself, is none.
using Head = std::uint16_t;
// The farthest position entered before the window moves: the last one
// searched, and the last one a match from the position before covers.
static_assert(kWindowBytes - kMatchInput + kMaxMatch - 2 <= 0xFFFF);

struct MatchTables {
  Head head[1 << kHashBits];
  std::uint64_t links[kWSize];
  // Two heads a hash: the latest position (low half) and the one before it.
  std::uint32_t head4[1 << kShortHashBits];
  // Two distances a position: back to the previous two of its hash.
  std::uint32_t links4[kWSize];
  Head head3[1 << kHash3Bits];

  // Empty: no position in any table. The links are written before they are
  // read, but for those of the base's slot, which an insert reads where its
  // head is none: what it makes of them lies before the base, past every
  // reach.
  void Clear() {
    std::memset(head, 0, sizeof head);
    std::memset(head4, 0, sizeof head4);
    std::memset(head3, 0, sizeof head3);
    links[0] = 0;
  }
};

inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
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

// The long chains' hash of the bytes at p. Ours: of the seven bytes; a chain
// then holds few positions that cannot match. zlib's: its rolling hash of
// three bytes at 15 bits.
template <bool kZlibHash>
inline std::uint32_t Hash(const std::uint8_t* p) {
  if constexpr (kZlibHash) {
    const std::uint32_t v = Load32(p);
    return ((v << 10) ^ ((v >> 8 & 0xFF) << 5) ^ (v >> 16 & 0xFF)) & ((1u << kZlibHashBits) - 1);
  } else {
    return HashFirst<kSearch.longBytes, kHashBits>(p);
  }
}

// The hashes of the three and four bytes at p, from one product.
struct ShortHashes {
  std::uint32_t of3, of4;
};
inline ShortHashes HashShort(const std::uint8_t* p) {
  const std::uint32_t product = Load32(p) * 0x9E3779B1u;
  return {(product << 8) >> (32 - kHash3Bits), product >> (32 - kShortHashBits)};
}

// The links of a position d after old, whose links are oldLinks: d, then d
// more than each of old's first kLanes - 1, each at most kLaneMax. (Past the
// window's reach, old's own links may be stale, but every sum is then past
// it too.)
inline std::uint64_t Link(std::uint32_t d, std::uint64_t oldLinks) {
  static_assert(kLanes * kLaneBits == 64 && kLaneBits == 16);
  // (A head is never more than the window's 64 KiB back.)
  assert(d <= kLaneMax);
  const auto d16 = static_cast<short>(d);
  const std::uint64_t moved = oldLinks << kLaneBits;
  const __m128i sums =
      _mm_adds_epu16(_mm_cvtsi64_si128(static_cast<long long>(moved)), _mm_set1_epi16(d16));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums));
}

// The head of the position pos in a window whose first byte is base.
inline Head HeadOf(std::uint32_t pos, std::uint32_t base) {
  assert(pos - base <= 0xFFFF);
  return static_cast<Head>(pos - base);
}

// Enters pos, whose hash is h, into its long chain; returns the chain's
// previous head, base for none. (Free of any state's members, which the
// stores could alias.)
inline std::uint32_t Insert(Head* head, std::uint64_t* links, std::uint32_t base, std::uint32_t pos,
                            std::uint32_t h) {
  const std::uint32_t old = base + head[h];
  // (The stream's first position is the base, whose head is none.)
  assert(old < pos || pos == base);
  links[pos & (kWSize - 1)] = Link(pos - old, links[old & (kWSize - 1)]);
  head[h] = HeadOf(pos, base);
  return old;
}

// The short chain's first two positions before the one entered.
struct ShortHeads {
  std::uint32_t latest, before;
};

// Enters pos, whose 4-byte hash is h, into its short chain; returns the
// chain's previous two heads, base for none.
inline ShortHeads InsertShort(std::uint32_t* head4, std::uint32_t* links4, std::uint32_t base,
                              std::uint32_t pos, std::uint32_t h) {
  const std::uint32_t pair = head4[h];
  const std::uint32_t at = HeadOf(pos, base);
  assert(((pair & 0xFFFF) < at || at == 0) && pair >> 16 <= (pair & 0xFFFF));
  // Both heads lie before pos in the window: its distances to them, side
  // by side, without a borrow from one into the other.
  links4[pos & (kWSize - 1)] = at * 0x10001u - pair;
  head4[h] = at | pair << 16;
  return {base + (pair & 0xFFFF), base + (pair >> 16)};
}

}  // namespace deflate::internal
