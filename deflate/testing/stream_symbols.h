#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Test-only: the symbols a zlib stream is made of, read with a decoder of
// our own, so that a test can check how the encoder parsed its input (which
// matches it chose, how far back), not only that zlib inflates it.
namespace deflate::testing {

// A literal has length 0 and its byte in literal; a match its length (3 to
// 258) and distance (1 to 32768). Stored blocks' bytes count as literals.
struct StreamSymbol {
  std::uint32_t length = 0;
  std::uint32_t distance = 0;
  std::uint8_t literal = 0;
};

// The symbols of a whole zlib stream in order, or nothing where the stream
// is not a valid one (a bad header, code or distance, or an early end).
std::optional<std::vector<StreamSymbol>> StreamSymbols(std::span<const std::uint8_t> stream);

}  // namespace deflate::testing
