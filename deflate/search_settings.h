#pragma once

#include <cstdint>

// What the search does, in one table: zlib's level-6 settings, which set how
// hard it looks, and the match finder's own constants, which set where it
// looks and when. The tables' sizes and layout are in match_finder.h; no other
// file sets a limit on the search.
namespace deflate::internal {

struct SearchSettings {
  // zlib's level 6.
  std::uint32_t goodLength;  // after a match this long, a search looks at a quarter as many
  std::uint32_t maxLazy;     // after a match this long, the next position is not searched
  std::uint32_t niceLength;  // a search ends at a match this long
  std::uint32_t maxChain;    // the candidates a search looks at, at most
  std::uint32_t tooFar;      // zlib's parse drops a 3-byte match farther back than this
  // Ours.
  std::uint32_t longBytes;           // the strings of the long chains
  std::uint32_t shortBytes;          // the strings of the short chains
  std::uint32_t longMatchShare;      // the long chains are kept where one in this many symbols is a
                                     // match of longBytes or more (see match_finder.h)
  std::uint32_t threeByteShare;      // 3-byte strings are asked for where one in this many symbols
                                     // is a 3-byte match (see match_finder.h)
  std::uint32_t threeByteRest;       // the checkpoints without them before they are asked for again
  std::uint32_t firstEstimate;       // the stream's first costs come after this many symbols
  std::uint32_t estimateBoundaries;  // costs come from the symbols of this many boundaries back
};

inline constexpr SearchSettings kSearch = {
    .goodLength = 8,
    .maxLazy = 16,
    .niceLength = 128,
    .maxChain = 128,
    .tooFar = 4096,
    .longBytes = 7,
    .shortBytes = 4,
    .longMatchShare = 64,
    .threeByteShare = 2048,
    .threeByteRest = 28,
    .firstEstimate = 256,
    .estimateBoundaries = 4,
};

// The short walk finds matches up to one byte shorter than a long chain's
// string: longer ones start with such a string.
inline constexpr std::uint32_t kShortNice = kSearch.longBytes - 1;

}  // namespace deflate::internal
