#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "deflate/bit_writer.h"
#include "deflate/blocks.h"
#include "deflate/deflate.h"
#include "deflate/match_costs.h"
#include "deflate/match_finder.h"
#include "deflate/trees.h"

// What a stream keeps between its writes, shared by the parse (compiled once
// for each instruction set, see matcher.cpp) and the rest of the encoder.
namespace deflate::internal {

// zlib's block: its symbol buffer at memory level 8 less one. Ours buffer
// twice as many: a photo's blocks then hold more symbols and fewer headers.
constexpr std::uint32_t kZlibBlockSymbols = 16384 - 1;
constexpr std::uint32_t kBlockSymbols = 32768 - 1;
constexpr std::uint32_t kOutBytes = 16384;

struct Buffers {
  std::uint8_t window[kWindowBytes + kWindowPad];
  MatchTables tables;
  Symbol symbols[kBlockSymbols + 1];
  // Where the buffered symbols' blocks may end (see State::Checkpoint).
  Boundary boundaries[kMaxBoundaries];
  std::uint8_t out[kOutBytes];
};
// The size that deflate.h gives.
static_assert(sizeof(Buffers) == 879344);
static_assert((kWindowBytes + kWindowPad) % 64 == 0);
// The boundaries: the buffer's first, where the buffer before ended, one
// every kBoundarySymbols after that while there is room, and the buffer's
// end or the stream's.
static_assert((kBlockSymbols - 1) / kBoundarySymbols + 3 <= kMaxBoundaries);

// Where the parse stands when it stops for more input: the position it is
// at, the input after it, and the match it holds for the lazy rule.
struct Progress {
  std::uint32_t strstart = kOrigin;
  std::uint32_t lookahead = 0;
  // The match found at strstart - 1, which waits for the search at strstart
  // (below kMinMatch for none).
  std::uint32_t matchLength = kMinMatch - 1;
  std::uint32_t matchStart = 0;
  // Whether strstart - 1 is not yet written: as a literal or as that match.
  bool matchAvailable = false;
};

struct State;
// A parse: matches the window's input while at least kMatchInput bytes of it
// are left, or all of it when finishing.
using ParseFunction = void (*)(State& s, bool finishing);
// Moves every head kWSize back with the window's base (see MatchFinder).
using SlideFunction = void (*)(MatchTables& t);

// The encoder's own options, which the program leaves at their defaults
// (the tests' are in deflate/testing/test_seam.h).
struct Options {
  // The parse; none for the program's, on the machine's instruction set.
  ParseFunction parse = nullptr;
  // SSE2 code only, also where the processor has AVX2.
  bool sse2Only = false;
  // Positions are absolute, and made smaller all at once when a move of the
  // window takes them past this point: near 2 GiB for the program, much
  // sooner for a test that the stream stays the same across many rebases.
  std::uint32_t rebaseAt = std::uint32_t{1} << 31;
};

struct State {
  State(Consumer& consumer, const Options& options, bool avx2);

  // Writes the buffered symbols, which cover the input up to
  // progress.strstart, in blocks; the stream's last with last.
  void FlushBlock(bool last);
  // Empties the buffer of symbols and their counts.
  void StartBlock() {
    freq.Reset();
    symbolCount = 0;
    boundaryCount = 0;
    AddBoundary();
    checkAt = kBoundarySymbols;
  }
  // Called when symbolCount reaches checkAt, with the symbols covering the
  // input up to progress.strstart: estimates the costs, chooses whether the
  // long chains and 3-byte strings are kept, marks a place where a block may
  // end (not at the stream's first estimate), writes blocks when the buffer
  // is full, and sets the next checkAt.
  void Checkpoint();
  // The buffered symbols in the blocks that cost the fewest bits; all of
  // them with last, else all but the last block, which stays in the
  // buffer, as the symbols to come may belong to it.
  void WriteBlocks(bool last);
  // Whether the parse asks for 3-byte strings after this checkpoint, from
  // the latest symbols, recent, and whether the long chains were kept
  // before it (see match_finder.h).
  void ChooseThreeBytes(const Frequencies& recent, bool wereLong);
  void AddBoundary() {
    buffers->boundaries[boundaryCount++] = {freq, symbolCount, progress.strstart};
  }

  std::unique_ptr<Buffers> buffers;
  BitWriter bits;
  // The window's first byte: a position never matched.
  std::uint32_t base = kOrigin;
  Progress progress;

  // The buffered symbols: their counts, how many, how many boundaries, and
  // where the next checkpoint is.
  Frequencies freq;
  std::uint32_t symbolCount = 0;
  std::uint32_t boundaryCount = 0;
  std::uint32_t checkAt = 0;

  // What the latest symbols tell the parse, at each checkpoint: what a
  // literal and a short match cost, and whether the long chains and 3-byte
  // strings are kept.
  MatchCosts costs;
  bool longChains = true;
  // Where they were last left out: the first position not in them.
  std::uint32_t passedFrom = 0;
  bool threeBytes = true;
  // The checkpoints before that choice is made again (see ChooseThreeBytes).
  std::uint32_t threeBytesKeptFor = kSearch.estimateBoundaries - 1;

  const ParseFunction parse;
  const SlideFunction slideHeads;
  const std::uint32_t rebaseAt;
  std::uint32_t adler = 1;
  bool finished = false;
};

// The program's parse, and the heads' move, for each instruction set.
namespace sse2 {
template <bool kZlibHash>
void Process(State& s, bool finishing);
void SlideHeads(MatchTables& t);
}  // namespace sse2
namespace avx2 {
template <bool kZlibHash>
void Process(State& s, bool finishing);
void SlideHeads(MatchTables& t);
}  // namespace avx2

}  // namespace deflate::internal
