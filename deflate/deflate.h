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
// zlib's <zlib.h> declares a function named deflate, which cannot share a
// translation unit with this namespace: keep zlib's calls in files of their
// own (as deflate/zlib_reference.h does for the tests).
namespace deflate {

namespace internal {
struct State;
}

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
// allocations at construction, whatever the input: the buffers, 672,256
// bytes (the 64 KiB window and its padding, 256 KiB of hash heads, 256 KiB of
// chain links, 64 KiB of a block's symbols, the 16 KiB output buffer), and
// the state of about 1.4 KiB.
// Once finished, Write and Finish fail.
class Encoder {
 public:
  struct Options {
    // zlib's own hash of three bytes instead of ours of four: the output is
    // then zlib's level 6 byte for byte (for the tests; slower, and a little
    // bigger on most screens).
    bool zlibHash = false;
    // SSE2 code only, also where the processor has AVX2 (for the tests).
    bool sse2Only = false;
  };

  explicit Encoder(Consumer& out) : Encoder(out, Options{}) {}
  Encoder(Consumer& out, Options options);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  base::Error Write(std::span<const std::uint8_t> bytes);
  // Ends the stream: the last block, the Adler-32 trailer, all of it consumed.
  base::Error Finish();

 private:
  std::unique_ptr<internal::State> state_;
};

// The running Adler-32 of bytes, starting from adler (1 for a new stream).
std::uint32_t Adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes);

}  // namespace deflate
