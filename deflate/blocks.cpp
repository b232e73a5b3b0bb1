#include "deflate/blocks.h"

#include <array>
#include <bit>
#include <cassert>
#include <utility>

#include "deflate/fast_log2.h"

namespace deflate::internal {
namespace {

// x log2 x, from a table for the small counts that most are.
class XLog2X {
 public:
  XLog2X() {
    small_[0] = 0;
    for (std::uint32_t x = 1; x < kSmall; ++x) small_[x] = Compute(x);
  }
  float operator()(std::uint32_t x) const { return x < kSmall ? small_[x] : Compute(x); }

 private:
  static constexpr std::uint32_t kSmall = 4096;
  static float Compute(std::uint32_t x) {
    return static_cast<float>(x) * FastLog2(static_cast<float>(x));
  }
  std::array<float, kSmall> small_;
};

// The symbols of one alphabet that occur anywhere between the first
// boundary and the last: only those can have counts in a block.
struct Used {
  std::array<std::uint16_t, kLCodes> symbols;
  int count = 0;

  Used(const std::uint32_t* first, const std::uint32_t* last, int n) {
    for (int s = 0; s < n; ++s) {
      if (s != kEndBlock && last[s] != first[s]) symbols[count++] = static_cast<std::uint16_t>(s);
    }
  }
};

// The entropy bits of the counts between two boundaries, in one alphabet;
// adds the number of symbols that occur to used.
float Entropy(const XLog2X& xLog2X, const std::uint32_t* from, const std::uint32_t* to,
              const Used& alphabet, int& used) {
  std::uint32_t total = 0;
  float sum = 0;
  // Without a branch for the counts of 0, which come and go unpredictably:
  // their term is 0, which leaves the sum as it is.
  for (int k = 0; k < alphabet.count; ++k) {
    const std::uint16_t s = alphabet.symbols[k];
    const std::uint32_t c = to[s] - from[s];
    total += c;
    sum += xLog2X(c);
    used += static_cast<int>(c != 0);
  }
  return xLog2X(total) - sum;
}

}  // namespace

std::uint32_t DivideIntoBlocks(std::span<const Boundary> boundaries,
                               std::uint32_t (&ends)[kMaxBoundaries]) {
  assert(boundaries.size() >= 2 && boundaries.size() <= kMaxBoundaries);
  const auto n = static_cast<std::uint32_t>(boundaries.size() - 1);
  const Frequencies& first = boundaries.front().freq;
  const Frequencies& last = boundaries.back().freq;
  const Used lit(first.lit.data(), last.lit.data(), kLCodes);
  const Used dist(first.dist.data(), last.dist.data(), kDCodes);
  // The cost of a block: its symbols' entropy, and a dynamic header (its
  // counts and code-length code, and about four bits for the code length
  // of each symbol that occurs).
  static const XLog2X xLog2X;
  const auto cost = [&](const Frequencies& from, const Frequencies& to) {
    int used = 0;
    const float bits = Entropy(xLog2X, from.lit.data(), to.lit.data(), lit, used) +
                       Entropy(xLog2X, from.dist.data(), to.dist.data(), dist, used);
    return bits + 5 + 5 + 4 + 19 * 3 + 4.0f * static_cast<float>(used);
  };
  // The cheapest division up to each boundary, and where its last block
  // begins. A last block begins at one of the two boundaries before, 4, 8,
  // 16 or 32 before, at the first, or where one of the cheapest divisions
  // before began its last block: where the statistics changed. (Trying
  // every boundary costs the whole encode 3 % more time, for divisions of
  // about the same size.)
  std::array<float, kMaxBoundaries> best;
  std::array<std::uint32_t, kMaxBoundaries> start;
  static_assert(kMaxBoundaries <= 64);
  std::uint64_t starts = 1;  // one bit a boundary
  best[0] = 0;
  for (std::uint32_t j = 1; j <= n; ++j) {
    best[j] = best[0] + cost(boundaries[0].freq, boundaries[j].freq);
    start[j] = 0;
    std::uint64_t fixedBacks = j >= 2 ? std::uint64_t{3} << (j - 2) : 0;
    for (std::uint32_t back = 4; back < j; back *= 2) fixedBacks |= std::uint64_t{1} << (j - back);
    // (The first is tried above.)
    std::uint64_t tries = (starts | fixedBacks) & ((std::uint64_t{1} << j) - 2);
    for (; tries != 0; tries &= tries - 1) {
      const auto i = static_cast<std::uint32_t>(std::countr_zero(tries));
      const float bits = best[i] + cost(boundaries[i].freq, boundaries[j].freq);
      if (bits < best[j]) {
        best[j] = bits;
        start[j] = i;
      }
    }
    starts |= std::uint64_t{1} << start[j];
  }
  std::uint32_t count = 0;
  for (std::uint32_t j = n; j != 0; j = start[j]) ends[count++] = j;
  for (std::uint32_t a = 0, b = count - 1; a < b; ++a, --b) std::swap(ends[a], ends[b]);
  return count;
}

}  // namespace deflate::internal
