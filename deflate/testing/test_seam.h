#pragma once

#include <cstdint>

#include "deflate/deflate.h"

// The encoder's switches for the tests, outside the public interface: the
// program's encoder always has the defaults. The tests make an encoder with
// other settings through TestSeam; it is the library the program ships, with
// the tests' parity mode beside it (zlib_parity.cpp), not a second build of it.
namespace deflate::internal {

struct Settings {
  // The parity mode: zlib's own hash of three bytes and zlib's parse, instead
  // of our chains of 7-byte strings, tables of shorter ones and costs. The
  // output is then zlib's level 6 byte for byte (slower, and bigger on most
  // screens). Only the tests hold this mode.
  bool zlibHash = false;
  // SSE2 code only, also where the processor has AVX2. (The parity mode is
  // compiled for SSE2 alone: its streams are the same on either.)
  bool sse2Only = false;
  // Positions are absolute, and made smaller all at once when a move of the
  // window takes them past this point: near 2 GiB for the program, much
  // sooner for a test that the stream stays the same across many rebases.
  std::uint32_t rebaseAt = std::uint32_t{1} << 31;
};

class TestSeam {
 public:
  static Encoder NewEncoder(Consumer& out, const Settings& settings);
};

}  // namespace deflate::internal
