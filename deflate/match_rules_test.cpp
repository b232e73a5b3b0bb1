// How the encoder parses its input, read back from the stream's symbols:
// the rules that decide which matches are worth writing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "deflate/deflate.h"
#include "deflate/match_costs.h"
#include "deflate/testing/collect.h"
#include "deflate/testing/stream_symbols.h"
#include "deflate/testing/test_seam.h"
#include "deflate/testing/zlib_reference.h"
#include "tests/support/noise.h"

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
    // Where literals are cheap, no 3-byte match pays with our hash; the
    // cases together must make some, or they test nothing.
    std::size_t threes = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (zlibHash ? ", zlib's hash" : ", our hash"));
      for (const StreamSymbol& symbol : SymbolsOf(c.input, {.zlibHash = zlibHash})) {
        if (symbol.length != 3) continue;
        ++threes;
        EXPECT_LE(symbol.distance, 4096u);
      }
    }
    EXPECT_GT(threes, 0u) << "the cases make no 3-byte matches"
                          << (zlibHash ? " with zlib's hash" : "");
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

// Where each symbol's bytes start in the input.
std::vector<std::size_t> Starts(const std::vector<StreamSymbol>& symbols) {
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  for (const StreamSymbol& symbol : symbols) {
    starts.push_back(at);
    at += symbol.length == 0 ? 1 : symbol.length;
  }
  return starts;
}

// A short match is the longest on its chain within the budget, not the
// latest string of its first bytes: "PQRSTU" again at 2000 matches six
// bytes 1900 back, though "PQRST" stands nearer, at 1000. (Around them,
// bytes of 16 values, which no letter is: they compress, so that the
// block is not stored, and match none of the letters.)
TEST(DeflateMatchRules, AShortMatchIsTheLongestOnItsChainNotTheLatest) {
  Bytes input = testsupport::Noise(2100, 5, 16);
  const auto put = [&](std::size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), input.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put(100, "PQRSTUa");
  put(1000, "PQRSTx");
  put(2000, "PQRSTUb");
  const std::vector<StreamSymbol> symbols = SymbolsOf(input, {});
  const std::vector<std::size_t> starts = Starts(symbols);
  const auto at2000 = std::find(starts.begin(), starts.end(), std::size_t{2000});
  ASSERT_NE(at2000, starts.end()) << "no symbol starts at 2000";
  const StreamSymbol& match = symbols[static_cast<std::size_t>(at2000 - starts.begin())];
  EXPECT_EQ(match.length, 6u);
  EXPECT_EQ(match.distance, 1900u);
}

// By the counts so far: where literals are few and cheap, a short match far
// back costs more than its literals; where they spread over every byte
// value, a near one costs less. Before any counts, none counts.
TEST(DeflateMatchRules, AShortMatchCountsWhereItCostsLessThanItsLiterals) {
  using deflate::internal::Frequencies;
  Frequencies fewValues;
  fewValues.Reset();
  for (int i = 0; i < 30000; ++i) fewValues.CountLiteral(static_cast<std::uint8_t>(i % 2));
  for (int i = 0; i < 300; ++i) fewValues.CountMatch(4 + i % 8, 4);
  Frequencies everyValue;
  everyValue.Reset();
  for (int i = 0; i < 30000; ++i) everyValue.CountLiteral(static_cast<std::uint8_t>(i * 7));
  for (int i = 0; i < 3000; ++i) everyValue.CountMatch(1 + i % 8, 4);
  const std::uint8_t zeros[4] = {0, 1, 0, 1};
  const std::uint8_t spread[4] = {3, 200, 77, 140};
  struct Case {
    const char* name;
    const Frequencies* counts;  // none: no estimate yet
    const std::uint8_t* bytes;
    std::uint32_t distance;
    bool pays;
  };
  const Case cases[] = {
      {"cheap literals, far", &fewValues, zeros, 20000, false},
      {"cheap literals, near", &fewValues, zeros, 5, false},
      {"costly literals, near", &everyValue, spread, 5, true},
      {"no counts yet", nullptr, spread, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    deflate::internal::MatchCosts costs;
    if (c.counts != nullptr) costs.Estimate(*c.counts);
    EXPECT_EQ(costs.Pays(c.bytes, 4, c.distance), c.pays);
  }
}

}  // namespace
