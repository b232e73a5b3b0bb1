// How the encoder parses its input, read back from the stream's symbols:
// the rules that decide which matches are worth writing.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "deflate/deflate.h"
#include "deflate/test_seam.h"
#include "deflate/testing/collect.h"
#include "deflate/testing/stream_symbols.h"
#include "deflate/testing/zlib_reference.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using deflate::testing::StreamSymbol;

std::vector<StreamSymbol> SymbolsOf(const Bytes& input,
                                    const deflate::internal::Settings& settings) {
  deflate::testing::Collect sink;
  deflate::Encoder encoder = deflate::internal::TestSeam::NewEncoder(sink, settings);
  EXPECT_FALSE(encoder.Write(input).Failed());
  EXPECT_FALSE(encoder.Finish().Failed());
  Bytes back;
  std::string why;
  EXPECT_TRUE(zlibref::Inflate(sink.out, back, why)) << why;
  EXPECT_TRUE(back == input);
  auto symbols = deflate::testing::StreamSymbols(sink.out);
  EXPECT_TRUE(symbols.has_value());
  return symbols.value_or(std::vector<StreamSymbol>{});
}

Bytes Letters(std::size_t n, std::uint32_t seed, char from, char to) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out)
    b = static_cast<std::uint8_t>(from + rng() % static_cast<unsigned>(to - from + 1));
  return out;
}

// "ABC" near the start, followed by two zero bytes, and again at the end,
// 5011 bytes after it, with no "ABC" between: the stream's last three
// bytes. The bytes the encoder reads past the input's end are zeros there,
// so the last "ABC" looks like the first's five bytes. (The stream's first
// byte is never a match's source, as in zlib.)
Bytes AbcAtBothEnds() {
  Bytes input = {'x', 'A', 'B', 'C', 0, 0};
  const Bytes filler = Letters(5011 - (input.size() - 1), 1, 'a', 'z');
  input.insert(input.end(), filler.begin(), filler.end());
  input.insert(input.end(), {'A', 'B', 'C'});
  return input;
}

// A 3-byte match farther back than 4096 bytes costs more than its three
// literals: neither hash mode writes one, wherever the match was found,
// and at the stream's end too.
TEST(DeflateMatchRules, NoThreeByteMatchFartherThan4096) {
  struct Case {
    const char* name;
    Bytes input;
  };
  const Case cases[] = {
      {"ABC at both ends, 5011 apart", AbcAtBothEnds()},
      {"four letters", Letters(200000, 2, 'a', 'd')},
      {"sixteen letters", Letters(200000, 3, 'a', 'p')},
  };
  for (const bool zlibHash : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (zlibHash ? ", zlib's hash" : ", our hash"));
      std::size_t threes = 0;
      for (const StreamSymbol& symbol : SymbolsOf(c.input, {.zlibHash = zlibHash})) {
        if (symbol.length != 3) continue;
        ++threes;
        EXPECT_LE(symbol.distance, 4096u);
      }
      if (c.input.size() > 100000) {
        EXPECT_GT(threes, 0u) << "the case makes no 3-byte matches";
      }
    }
  }
}

TEST(DeflateMatchRules, EndsInLiteralsWhereTheOnlyMatchIsTooFar) {
  const std::vector<StreamSymbol> symbols = SymbolsOf(AbcAtBothEnds(), {});
  ASSERT_GE(symbols.size(), 3u);
  for (std::size_t i = symbols.size() - 3; i < symbols.size(); ++i) {
    EXPECT_EQ(symbols[i].length, 0u);
    EXPECT_EQ(symbols[i].literal, "ABC"[i - (symbols.size() - 3)]);
  }
}

}  // namespace
