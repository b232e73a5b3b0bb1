// Arbitrary bytes through deflate::Encoder in arbitrary splits, read back
// with zlib's inflate: the stream must give back exactly the input, and be
// the very stream of the same input in one write. With zlib's hash (flags
// bit 0), the stream must be zlib's level 6 byte for byte. With a
// consumer that fails part way (flags bit 1), the encoder returns its error
// unchanged, again on every later call, and consumes nothing after it.
// With flags bit 3, the encoder keeps to SSE2, as on a processor without
// AVX2.
//
// Input: a flags byte; a count k (0..15) and k split sizes (each a byte,
// taken in turn; 0 is an empty write, a round of only 0 writes the rest); a repeat byte (with flags
// bit 2 the data is written that many times + 1 over, up to about 160 KiB, every copy but the first
// with one byte changed, which reaches past the 32 KiB window and moves it); then the data.
// With flags bit 4 (and not bit 2), the data is copied into noise where the
// window first moves and at zlib's farthest reach before, 32506 bytes back,
// so that matches reach the byte that the move makes the window's first.

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "deflate/deflate.h"
#include "deflate/testing/test_seam.h"
#include "deflate/testing/zlib_reference.h"
#include "fuzz/check.h"
#include "tests/support/failing_sink.h"

namespace {

// Every stream allocates the encoder's buffers, about 860 KiB. Under ASan
// each allocation that large is a fresh mapping, whose pages then fault in
// one at a time, and on this kind of virtual machine page faults are at
// times slow enough to take most of a run. So a freed block that large is
// kept and handed out again for the next allocation of its size, filled
// with one pattern, as a new block might hold, the same every time, so that
// a failing input fails again alone. ASan's guards at its ends stay; only a
// use after free of such a block goes unseen. A block in use is not kept
// track of, so that a leak of one is still reported.
constexpr std::size_t kLargeBlock = 256 * 1024;
struct KeptBlock {
  void* p = nullptr;
  std::size_t size = 0;
};
KeptBlock kept[4];

void* Allocate(std::size_t size) noexcept {
  if (size < kLargeBlock) return std::malloc(size != 0 ? size : 1);
  void* p = nullptr;
  for (KeptBlock& block : kept) {
    if (block.p != nullptr && block.size == size) {
      p = block.p;
      block = {};
      break;
    }
  }
  if (p == nullptr) p = std::malloc(size);
  return p != nullptr ? std::memset(p, 0xA5, size) : nullptr;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  // (ASan's usable size is the size asked for.)
  const std::size_t size = malloc_usable_size(p);
  if (size >= kLargeBlock) {
    for (KeptBlock& block : kept) {
      if (block.p == nullptr) {
        block = {p, size};
        return;
      }
    }
  }
  std::free(p);
}

}  // namespace

#include "tests/support/replaced_new.inc"

namespace {

using fuzz::Check;
using testsupport::FailingSink;

void Fault(const char* what) { Check(false, what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t flags = data[0];
  const std::size_t k = data[1] % 16;
  if (size < 3 + k) return 0;
  const std::span<const std::uint8_t> splits(data + 2, k);
  const std::span<const std::uint8_t> bytes(data + 3 + k, size - 3 - k);
  // At most about 160 KiB in all, past the window's moves and no slower.
  std::size_t repeat = (flags & 4) != 0 ? std::size_t{data[2 + k]} + 1 : 1;
  if (repeat > 1 && repeat * bytes.size() > 160 * 1024) repeat = 160 * 1024 / bytes.size() + 1;

  std::vector<std::uint8_t> input;
  if ((flags & 0x14) == 0x10) {
    // Noise of a fixed seed, the same for every input, and as short as the
    // move allows: each execution of this kind takes the time of many.
    const std::size_t n = bytes.size() < 262 ? bytes.size() : 262;
    input.resize(65274 + 2 * 262);
    std::uint32_t state = 1;
    for (std::uint8_t& b : input) {
      state = state * 1664525 + 1013904223;
      b = static_cast<std::uint8_t>(state >> 24);
    }
    for (const std::size_t at : {32768, 65274}) {
      if (n != 0) std::memcpy(input.data() + at, bytes.data(), n);
    }
  } else {
    input.reserve(bytes.size() * repeat);
    for (std::size_t copy = 0; copy < repeat; ++copy) {
      input.insert(input.end(), bytes.begin(), bytes.end());
      if (copy > 0 && !bytes.empty()) input[input.size() - 1 - copy % bytes.size()] ^= 0x5A;
    }
  }

  // The limit, when the consumer fails: from the flags, 0 to 7 * 61 bytes.
  const std::size_t limit =
      (flags & 2) != 0 ? static_cast<std::size_t>(flags >> 5) * 61 : FailingSink::kNoLimit;
  auto sink = FailingSink::PastBytes(limit, Fault);
  const deflate::internal::Settings settings{.zlibHash = (flags & 1) != 0,
                                             .sse2Only = (flags & 8) != 0};
  deflate::Encoder encoder = deflate::internal::TestSeam::NewEncoder(sink, settings);
  base::Error error;
  std::size_t pos = 0;
  std::size_t next = 0;
  std::size_t cycle = 0;  // bytes written in the current round of sizes
  while (!error.Failed() && pos < input.size()) {
    std::size_t want = k == 0 ? input.size() : splits[next % k];
    cycle += want;
    if (k != 0 && ++next % k == 0) {
      // Sizes all 0: the rest in one write.
      if (cycle == 0) want = input.size();
      cycle = 0;
    }
    const std::size_t n = want < input.size() - pos ? want : input.size() - pos;
    error = encoder.Write({input.data() + pos, n});
    pos += n;
  }
  if (!error.Failed()) error = encoder.Finish();

  Check(sink.EmptyWrites() == 0, "no empty pieces");
  if (sink.Failed()) {
    Check(error == FailingSink::kFullText, "the consumer's error, unchanged");
    Check(encoder.Write(bytes) == FailingSink::kFullText, "the error again from Write");
    Check(encoder.Finish() == FailingSink::kFullText, "the error again from Finish");
    return 0;
  }
  Check(!error.Failed(), "success when the consumer succeeded");
  std::vector<std::uint8_t> back;
  std::string why;
  if (!zlibref::Inflate(sink.Bytes(), back, why)) std::fprintf(stderr, "%s\n", why.c_str());
  Check(back == input, "inflate gives back the input");
  if ((flags & 1) != 0) {
    Check(sink.Bytes() == zlibref::Deflate(input), "with zlib's hash, zlib's very stream");
  }
  if (k != 0) {
    auto whole = FailingSink::PastBytes(FailingSink::kNoLimit, Fault);
    deflate::Encoder one = deflate::internal::TestSeam::NewEncoder(whole, settings);
    Check(!one.Write(input).Failed() && !one.Finish().Failed(), "one write succeeds");
    Check(whole.Bytes() == sink.Bytes(), "the stream of one write, however the writes are split");
  }
  return 0;
}
