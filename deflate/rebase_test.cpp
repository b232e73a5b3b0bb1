// The encoder made to make its positions smaller every 256 KiB of input (the
// program's does so near 2 GiB): the stream must not change, which zlib's
// hash lets us check against zlib's own, and must decode.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "deflate/deflate.h"
#include "deflate/testing/collect.h"
#include "deflate/testing/test_seam.h"
#include "deflate/testing/zlib_reference.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using deflate::testing::Collect;

Bytes Compress(const Bytes& input, deflate::internal::Settings settings,
               std::uint32_t rebaseAt = 262144) {
  settings.rebaseAt = rebaseAt;
  Collect sink;
  deflate::Encoder encoder = deflate::internal::TestSeam::NewEncoder(sink, settings);
  for (std::size_t pos = 0; pos < input.size(); pos += 10007) {
    const std::size_t n = std::min<std::size_t>(10007, input.size() - pos);
    EXPECT_FALSE(encoder.Write({input.data() + pos, n}).Failed());
  }
  EXPECT_FALSE(encoder.Finish().Failed());
  return sink.out;
}

TEST(DeflateRebase, OutputUnchangedAcrossRebases) {
  // Rows of few values that repeat with changes, so that matches reach
  // back across every rebase.
  std::mt19937 rng(17);
  Bytes input(1500000);
  for (std::size_t i = 0; i < input.size(); ++i) {
    input[i] = i >= 3000 && rng() % 8 != 0 ? input[i - 3000] : static_cast<std::uint8_t>(rng() % 5);
  }
  const Bytes zlib = zlibref::Deflate(input);
  EXPECT_TRUE(Compress(input, {.zlibHash = true}) == zlib);
  const Bytes ours = Compress(input, {});
  Bytes back;
  std::string why;
  ASSERT_TRUE(zlibref::Inflate(ours, back, why)) << why;
  EXPECT_TRUE(back == input);
}

TEST(DeflateRebase, OurStreamUnchangedAcrossRebases) {
  // The same rows, with stretches of noise between them where the long
  // chains are left out and after which they come back: what they left out
  // is counted in positions too.
  std::mt19937 rng(18);
  Bytes input(1500000);
  for (std::size_t i = 0; i < input.size(); ++i) {
    const bool noise = i % 100000 < 40000;
    input[i] = !noise && i >= 3000 && rng() % 8 != 0
                   ? input[i - 3000]
                   : static_cast<std::uint8_t>(rng() % (noise ? 256 : 5));
  }
  const Bytes ours = Compress(input, {});
  EXPECT_TRUE(ours == Compress(input, {}, deflate::internal::Settings{}.rebaseAt));
  Bytes back;
  std::string why;
  ASSERT_TRUE(zlibref::Inflate(ours, back, why)) << why;
  EXPECT_TRUE(back == input);
}

}  // namespace
