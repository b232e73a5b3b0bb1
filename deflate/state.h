#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "deflate/bit_writer.h"
#include "deflate/blocks.h"
#include "deflate/deflate.h"
#include "deflate/match_costs.h"
#include "deflate/match_finder.h"
#include "deflate/test_seam.h"
#include "deflate/trees.h"

// The encoder's state, shared by the lazy parse (compiled once for each
// instruction set, see matcher.cpp) and the rest of the encoder.
namespace deflate::internal {

// zlib's block: its symbol buffer at memory level 8 less one. Ours buffer
// twice as many: a photo's blocks then hold more symbols and fewer headers.
constexpr std::uint32_t kZlibBlockSymbols = 16384 - 1;
constexpr std::uint32_t kBlockSymbols = 32768 - 1;
constexpr std::uint32_t kOutBytes = 16384;
// The costs are estimated from the counts of the symbols since this many
// boundaries before (or all the buffered ones, where fewer are).
constexpr std::uint32_t kEstimateBoundaries = 4;
// The stream's first costs are estimated after this many symbols, before
// the first place where a block may end: until then no short match counts.
constexpr std::uint32_t kFirstEstimateSymbols = 256;
// The long chains are kept where at least one in this many of the latest
// symbols (those the costs are estimated from) is a match of kChainBytes or
// more; elsewhere they cost more than they find (see match_finder.h).
constexpr std::uint32_t kLongMatchShare = 64;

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
// The boundaries: the buffer's first, where the buffer before ended, one
// every kBoundarySymbols after that while there is room, and the buffer's
// end or the stream's.
static_assert((kBlockSymbols - 1) / kBoundarySymbols + 3 <= kMaxBoundaries);

struct State {
  State(Consumer& consumer, const Settings& settings, bool avx2)
      : buffers(new Buffers),
        bits(buffers->out, kOutBytes, consumer),
        zlibHash(settings.zlibHash),
        useAvx2(avx2),
        rebaseAt(settings.rebaseAt) {
    // The tables start empty. A comparison may read a few bytes past the
    // data (its result never counts them), which on the window's first fill
    // nothing has written: those start as zeros too. The rest is written
    // before it is read, and the pages an encode does not reach are never
    // touched.
    buffers->tables.Clear();
    std::memset(buffers->window, 0, sizeof buffers->window);
    StartBlock();
    // The stream's first costs come early (see Checkpoint).
    if (!zlibHash) checkAt = kFirstEstimateSymbols;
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
    checkAt = zlibHash ? kZlibBlockSymbols : kBoundarySymbols;
  }
  // Called when symbolCount reaches checkAt, with the symbols covering the
  // input up to strstart: estimates the costs, marks a place where a block
  // may end (not at the stream's first estimate), writes blocks when the
  // buffer is full, and sets the next checkAt.
  void Checkpoint();
  // The buffered symbols in the blocks that cost the fewest bits; all of
  // them with last, else all but the last block, which stays in the
  // buffer, as the symbols to come may belong to it.
  void WriteBlocks(bool last);
  void AddBoundary() { buffers->boundaries[boundaryCount++] = {freq, symbolCount, strstart}; }

  std::unique_ptr<Buffers> buffers;
  BitWriter bits;
  Frequencies freq;
  // Estimated at each place where a block may end, for the match finder.
  MatchCosts costs;
  // Whether the match finder keeps the long chains, chosen there too.
  bool longChains = true;
  // Where they were last left out: the first position not in them.
  std::uint32_t passedFrom = 0;
  std::uint32_t symbolCount = 0;
  std::uint32_t checkAt = 0;
  std::uint32_t boundaryCount = 0;

  std::uint32_t base = kOrigin;  // the position of window[0], never a match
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
void SlideHeads(MatchTables& t);
}  // namespace sse2
namespace avx2 {
template <bool kZlibHash>
void Process(State& s, bool finishing);
void SlideHeads(MatchTables& t);
}  // namespace avx2

}  // namespace deflate::internal
