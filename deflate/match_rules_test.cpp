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

// The 3-byte matches of the stream farther back than 4096 bytes, and all of
// its 3-byte matches.
struct Threes {
  std::size_t far = 0, all = 0;
};
Threes ThreeByteMatches(const std::vector<StreamSymbol>& symbols) {
  Threes threes;
  for (const StreamSymbol& symbol : symbols) {
    if (symbol.length != 3) continue;
    ++threes.all;
    if (symbol.distance > 4096) ++threes.far;
  }
  return threes;
}

// zlib's parse drops a 3-byte match farther back than 4096 bytes, and so
// does the parity mode, wherever the match was found, and at the stream's
// end too.
TEST(DeflateMatchRules, TheParityModeTakesNoThreeByteMatchFartherThan4096) {
  struct Case {
    const char* name;
    Bytes input;
  };
  const Case cases[] = {
      {"ABC at both ends, 5011 apart", AbcAtBothEnds()},
      {"four letters", Letters(200000, 2, 'a', 'd')},
      {"sixteen letters", Letters(200000, 3, 'a', 'p')},
  };
  // The cases together must make some 3-byte matches, or they test nothing.
  std::size_t threes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Threes found = ThreeByteMatches(SymbolsOf(c.input, {.zlibHash = true}));
    EXPECT_EQ(found.far, 0u);
    threes += found.all;
  }
  EXPECT_GT(threes, 0u) << "the cases make no 3-byte matches";
}

// The program's parse takes a 3-byte match at any distance where it costs
// fewer bits than its literals. Three letters seen once before cost many
// bits, and a match 5011 back fewer; letters of a small alphabet cost few,
// and the distance codes of a match farther than 4096 back more.
TEST(DeflateMatchRules, AFarThreeByteMatchIsTakenWhereItPaysAndNotWhereItDoesNot) {
  const std::vector<StreamSymbol> symbols = SymbolsOf(AbcAtBothEnds(), {});
  ASSERT_FALSE(symbols.empty());
  EXPECT_EQ(symbols.back().length, 3u);
  EXPECT_EQ(symbols.back().distance, 5011u);
  const Threes sixteen = ThreeByteMatches(SymbolsOf(Letters(200000, 3, 'a', 'p'), {}));
  EXPECT_EQ(sixteen.far, 0u);
}

// Tokens of three random bytes, 200 of them, each followed by a random
// byte: literals of eight bits, which a 3-byte match of a token pays for.
// Every fourth one is followed by one of 16 words of ten bytes too, so that
// long matches abound and the long chains are kept.
Bytes Tokens(std::size_t count, std::uint32_t seed) {
  const Bytes dictionary = testsupport::Noise(600, seed);
  const Bytes words = testsupport::Noise(160, seed + 1);
  const Bytes picks = testsupport::Noise(count, seed + 2, 200);
  const Bytes between = testsupport::Noise(count, seed + 3);
  Bytes out;
  for (std::size_t i = 0; i < count; ++i) {
    const auto token = dictionary.begin() + std::ptrdiff_t{3} * picks[i];
    out.insert(out.end(), token, token + 3);
    out.push_back(between[i]);
    if (i % 4 == 0) {
      const auto word = words.begin() + std::ptrdiff_t{10} * (picks[i] % 16);
      out.insert(out.end(), word, word + 10);
    }
  }
  return out;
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

// The 3-byte matches among the symbols that start at or after from.
std::size_t ThreeByteMatchesFrom(const std::vector<StreamSymbol>& symbols, std::size_t from) {
  const std::vector<std::size_t> starts = Starts(symbols);
  std::size_t threes = 0;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (starts[i] >= from && symbols[i].length == 3) ++threes;
  }
  return threes;
}

// Where 3-byte matches have not paid for many checkpoints, the parse stops
// asking for them; it asks again as soon as they may pay. Bytes of four
// values, each 16 of them followed by a copy of 20 bytes from 1000 back,
// keep the long chains, and their literals cost two bits, less than any
// 3-byte match; after them come tokens whose literals cost eight bits, for
// fewer checkpoints than the parse rests from asking. It asks again within
// a checkpoint or two, and matches them almost as often as alone (without
// asking again until the rest ends, 69 per cent of them here).
TEST(DeflateMatchRules, ThreeByteMatchesComeBackWhereTheyPay) {
  const Bytes noise = testsupport::Noise(200000, 61, 4);
  Bytes input(noise.begin(), noise.begin() + 1000);
  for (std::size_t i = 1000; i + 16 <= noise.size(); i += 16) {
    input.insert(input.end(), noise.begin() + static_cast<std::ptrdiff_t>(i),
                 noise.begin() + static_cast<std::ptrdiff_t>(i + 16));
    const std::size_t from = input.size() - 1000;
    for (std::size_t k = 0; k < 20; ++k) input.push_back(input[from + k]);
  }
  const std::size_t tokensAt = input.size();
  const Bytes tokens = Tokens(6000, 64);
  input.insert(input.end(), tokens.begin(), tokens.end());
  const std::size_t alone = ThreeByteMatches(SymbolsOf(tokens, {})).all;
  const std::vector<StreamSymbol> symbols = SymbolsOf(input, {});
  const std::size_t after = ThreeByteMatchesFrom(symbols, tokensAt);
  EXPECT_GT(alone, 3000u);
  EXPECT_EQ(ThreeByteMatches(symbols).all, after) << "the bytes before the tokens test nothing";
  EXPECT_GE(after * 100, alone * 85) << after << " of " << alone;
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

// The 4-byte chain finds a match of 4 and of 5 bytes where it pays: letters,
// which the noise of 16 values around them never holds, cost many bits
// each, and a match of their length fewer. Nearer than the match stands a
// decoy that shares all but its last letter, so that neither the latest
// 3-byte string nor the latest 4-byte one gives the match.
TEST(DeflateMatchRules, AFourOrFiveByteMatchIsFoundWhereItPays) {
  struct Case {
    const char* text;
    std::uint32_t length;
  };
  for (const Case& c : {Case{"WXYZ", 4}, Case{"JKLMN", 5}}) {
    SCOPED_TRACE(c.text);
    Bytes input = testsupport::Noise(2100, 6, 16);
    const std::string text = c.text;
    std::copy(text.begin(), text.end(), input.begin() + 100);
    std::copy(text.begin(), text.end() - 1, input.begin() + 1500);
    std::copy(text.begin(), text.end(), input.begin() + 2000);
    input[100 + text.size()] = 'a';
    input[1500 + text.size() - 1] = 'c';
    input[2000 + text.size()] = 'b';
    const std::vector<StreamSymbol> symbols = SymbolsOf(input, {});
    const std::vector<std::size_t> starts = Starts(symbols);
    const auto at2000 = std::find(starts.begin(), starts.end(), std::size_t{2000});
    ASSERT_NE(at2000, starts.end()) << "no symbol starts at 2000";
    const StreamSymbol& match = symbols[static_cast<std::size_t>(at2000 - starts.begin())];
    EXPECT_EQ(match.length, c.length);
    EXPECT_EQ(match.distance, 1900u);
  }
}

// A run of one byte is its first byte as a literal and then matches one
// byte back, each as long as the format allows, in both modes.
TEST(DeflateMatchRules, ARunOfOneByteIsALiteralThenMatchesOneBack) {
  Bytes input = testsupport::Noise(1000, 8, 16);
  constexpr std::size_t kRunAt = 1000, kRun = 5000;
  input.insert(input.end(), kRun, 'A');
  const Bytes after = testsupport::Noise(1000, 9, 16);
  input.insert(input.end(), after.begin(), after.end());
  for (const bool zlibHash : {false, true}) {
    SCOPED_TRACE(zlibHash ? "zlib's hash" : "our hash");
    const std::vector<StreamSymbol> symbols = SymbolsOf(input, {.zlibHash = zlibHash});
    const std::vector<std::size_t> starts = Starts(symbols);
    const auto first = std::find(starts.begin(), starts.end(), kRunAt);
    ASSERT_NE(first, starts.end()) << "no symbol starts where the run does";
    std::size_t i = static_cast<std::size_t>(first - starts.begin());
    EXPECT_EQ(symbols[i].length, 0u);
    EXPECT_EQ(symbols[i].literal, 'A');
    std::size_t covered = 1;
    for (++i; covered < kRun && i < symbols.size(); ++i) {
      EXPECT_EQ(symbols[i].distance, 1u);
      if (kRun - covered >= 258) {
        EXPECT_EQ(symbols[i].length, 258u);
      }
      covered += symbols[i].length == 0 ? 1 : symbols[i].length;
    }
    EXPECT_EQ(covered, kRun);
  }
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
    // Whether a 3-byte match may pay against literals of the average cost,
    // though none has been counted.
    bool threeBytesMayPay;
  };
  const Case cases[] = {
      {"cheap literals, far", &fewValues, zeros, 20000, false, false},
      {"cheap literals, near", &fewValues, zeros, 5, false, false},
      {"costly literals, near", &everyValue, spread, 5, true, true},
      {"no counts yet", nullptr, spread, 5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    deflate::internal::MatchCosts costs;
    if (c.counts != nullptr) costs.Estimate(*c.counts);
    EXPECT_EQ(costs.Pays(c.bytes, 4, c.distance), c.pays);
    EXPECT_EQ(costs.ThreeBytesMayPay(), c.threeBytesMayPay);
  }
}

// The 4-byte walk with the long chains goes back no farther than a match
// of 4 to 6 bytes may pay: beyond FarthestPaying none does, at any length
// the walk may give; within it, where literals cost little, some do.
TEST(DeflateMatchRules, NoShortMatchPaysFartherThanTheWalkGoes) {
  using deflate::internal::Frequencies;
  // Literals of 4 values; matches mostly near, some far.
  Frequencies nearMatches;
  nearMatches.Reset();
  for (int i = 0; i < 20000; ++i) nearMatches.CountLiteral(static_cast<std::uint8_t>(i % 4));
  for (int i = 0; i < 3000; ++i) nearMatches.CountMatch(1 + i % 64, 4 + i % 3);
  for (int i = 0; i < 30; ++i) nearMatches.CountMatch(20000 + i * 300, 20);
  // Literals of every value, matches at every distance.
  Frequencies everywhere;
  everywhere.Reset();
  for (int i = 0; i < 20000; ++i) everywhere.CountLiteral(static_cast<std::uint8_t>(i * 7));
  for (int i = 0; i < 3000; ++i) everywhere.CountMatch(1 + (i * 97) % 32768, 5);
  const Bytes cheap = {1, 2, 3, 0, 1, 2}, costly = {200, 17, 99, 250, 3, 128};
  std::size_t bounded = 0, payingWithin = 0;
  for (const Frequencies* counts : {&nearMatches, &everywhere}) {
    deflate::internal::MatchCosts costs;
    costs.Estimate(*counts);
    for (const Bytes* bytes : {&cheap, &costly}) {
      for (std::uint32_t atLeast = 2; atLeast < 6; ++atLeast) {
        const std::uint32_t farthest = costs.FarthestPaying(bytes->data(), atLeast, 6);
        SCOPED_TRACE(testing::Message() << "at least " << atLeast << ", farthest " << farthest);
        bounded += farthest < 32768 ? 1 : 0;
        for (std::uint32_t length = std::max(atLeast + 1, 4u); length <= 6; ++length) {
          for (std::uint32_t distance = 1; distance <= 32768; ++distance) {
            const bool pays = costs.Pays(bytes->data(), length, distance);
            if (distance > farthest) {
              EXPECT_FALSE(pays) << "length " << length << ", distance " << distance;
            } else if (pays && farthest < 32768) {
              ++payingWithin;
            }
          }
        }
      }
    }
  }
  // The bound cuts the walk somewhere, and not where a match pays.
  EXPECT_GT(bounded, 0u);
  EXPECT_GT(payingWithin, 0u);
}

}  // namespace
