/*
 * Decodes a zlib stream into its literals and matches without rebuilding the bytes, so that the
 * tests can see how the encoder parsed its input. After the two header bytes one BitReader runs
 * through the blocks, and its position is the state that the steps share. A coded block first gets
 * its two Codes, fixed or read from the stream, and then gives symbols until its end symbol; a
 * stored block's bytes become literals. Malformed or short input ends the decoding with no result.
 */
#include "deflate/testing/stream_symbols.h"

#include <array>
#include <cstddef>

namespace deflate::testing {
namespace {

// Reads bits from the least significant end of each byte, as the format
// packs them; past the end every read fails.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // With n of 0 this succeeds and gives 0, which the symbols without extra bits rely on. A failed
  // read has already consumed the bits that were left, so callers give up.
  bool Bits(std::uint32_t n, std::uint32_t& value) {
    value = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      if (bit_ >= bytes_.size() * 8) return false;
      value |= static_cast<std::uint32_t>(bytes_[bit_ / 8] >> (bit_ % 8) & 1) << i;
      ++bit_;
    }
    return true;
  }
  void AlignToByte() { bit_ = (bit_ + 7) / 8 * 8; }
  std::size_t BytePosition() const { return bit_ / 8; }
  // Does no bounds check: the caller must have checked that n bytes are left.
  void SkipBytes(std::size_t n) { bit_ += n * 8; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t bit_ = 0;
};

// A canonical Huffman code from its code lengths, decoded a bit at a time.
class Code {
 public:
  // Sorts the symbols by code length, then by value, which is the order of canonical codes.
  // Lengths {2, 1, 3, 3} give symbols_ {1, 0, 2, 3}. Lengths must be below 16, the size of
  // counts_.
  void Build(std::span<const std::uint8_t> lengths) {
    counts_.fill(0);
    for (const std::uint8_t length : lengths) ++counts_[length];
    // Unused symbols have no code; counted, they would shift the offsets of all the others.
    counts_[0] = 0;
    std::array<std::uint32_t, 16> offsets{};
    for (std::size_t len = 1; len < 16; ++len) offsets[len] = offsets[len - 1] + counts_[len - 1];
    symbols_.assign(lengths.size(), 0);
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
      if (lengths[symbol] != 0)
        symbols_[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
    }
  }
  // At each length, first is the lowest code and index the place of its symbol. With lengths {2,
  // 1, 3, 3}, the bits 110 pass lengths 1 and 2, then meet first 6 and index 2 at length 3: symbol
  // 2.
  bool Decode(BitReader& in, std::uint32_t& symbol) const {
    std::uint32_t code = 0, first = 0, index = 0;
    for (std::size_t len = 1; len < 16; ++len) {
      std::uint32_t bit = 0;
      if (!in.Bits(1, bit)) return false;
      code |= bit;
      const std::uint32_t count = counts_[len];
      if (code < first + count) {
        symbol = symbols_[index + code - first];
        return true;
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    // No code matches within 15 bits, as happens with an incomplete or empty code.
    return false;
  }

 private:
  std::array<std::uint32_t, 16> counts_{};
  std::vector<std::uint16_t> symbols_;
};

// Indexed by symbol - 257: symbol 266 has base 13 and one extra bit, so lengths 13 and 14.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                           15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance 5011 is symbol 24: base 4097 plus 914 in 11 extra bits.
constexpr std::uint16_t kDistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

bool ReadDynamicCodes(BitReader& in, Code& literals, Code& distances) {
  std::uint32_t hlit = 0, hdist = 0, hclen = 0;
  if (!in.Bits(5, hlit) || !in.Bits(5, hdist) || !in.Bits(4, hclen)) return false;
  constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                       11, 4,  12, 3, 13, 2, 14, 1, 15};
  // Lengths left out at the end of kOrder stay zero, meaning unused.
  std::array<std::uint8_t, 19> codeLengths{};
  for (std::uint32_t i = 0; i < hclen + 4; ++i) {
    std::uint32_t len = 0;
    if (!in.Bits(3, len)) return false;
    codeLengths[kOrder[i]] = static_cast<std::uint8_t>(len);
  }
  Code lengthCode;
  lengthCode.Build(codeLengths);
  std::vector<std::uint8_t> lengths;
  // Both codes' lengths form one list, since a repeat may run from the first code into the second.
  const std::uint32_t total = hlit + 257 + hdist + 1;
  while (lengths.size() < total) {
    std::uint32_t symbol = 0, extra = 0;
    if (!lengthCode.Decode(in, symbol)) return false;
    if (symbol < 16) {
      lengths.push_back(static_cast<std::uint8_t>(symbol));
      continue;
    }
    std::uint8_t repeated = 0;
    std::uint32_t times = 0;
    if (symbol == 16) {
      // Repeats the previous length, so it cannot come first.
      if (lengths.empty() || !in.Bits(2, extra)) return false;
      repeated = lengths.back();
      times = 3 + extra;
    } else if (symbol == 17) {
      if (!in.Bits(3, extra)) return false;
      times = 3 + extra;
    } else {
      if (!in.Bits(7, extra)) return false;
      times = 11 + extra;
    }
    if (lengths.size() + times > total) return false;
    lengths.insert(lengths.end(), times, repeated);
  }
  literals.Build(std::span(lengths).first(hlit + 257));
  distances.Build(std::span(lengths).subspan(hlit + 257));
  return true;
}

void FixedCodes(Code& literals, Code& distances) {
  std::array<std::uint8_t, 288> lengths{};
  // Symbols 286 and 287 take up codes though they are invalid in a stream; without them the other
  // 8-bit and 9-bit codes would shift.
  for (std::size_t i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  literals.Build(lengths);
  std::array<std::uint8_t, 30> five{};
  five.fill(5);
  distances.Build(five);
}

}  // namespace

std::optional<std::vector<StreamSymbol>> StreamSymbols(std::span<const std::uint8_t> stream) {
  // The low four bits, 8, name deflate; six bytes are the header and the checksum alone.
  if (stream.size() < 6 || (stream[0] << 8 | stream[1]) % 31 != 0 || (stream[0] & 0x0F) != 8) {
    return std::nullopt;
  }
  BitReader in(stream.subspan(2));
  std::vector<StreamSymbol> symbols;
  std::size_t produced = 0;
  std::uint32_t last = 0;
  while (last == 0) {
    std::uint32_t type = 0;
    if (!in.Bits(1, last) || !in.Bits(2, type) || type == 3) return std::nullopt;
    if (type == 0) {
      in.AlignToByte();
      std::uint32_t len = 0, nlen = 0;
      if (!in.Bits(16, len) || !in.Bits(16, nlen) || (len ^ 0xFFFF) != nlen) return std::nullopt;
      // The reader starts after the header, hence the 2.
      const std::size_t at = 2 + in.BytePosition();
      if (at + len > stream.size()) return std::nullopt;
      for (std::size_t i = 0; i < len; ++i) symbols.push_back({.literal = stream[at + i]});
      in.SkipBytes(len);
      produced += len;
      continue;
    }
    Code literals, distances;
    if (type == 1) {
      FixedCodes(literals, distances);
    } else if (!ReadDynamicCodes(in, literals, distances)) {
      return std::nullopt;
    }
    for (;;) {
      std::uint32_t symbol = 0;
      if (!literals.Decode(in, symbol)) return std::nullopt;
      if (symbol < 256) {
        symbols.push_back({.literal = static_cast<std::uint8_t>(symbol)});
        ++produced;
        continue;
      }
      if (symbol == 256) break;
      if (symbol > 285) return std::nullopt;
      std::uint32_t extra = 0, distanceSymbol = 0, distanceExtra = 0;
      if (!in.Bits(kLengthExtra[symbol - 257], extra)) return std::nullopt;
      const std::uint32_t length = kLengthBase[symbol - 257] + extra;
      if (!distances.Decode(in, distanceSymbol) || distanceSymbol >= 30 ||
          !in.Bits(kDistanceExtra[distanceSymbol], distanceExtra)) {
        return std::nullopt;
      }
      const std::uint32_t distance = kDistanceBase[distanceSymbol] + distanceExtra;
      // A match cannot reach back before the first byte of output.
      if (distance > produced) return std::nullopt;
      symbols.push_back({.length = length, .distance = distance});
      produced += length;
    }
  }
  return symbols;
}

}  // namespace deflate::testing
