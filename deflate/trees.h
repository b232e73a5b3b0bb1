#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "deflate/bit_writer.h"

// One deflate block at a time: Huffman codes built from the block's symbol
// counts, the cheapest of stored, fixed and dynamic coding chosen, the block
// written. The tree construction follows zlib's trees.c (the same heap order,
// the same length limiting, the same run-length coding of the code lengths),
// so that a block costs what zlib's would.
namespace deflate::internal {

constexpr int kLiterals = 256;
constexpr int kEndBlock = 256;
constexpr int kLengthCodes = 29;
constexpr int kLCodes = kLiterals + 1 + kLengthCodes;  // 286
constexpr int kDCodes = 30;
constexpr int kBlCodes = 19;
constexpr int kHeapSize = 2 * kLCodes + 1;
constexpr int kMaxBits = 15;

// A symbol of the block: a literal (distance 0) or a match, as
// distance << 8 | (length - 3), or literal byte.
using Symbol = std::uint32_t;
constexpr Symbol Literal(std::uint8_t byte) { return byte; }
constexpr Symbol Match(std::uint32_t distance, std::uint32_t length) {
  return distance << 8 | (length - 3);
}

struct Tables {
  std::uint8_t lengthCode[256];  // length - 3 -> length code - 257
  std::uint8_t distCode[512];    // see DistCode
  std::uint16_t baseLength[kLengthCodes];
  std::uint16_t baseDist[kDCodes];
};
extern const Tables kTables;
inline constexpr std::uint8_t kExtraLbits[kLengthCodes] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr std::uint8_t kExtraDbits[kDCodes] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                      4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                      9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// distance - 1 -> distance code.
inline unsigned DistCode(std::uint32_t d) {
  return d < 256 ? kTables.distCode[d] : kTables.distCode[256 + (d >> 7)];
}

// The symbol counts of the block being gathered.
struct Frequencies {
  std::array<std::uint32_t, kLCodes> lit;
  std::array<std::uint32_t, kDCodes> dist;

  void Reset() {
    lit.fill(0);
    dist.fill(0);
    lit[kEndBlock] = 1;
  }
  void CountLiteral(std::uint8_t byte) { ++lit[byte]; }
  void CountMatch(std::uint32_t distance, std::uint32_t length) {
    ++lit[kTables.lengthCode[length - 3] + kLiterals + 1];
    ++dist[DistCode(distance - 1)];
  }
  // The counts of the symbols that came after earlier, which these include.
  void Subtract(const Frequencies& earlier) {
    for (int n = 0; n < kLCodes; ++n) lit[n] -= earlier.lit[n];
    for (int n = 0; n < kDCodes; ++n) dist[n] -= earlier.dist[n];
    lit[kEndBlock] = 1;
  }
};

// Writes one block of symbols. raw is the bytes the block stands for, or
// empty when they are no longer at hand (then no stored block); a block of
// more than 65535 bytes is never stored.
void WriteBlock(const Frequencies& freq, std::span<const Symbol> symbols,
                std::span<const std::uint8_t> raw, bool last, BitWriter& out);

}  // namespace deflate::internal
