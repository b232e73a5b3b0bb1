#include "deflate/deflate.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <span>

#include "base/cpu.h"
#include "deflate/state.h"

namespace deflate {
namespace internal {

namespace {

// The symbols from boundary from to boundary to as one block, with the
// input they cover while the window holds it.
void Write(State& s, const Boundary& from, const Boundary& to, bool last) {
  Frequencies freq = to.freq;
  freq.Subtract(from.freq);
  std::span<const std::uint8_t> raw;
  if (from.end >= s.base) raw = {s.buffers->window + (from.end - s.base), to.end - from.end};
  WriteBlock(freq, {s.buffers->symbols + from.symbols, to.symbols - from.symbols}, raw, last,
             s.bits);
}

// The literals and matches counted in freq.
std::uint64_t Symbols(const Frequencies& freq) {
  // (All of them, then the end of block's: a sum without a branch, a vector
  // at a time.)
  std::uint64_t symbols = 0;
  for (const std::uint32_t n : freq.lit) symbols += n;
  return symbols - freq.lit[kEndBlock];
}

// Whether at least one in kSearch.longMatchShare of the symbols counted in freq is
// a match of kSearch.longBytes or more.
bool LongMatchesAbound(const Frequencies& freq) {
  // (Lengths from kSearch.longBytes on have codes of their own, from this one.)
  constexpr int kFirstLong = kLiterals + 1 + (kSearch.longBytes - kMinMatch);
  static_assert(kSearch.longBytes - kMinMatch < 8);
  std::uint64_t longMatches = 0;
  for (int n = kFirstLong; n < kLCodes; ++n) longMatches += freq.lit[n];
  return longMatches * kSearch.longMatchShare >= Symbols(freq);
}

// Whether fewer than one in kSearch.threeByteShare of the symbols counted in
// freq is a 3-byte match.
bool ThreeByteMatchesRare(const Frequencies& freq) {
  // (Length 3 has the first length code, and no other length has it.)
  const std::uint64_t threes = freq.lit[kLiterals + 1];
  return threes * kSearch.threeByteShare < Symbols(freq);
}

}  // namespace

State::State(Consumer& consumer, const Options& options, bool avx2)
    : buffers(new Buffers),
      bits(buffers->out, kOutBytes, consumer),
      parse(options.parse != nullptr ? options.parse
            : avx2                   ? &avx2::Process<false>
                                     : &sse2::Process<false>),
      slideHeads(avx2 ? &avx2::SlideHeads : &sse2::SlideHeads),
      rebaseAt(options.rebaseAt) {
  // The tables start empty. A comparison may read a few bytes past the data
  // (its result never counts them), which on the window's first fill
  // nothing has written: those start as zeros too. The rest is written
  // before it is read, and the pages an encode does not reach are never
  // touched.
  buffers->tables.Clear();
  std::memset(buffers->window, 0, sizeof buffers->window);
  StartBlock();
  // The stream's first costs come early (see Checkpoint).
  checkAt = kSearch.firstEstimate;
}

void State::FlushBlock(bool last) {
  if (symbolCount != buffers->boundaries[boundaryCount - 1].symbols || boundaryCount == 1) {
    AddBoundary();
  }
  WriteBlocks(last);
}

void State::Checkpoint() {
  if (!costs.Estimated()) {
    // The stream's first estimate, early: not a place where a block ends.
    costs.Estimate(freq);
    checkAt = kBoundarySymbols;
    return;
  }
  AddBoundary();
  // By the latest symbols: a block may end anywhere in the buffer, and the
  // costs should be those of the block that the next symbols will join.
  // (The buffer's first boundary counts nothing: where fewer are buffered,
  // all of them.)
  const std::uint32_t since = boundaryCount > kSearch.estimateBoundaries
                                  ? boundaryCount - 1 - kSearch.estimateBoundaries
                                  : 0;
  Frequencies recent = freq;
  recent.Subtract(buffers->boundaries[since].freq);
  costs.Estimate(recent);
  const bool wereLong = longChains;
  longChains = LongMatchesAbound(recent);
  ChooseThreeBytes(recent, wereLong);
  if (symbolCount == kBlockSymbols) WriteBlocks(false);
  checkAt = std::min(symbolCount + kBoundarySymbols, kBlockSymbols);
}

void State::ChooseThreeBytes(const Frequencies& recent, bool wereLong) {
  if (!longChains) {
    threeBytes = false;
    return;
  }
  const bool askAgain =
      !wereLong || (!threeBytes && (threeBytesKeptFor == 0 || costs.ThreeBytesMayPay()));
  if (askAgain) {
    // Judged only when the latest symbols, whose counts the estimate takes,
    // were all parsed so.
    threeBytes = true;
    threeBytesKeptFor = kSearch.estimateBoundaries - 1;
  } else if (threeBytesKeptFor != 0) {
    --threeBytesKeptFor;
  } else if (ThreeByteMatchesRare(recent)) {
    // (They are on here: off, with no checkpoint left to keep them so, they
    // are asked for again above.)
    threeBytes = false;
    threeBytesKeptFor = kSearch.threeByteRest - 1;
  }
}

void State::WriteBlocks(bool last) {
  Boundary* const boundaries = buffers->boundaries;
  std::uint32_t ends[kMaxBoundaries];
  const std::uint32_t count = DivideIntoBlocks({boundaries, boundaryCount}, ends);
  const std::uint32_t written = last || count == 1 ? count : count - 1;
  std::uint32_t from = 0;
  for (std::uint32_t k = 0; k < written; ++k) {
    Write(*this, boundaries[from], boundaries[ends[k]], last && k + 1 == count);
    from = ends[k];
  }
  if (written == count) {
    StartBlock();
    return;
  }
  // The last block's symbols stay, as a block of their own so far: its
  // start and the buffer's end its only boundaries.
  const Boundary kept = boundaries[from];
  std::memmove(buffers->symbols, buffers->symbols + kept.symbols,
               (symbolCount - kept.symbols) * sizeof(Symbol));
  symbolCount -= kept.symbols;
  freq.Subtract(kept.freq);
  boundaries[0].freq.Reset();
  boundaries[0].symbols = 0;
  boundaries[0].end = kept.end;
  boundaryCount = 1;
  AddBoundary();
}

namespace {

// Moves the window's bytes from kWSize on to its front, and the heads with
// it. Positions stay as they are; only when they near 2^31 are they all made
// smaller at once.
void Slide(State& s) {
  // The parse stops with less than kMatchInput bytes of input left, so the
  // window still holds the farthest reach back from strstart, and its new
  // first byte, which is never a match, lies beyond it.
  static_assert(kWindowBytes - kWSize - (kMatchInput - 1) > kMaxDist);
  Progress& p = s.progress;
  assert(p.lookahead < kMatchInput && p.strstart - s.base + p.lookahead == kWindowBytes);
  // (The two overlap by a byte.)
  std::memmove(s.buffers->window, s.buffers->window + kWSize, kWindowBytes - kWSize);
  s.slideHeads(s.buffers->tables);
  s.base += kWSize;
  if (s.base < s.rebaseAt) return;
  // A whole number of windows, so that each position keeps its links' slot;
  // the heads count from the base and stay as they are.
  const std::uint32_t delta = s.base - kOrigin;
  for (std::uint32_t i = 0; i < s.boundaryCount; ++i) {
    std::uint32_t& covered = s.buffers->boundaries[i].end;
    covered = covered >= s.base ? covered - delta : 0;
  }
  s.passedFrom = s.passedFrom >= s.base ? s.passedFrom - delta : 0;
  s.base -= delta;
  p.strstart -= delta;
  p.matchStart -= delta;
}

}  // namespace
}  // namespace internal

Encoder::Encoder(Consumer& out) : Encoder(out, internal::Options{}) {}

Encoder::Encoder(Consumer& out, const internal::Options& options)
    : state_(
          std::make_unique<internal::State>(out, options, base::HasAvx2() && !options.sse2Only)) {
  state_->bits.Put(0x9C78, 16);  // 78 9C: deflate, 32 KiB window, default level
  state_->bits.Commit();
}

Encoder::~Encoder() = default;

base::Error Encoder::Write(std::span<const std::uint8_t> bytes) {
  internal::State& s = *state_;
  if (s.bits.Failed()) return s.bits.Failure();
  if (s.finished) return "deflate: write after the end of the stream";
  s.adler = Adler32(s.adler, bytes);
  internal::Progress& p = s.progress;
  while (!bytes.empty()) {
    std::uint32_t end = p.strstart - s.base + p.lookahead;
    if (end == internal::kWindowBytes) {
      internal::Slide(s);
      end = p.strstart - s.base + p.lookahead;
    }
    const std::size_t n = std::min<std::size_t>(bytes.size(), internal::kWindowBytes - end);
    std::memcpy(s.buffers->window + end, bytes.data(), n);
    p.lookahead += static_cast<std::uint32_t>(n);
    bytes = bytes.subspan(n);
    s.parse(s, false);
    if (s.bits.Failed()) return s.bits.Failure();
  }
  return {};
}

base::Error Encoder::Finish() {
  internal::State& s = *state_;
  if (s.bits.Failed()) return s.bits.Failure();
  if (s.finished) return "deflate: the stream is already finished";
  s.finished = true;
  // Matches are compared past the data's end: zeros there, as on the
  // window's first fill, rather than what a move of the window left.
  internal::Progress& p = s.progress;
  const std::uint32_t end = p.strstart - s.base + p.lookahead;
  std::memset(s.buffers->window + end, 0, internal::kWindowPad);
  s.parse(s, true);
  if (p.matchAvailable) {
    const std::uint8_t byte = s.buffers->window[p.strstart - 1 - s.base];
    s.buffers->symbols[s.symbolCount++] = internal::Literal(byte);
    s.freq.CountLiteral(byte);
    p.matchAvailable = false;
  }
  s.FlushBlock(true);
  s.bits.Put(std::byteswap(s.adler), 32);
  s.bits.Commit();
  s.bits.Drain();
  if (s.bits.Failed()) return s.bits.Failure();
  return {};
}

}  // namespace deflate
