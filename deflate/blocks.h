#pragma once

#include <cstdint>
#include <span>

#include "deflate/trees.h"

// Where blocks end: the buffered symbols are divided into the blocks that
// cost the fewest bits, by an estimate from their counts alone.
namespace deflate::internal {

// A block may end every kBoundarySymbols symbols, and where the buffer ends:
// where it is full, or at the stream's end (never both, as a full buffer is
// written before more input comes). Besides these, the buffer holds the
// boundary where its blocks begin and, when the symbols of the last block
// before were kept (see State::WriteBlocks), one other: where the buffer
// before ended. Hence kMaxBoundaries: the regular ones, and three.
constexpr std::uint32_t kBoundarySymbols = 1024;
constexpr std::uint32_t kMaxBoundaries = 34;

// A place where a block may end: the counts of the buffer's symbols before
// it, how many those are, and the end of the input they cover.
struct Boundary {
  Frequencies freq;
  std::uint32_t symbols;
  std::uint32_t end;
};

// The cheapest division of the symbols between the first boundary and the
// last into blocks that end at boundaries. Writes the indices of the
// boundaries where its blocks end to ends, in order (the last one's last);
// returns how many.
std::uint32_t DivideIntoBlocks(std::span<const Boundary> boundaries,
                               std::uint32_t (&ends)[kMaxBoundaries]);

}  // namespace deflate::internal
