// The deflate over a few small inputs of several kinds, for valgrind's
// memcheck, which reports every decision made on memory that nothing wrote
// (the other tests would not see one: the output does not change). Each
// input goes through every matcher the machine runs and both hashes, written
// at once and in pieces of uneven sizes, so that matches are compared at
// every fill of the window. (That the streams decode, the other tests check.)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/cpu.h"
#include "deflate/deflate.h"
#include "deflate/testing/collect.h"
#include "deflate/testing/test_seam.h"
#include "tests/support/noise.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using deflate::testing::Collect;
using testsupport::Noise;

// Runs of one byte, short and long, up to a whole window's.
Bytes Runs() {
  Bytes b;
  std::mt19937 rng(7);
  for (const std::size_t length : {1, 2, 3, 4, 9, 258, 259, 1000, 40000, 5, 70000}) {
    b.insert(b.end(), length, static_cast<std::uint8_t>(rng()));
  }
  return b;
}

// Words of a small vocabulary, as in a terminal or a document.
Bytes Text(std::size_t n) {
  const char* const words[] = {"the ", "screen ",  "capture ", "of ",   "a ",   "window\n",
                               "png ", "deflate ", "matcher ", "0x1F ", "and ", "\t"};
  std::mt19937 rng(11);
  Bytes b;
  while (b.size() < n) {
    const std::string word = words[rng() % std::size(words)];
    b.insert(b.end(), word.begin(), word.end());
  }
  b.resize(n);
  return b;
}

// Rows that repeat with a few changes, past several moves of the window.
Bytes Screen(std::size_t n) {
  std::mt19937 rng(13);
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) {
    b[i] = i >= 4000 && rng() % 16 != 0 ? b[i - 4000] : static_cast<std::uint8_t>(rng() % 7);
  }
  return b;
}

bool Check(const char* name, const Bytes& input, const deflate::internal::Settings& settings,
           bool inPieces) {
  Collect sink;
  deflate::Encoder encoder = deflate::internal::TestSeam::NewEncoder(sink, settings);
  bool ok = true;
  if (inPieces) {
    const std::size_t sizes[] = {1, 261, 262, 263, 4096, 7, 33000};
    std::size_t pos = 0;
    for (std::size_t i = 0; pos < input.size(); ++i) {
      const std::size_t n = std::min(sizes[i % std::size(sizes)], input.size() - pos);
      ok = !encoder.Write({input.data() + pos, n}).Failed() && ok;
      pos += n;
    }
  } else {
    ok = !encoder.Write(input).Failed();
  }
  ok = !encoder.Finish().Failed() && ok && !sink.out.empty();
  if (!ok) {
    std::fprintf(stderr, "%s (zlib hash %d, SSE2 only %d, in pieces %d): the encoder failed\n",
                 name, settings.zlibHash, settings.sse2Only, inPieces);
  }
  return ok;
}

}  // namespace

int main() {
  struct Input {
    const char* name;
    Bytes bytes;
  };
  std::vector<Input> inputs = {{"empty", {}},
                               {"random", Noise(3000, 5)},
                               {"runs", Runs()},
                               {"text", Text(20000)},
                               {"screen past several windows", Screen(200000)}};
  // Blocks that end where the statistics change, their last symbols moved
  // to the next block's start.
  Bytes changing = Text(40000);
  for (const Bytes& part : {Noise(20000, 5), Text(30000)}) {
    changing.insert(changing.end(), part.begin(), part.end());
  }
  inputs.push_back({"text, random, text", std::move(changing)});
  // A run is matched 258 bytes a step: over 258 lengths in a row, the data
  // ends at every offset of a step, among them where a comparison reaches
  // past it.
  for (std::size_t n = 600; n < 600 + 258; ++n) inputs.push_back({"a run", Bytes(n, 0x41)});
  bool ok = true;
  for (const Input& input : inputs) {
    for (const bool zlibHash : {false, true}) {
      for (const bool sse2Only : {false, true}) {
        if (!sse2Only && !base::HasAvx2()) continue;
        for (const bool inPieces : {false, true}) {
          // Positions made smaller from 128 KiB on, so that the longest
          // input goes through that too.
          const deflate::internal::Settings settings = {
              .zlibHash = zlibHash, .sse2Only = sse2Only, .rebaseAt = 1 << 17};
          ok = Check(input.name, input.bytes, settings, inPieces) && ok;
        }
      }
    }
  }
  return ok ? 0 : 1;
}
