#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "base/error.h"

// A zlib-format deflate encoder at fixed settings: header 78 9C, a 32 KiB
// window, lazy matching with good length 8, lazy match 16, nice length 128 and
// chain length 128 (zlib's level 6), and the Adler-32 trailer. For x86-64,
// built with GCC or clang: SSE2 everywhere, AVX2 where the processor has it.
//
// The search keeps zlib's budget of candidates and its lazy parse, but finds
// its matches on chains of 7-byte strings, and the shorter ones on chains of
// 4-byte strings and a table of 3-byte ones (deflate/match_finder.h), or on
// the 4-byte chains alone where the latest symbols hold few long matches; a
// match shorter than 7 bytes is written only where it costs fewer bits than
// its literals, by the counts of the latest symbols. The stream is therefore
// zlib's format but not zlib's bytes; the blocks end where the symbols'
// statistics change rather than every 16383 symbols, and hold up to 32767.
//
// zlib's <zlib.h> declares a function named deflate, which cannot share a
// translation unit with this namespace: keep zlib's calls in files of their
// own (as deflate/testing/zlib_reference.h does for the tests).
namespace deflate {

namespace internal {
struct State;
struct Options;
class TestSeam;
}  // namespace internal

// Receives the compressed stream in pieces of any size. A failure stops the
// encoder: Write and Finish return it unchanged, and every later call returns
// it again without consuming anything more.
class Consumer {
 public:
  virtual ~Consumer() = default;
  virtual base::Error Consume(std::span<const std::uint8_t> bytes) = 0;
};

// One zlib stream. Bytes go in with any number of writes, then one Finish;
// the output goes to the consumer in pieces of up to 16 KiB as it is made
// (and a stored block's bytes straight from the window). Memory is two
// allocations at construction, whatever the input: the buffers, 879,344
// bytes (the 64 KiB window and its padding; 64 KiB of heads and 256 KiB of
// links of the 7-byte chains; 128 KiB of heads and 128 KiB of links of the
// 4-byte chains; 32 KiB of the latest positions of 3-byte strings; 128 KiB
// of buffered symbols and 42 KiB of their counts where blocks may end; the
// 16 KiB output buffer), and the state of about 2 KiB. Choosing where
// blocks end uses a table of 16 KiB besides, made once.
// Once finished, Write and Finish fail.
class Encoder {
 public:
  explicit Encoder(Consumer& out);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  base::Error Write(std::span<const std::uint8_t> bytes);
  // Ends the stream: the last block, the Adler-32 trailer, all of it consumed.
  base::Error Finish();

 private:
  // The tests' settings (deflate/testing/test_seam.h).
  friend class internal::TestSeam;
  Encoder(Consumer& out, const internal::Options& options);

  std::unique_ptr<internal::State> state_;
};

// The running Adler-32 of bytes, starting from adler (1 for a new stream).
std::uint32_t Adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes);

}  // namespace deflate
