// Our deflate checked by decoding: zlib's inflate must give back exactly what
// went in, on generated hard cases, in any split of writes, and on the bench
// screenshots. Also: the consumer's failure, and Adler-32 against zlib's.

#include "deflate/deflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "deflate/adler32.h"
#include "deflate/bit_writer.h"
#include "deflate/blocks.h"
#include "deflate/testing/collect.h"
#include "deflate/testing/stream_symbols.h"
#include "deflate/testing/test_seam.h"
#include "deflate/testing/zlib_reference.h"
#include "tests/support/code_paths.h"
#include "tests/support/failing_sink.h"
#include "tests/support/noise.h"

#if defined(S2P_BENCH_IMAGES)
#include <png.h>

#include <filesystem>
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

using deflate::testing::Collect;
using testsupport::Noise;

// Compresses input written in parts of the sizes that next() gives.
Bytes Compress(const Bytes& input, const std::function<std::size_t()>& next,
               const deflate::internal::Settings& settings = {}) {
  Collect sink;
  deflate::Encoder encoder = deflate::internal::TestSeam::NewEncoder(sink, settings);
  std::size_t pos = 0;
  while (pos < input.size()) {
    const std::size_t n = std::min(next(), input.size() - pos);
    EXPECT_FALSE(encoder.Write({input.data() + pos, n}).Failed());
    pos += n;
  }
  EXPECT_FALSE(encoder.Finish().Failed());
  EXPECT_EQ(sink.emptyPieces, 0);
  return sink.out;
}

Bytes Compress(const Bytes& input, const deflate::internal::Settings& settings = {}) {
  return Compress(
      input, [&] { return input.size(); }, settings);
}

void ExpectRoundTrip(const Bytes& input, const Bytes& stream) {
  ASSERT_GE(stream.size(), 6u);
  EXPECT_EQ(stream[0], 0x78);
  EXPECT_EQ(stream[1], 0x9C);
  Bytes back;
  std::string why;
  ASSERT_TRUE(zlibref::Inflate(stream, back, why)) << why;
  ASSERT_EQ(back.size(), input.size());
  EXPECT_TRUE(back == input) << "first difference at "
                             << (std::mismatch(back.begin(), back.end(), input.begin()).first -
                                 back.begin());
}

// Generated screens: rows of a width, filled by a rule.
Bytes Screen(std::size_t width, std::size_t height,
             const std::function<std::uint8_t(std::size_t x, std::size_t y)>& pixel) {
  Bytes out;
  out.reserve(width * height);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) out.push_back(pixel(x, y));
  }
  return out;
}

// Rows of noise, each repeated after period bytes.
Bytes Repeating(std::size_t period, std::size_t total, std::uint32_t seed) {
  const Bytes row = Noise(period, seed);
  Bytes out(total);
  for (std::size_t i = 0; i < total; ++i) out[i] = row[i % period];
  return out;
}

// Runs of each length from 1 to max, of alternating values.
Bytes Runs(std::size_t from, std::size_t to, std::size_t step) {
  Bytes out;
  std::uint8_t value = 0;
  for (std::size_t n = from; n <= to; n += step) {
    out.insert(out.end(), n, value);
    value = static_cast<std::uint8_t>(value * 37 + 11);
  }
  return out;
}

// Something like text on a plain background: glyphs from a small alphabet
// of 8x12 bitmaps, on lines 16 pixels high, 3 bytes a pixel.
Bytes Text(std::size_t width, std::size_t height) {
  const Bytes glyphs = Noise(std::size_t{26} * 12, 7, 256);
  std::mt19937 rng(3);
  std::vector<int> line(width / 8 + 1);
  Bytes out;
  for (std::size_t y = 0; y < height; ++y) {
    if (y % 16 == 0) {
      for (int& g : line) g = rng() % 5 == 0 ? -1 : static_cast<int>(rng() % 26);
    }
    for (std::size_t x = 0; x < width; ++x) {
      const int g = line[x / 8];
      const bool ink = g >= 0 && y % 16 < 12 &&
                       ((glyphs[static_cast<std::size_t>(g) * 12 + y % 16] >> (x % 8)) & 1) != 0;
      const std::uint8_t v = ink ? 30 : 245;
      out.insert(out.end(), {v, v, static_cast<std::uint8_t>(ink ? 60 : 250)});
    }
  }
  return out;
}

// Noise with 200-byte copies of the bytes 32506 back, zlib's farthest reach,
// at the positions where the window is about to move (65274, and 32768 on
// each move after): the copy's source is then the byte that becomes the
// window's first, and zlib takes the whole copy as one match.
Bytes CopiesWhereTheWindowMoves() {
  Bytes out = Noise(300000, 12);
  for (const std::size_t at : {65274, 98042, 261882}) {
    std::copy_n(out.begin() + static_cast<std::ptrdiff_t>(at - 32506), 200,
                out.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return out;
}

struct Case {
  const char* name;
  Bytes input;
};

std::vector<Case> GeneratedCases() {
  std::vector<Case> cases = {
      {"flat", Bytes(300000, 0x5A)},
      {"zeros", Bytes(200000, 0)},
      {"noise", Noise(200000, 1)},
      {"noise in 4 values", Noise(200000, 2, 4)},
      {"rows 32506 apart, the farthest zlib reaches", Repeating(32506, 150000, 3)},
      {"rows 32507 apart", Repeating(32507, 150000, 4)},
      {"rows 32767 apart", Repeating(32767, 150000, 5)},
      {"rows 32768 apart", Repeating(32768, 150000, 6)},
      {"rows 32769 apart", Repeating(32769, 150000, 7)},
      {"rows 4096 apart", Repeating(4096, 100000, 8)},
      {"rows 4097 apart", Repeating(4097, 100000, 9)},
      {"runs of 1 to 300", Runs(1, 300, 1)},
      {"runs in thousands", Runs(1000, 20000, 997)},
      {"text", Text(640, 200)},
      {"gradient", Screen(std::size_t{3} * 1000, 100,
                          [](std::size_t x, std::size_t y) {
                            return static_cast<std::uint8_t>((x / 3) * (x % 3 + 1) + y);
                          })},
      {"filtered gradient",
       Screen(3 * 1000 + 1, 100,
              [](std::size_t x, std::size_t) {
                return static_cast<std::uint8_t>(x == 0 ? 1 : x % 3 == 0 ? 1 : 0);
              })},
      {"copies 32506 back where the window moves", CopiesWhereTheWindowMoves()},
      {"window-sized noise then its copy",
       [] {
         Bytes a = Noise(std::size_t{96} * 1024, 11);
         Bytes b = a;
         a.insert(a.end(), b.begin(), b.end());
         return a;
       }()},
  };
  for (std::size_t period = 1; period <= 8; ++period) {
    const Bytes unit = Noise(period, static_cast<std::uint32_t>(100 + period));
    Bytes stripes(100000);
    for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = unit[i % period];
    cases.push_back({"stripes", std::move(stripes)});
  }
  // Stripes of period 8 whose every other row is noise.
  cases.push_back({"stripes and noise", Screen(4000, 40, [](std::size_t x, std::size_t y) {
                     return static_cast<std::uint8_t>(y % 2 == 0 ? x % 8 * 30
                                                                 : (x * 2654435761u >> 13) & 255);
                   })});
  return cases;
}

TEST(DeflateRoundTrip, GeneratedScreens) {
  for (const Case& c : GeneratedCases()) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.input.size());
    const Bytes ours = Compress(c.input);
    ExpectRoundTrip(c.input, ours);
    const Bytes zlib = zlibref::Deflate(c.input);
    EXPECT_LE(ours.size(), zlib.size() + zlib.size() / 100 + 16);
    // With zlib's hash, the matcher and the block coder are zlib's level 6:
    // the very bytes.
    EXPECT_TRUE(Compress(c.input, {.zlibHash = true}) == zlib);
    // The SSE2 matcher finds the very matches that the AVX2 one finds.
    EXPECT_TRUE(Compress(c.input, {.sse2Only = true}) == ours);
  }
}

// The size of each generated screen's stream, held under a ceiling, as the
// bench screens' are (bench/size_ceiling_test.cpp): recorded when last set,
// and exceeded by at most 0.1 %. The round trips above would pass a search
// that missed every match it used to find. To change a ceiling, set it to the
// size printed and say why in the commit message.
TEST(DeflateSize, GeneratedScreensUnderTheirCeilings) {
  // In the order of GeneratedCases.
  const std::size_t kCeilings[] = {314,  217,  200041, 56857, 34523, 150031, 150031, 150031, 150031,
                                   4725, 4770, 823,    287,   18819, 78949,  540,    299593, 196644,
                                   121,  122,  125,    127,   177,   178,    181,    182,    1736};
  const std::vector<Case> cases = GeneratedCases();
  ASSERT_EQ(cases.size(), std::size(kCeilings));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Bytes stream = Compress(cases[i].input);
    const std::size_t size = stream.size();
    // The stream's Adler-32 tells a change that keeps every stream as it was
    // from one that does not.
    std::printf("%2zu %-44s %8zu bytes, ceiling %8zu, Adler-32 %08x\n", i, cases[i].name, size,
                kCeilings[i], deflate::Adler32(1, stream));
    EXPECT_LE(size, kCeilings[i] + kCeilings[i] / 1000) << "more than 0.1 % over its ceiling";
  }
}

TEST(DeflateRoundTrip, SmallInputs) {
  for (std::size_t n = 0; n <= 300; ++n) {
    SCOPED_TRACE(n);
    ExpectRoundTrip(Bytes(n, 7), Compress(Bytes(n, 7)));
    const Bytes noise = Noise(n, static_cast<std::uint32_t>(n));
    ExpectRoundTrip(noise, Compress(noise));
    const Bytes few = Noise(n, static_cast<std::uint32_t>(n), 3);
    ExpectRoundTrip(few, Compress(few));
  }
}

TEST(DeflateRoundTrip, AnySplitOfWrites) {
  Bytes input = Text(300, 100);
  const Bytes noise = Noise(70000, 21, 16);
  input.insert(input.end(), noise.begin(), noise.end());
  input.insert(input.end(), 5000, 0);
  const Bytes whole = Compress(input);
  ExpectRoundTrip(input, whole);
  struct Split {
    const char* name;
    std::function<std::size_t()> next;
  };
  std::mt19937 rng(5);
  std::size_t call = 0;
  const Split splits[] = {
      {"one byte at a time", [] { return std::size_t{1}; }},
      {"seven", [] { return std::size_t{7}; }},
      {"261", [] { return std::size_t{261}; }},
      {"262", [] { return std::size_t{262}; }},
      {"32768", [] { return std::size_t{32768}; }},
      {"65537", [] { return std::size_t{65537}; }},
      {"random up to 1000", [&] { return std::size_t{rng() % 1000}; }},
      {"empty writes between", [&] { return std::size_t{++call % 3 == 0 ? 0u : 4099u}; }},
  };
  for (const Split& split : splits) {
    SCOPED_TRACE(split.name);
    // The output does not depend on how the input was cut.
    EXPECT_TRUE(Compress(input, split.next) == whole);
  }
}

TEST(DeflateEncoder, KeepsMoreThan16383SymbolsOfUnchangingStatisticsInOneBlock) {
  // Noise of eight byte values, as a photo's filtered rows are: mostly
  // literals, as few matches pay where a literal costs three bits, and the
  // same statistics throughout. Its blocks are as long as the buffer
  // allows, longer than zlib's 16383 symbols.
  Bytes input = Noise(200000, 7);
  for (std::uint8_t& b : input) b &= 7;
  const Bytes ours = Compress(input);
  ExpectRoundTrip(input, ours);
  const auto symbols = deflate::testing::StreamSymbols(ours);
  ASSERT_TRUE(symbols.has_value());
  const std::size_t symbolCount =
      symbols.value_or(std::vector<deflate::testing::StreamSymbol>{}).size();
  const std::vector<std::size_t> ends = zlibref::BlockEnds(ours);
  std::size_t longest = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    longest = std::max(longest, ends[i] - (i == 0 ? 0 : ends[i - 1]));
  }
  // A block of B bytes holds at least B less what all matches save.
  const std::size_t saved = input.size() - symbolCount;
  EXPECT_GT(longest - saved, 16383u);
}

TEST(DeflateEncoder, EndsABlockWhereTheStatisticsChange) {
  // Text, then noise of all byte values, then text again: a block ends near
  // each change, not only every 16383 symbols.
  const Bytes text = Text(300, 200);
  const Bytes noise = Noise(60000, 31);
  Bytes input = text;
  input.insert(input.end(), noise.begin(), noise.end());
  input.insert(input.end(), text.begin(), text.end());
  const Bytes ours = Compress(input);
  ExpectRoundTrip(input, ours);
  const std::vector<std::size_t> ends = zlibref::BlockEnds(ours);
  ASSERT_FALSE(ends.empty());
  EXPECT_EQ(ends.back(), input.size());
  // A block may end every 1024 symbols: the nearest place to a change is
  // at most 1024 symbols of text away (each up to 258 bytes), or 1024
  // bytes of noise (a symbol a byte).
  constexpr std::size_t kTextReach = std::size_t{1024} * 258;
  struct Change {
    std::size_t at;
    std::size_t back;
    std::size_t forward;
  };
  for (const Change change : {Change{text.size(), kTextReach, 1024},
                              Change{text.size() + noise.size(), 1024, kTextReach}}) {
    SCOPED_TRACE(change.at);
    EXPECT_TRUE(std::any_of(ends.begin(), ends.end(), [&](std::size_t end) {
      return end + change.back >= change.at && end <= change.at + change.forward;
    }));
  }
}

TEST(DeflateEncoder, MatchesAgainAcrossNoise) {
  // A block repeated, where long matches abound; noise, where the long
  // chains are left out; and the block again, still matched back across the
  // noise in long matches.
  const Bytes block = Noise(2000, 43);
  const Bytes noise = Noise(20000, 41);
  Bytes input;
  for (int i = 0; i < 3; ++i) input.insert(input.end(), block.begin(), block.end());
  input.insert(input.end(), noise.begin(), noise.end());
  const std::size_t copyAt = input.size();
  input.insert(input.end(), block.begin(), block.end());
  ASSERT_LT(copyAt, 32506u);
  const Bytes ours = Compress(input);
  ExpectRoundTrip(input, ours);
  const auto symbols = deflate::testing::StreamSymbols(ours);
  ASSERT_TRUE(symbols.has_value());
  std::size_t at = 0, inCopy = 0;
  for (const deflate::testing::StreamSymbol& symbol :
       symbols.value_or(std::vector<deflate::testing::StreamSymbol>{})) {
    if (at >= copyAt) ++inCopy;
    at += symbol.length == 0 ? 1 : symbol.length;
  }
  // Matches of 258 bytes would take 8.
  EXPECT_LE(inCopy, 10u);
}

TEST(DeflateEncoder, MatchesIntoNoiseWhereLongMatchesCameBack) {
  // Noise, where the long chains are left out, holding a string and, nearer,
  // a decoy that shares its first 20 bytes; then words, where long matches
  // abound and the long chains come back; then the string again, which must
  // be matched back to the string itself, not to the decoy.
  Bytes input = Noise(12000, 51);
  const Bytes string = Noise(300, 52);
  constexpr std::size_t kStringAt = 9000, kDecoyAt = 11000;
  std::copy(string.begin(), string.end(), input.begin() + kStringAt);
  std::copy(string.begin(), string.begin() + 20, input.begin() + kDecoyAt);
  const Bytes words = Noise(std::size_t{16} * 10, 53);
  const Bytes picks = Noise(1500, 54, 16), between = Noise(1500, 55);
  for (std::size_t i = 0; i < 1500; ++i) {
    input.push_back(between[i]);
    const auto word = words.begin() + std::ptrdiff_t{10} * picks[i];
    input.insert(input.end(), word, word + 10);
  }
  const std::size_t copyAt = input.size();
  ASSERT_LT(copyAt - kStringAt, 32506u);
  input.insert(input.end(), string.begin(), string.end());
  const Bytes ours = Compress(input);
  ExpectRoundTrip(input, ours);
  const auto symbols = deflate::testing::StreamSymbols(ours);
  ASSERT_TRUE(symbols.has_value());
  std::size_t at = 0;
  for (const deflate::testing::StreamSymbol& symbol :
       symbols.value_or(std::vector<deflate::testing::StreamSymbol>{})) {
    if (at >= copyAt - 1 && symbol.length != 0) {
      EXPECT_EQ(at - symbol.distance, kStringAt + (at - copyAt));
      EXPECT_GE(symbol.length, 200u);
      break;
    }
    at += symbol.length == 0 ? 1 : symbol.length;
  }
}

// Boundaries 1024 symbols apart, each stretch of literals spread evenly
// over the 16 bytes from its letter's first: 'a' for 0 to 15, and so on.
std::vector<deflate::internal::Boundary> Stretches(const std::string& letters) {
  deflate::internal::Boundary at{};
  at.freq.Reset();
  std::vector<deflate::internal::Boundary> boundaries{at};
  for (const char letter : letters) {
    for (int i = 0; i < 1024; ++i) {
      at.freq.CountLiteral(static_cast<std::uint8_t>((letter - 'a') * 16 + i % 16));
    }
    at.symbols += 1024;
    at.end += 1024;
    boundaries.push_back(at);
  }
  return boundaries;
}

TEST(DeflateBlocks, EndWhereTheSymbolsChange) {
  struct Division {
    std::string stretches;
    std::vector<std::uint32_t> ends;
  };
  const Division cases[] = {
      {"a", {1}},
      {"aaaaaaaaaaaaaaaa", {16}},
      {"aaaabbbb", {4, 8}},
      {"aabbaa", {2, 4, 6}},
      {"aaaaaaaaaaaaaaab", {15, 16}},
      {"abcdefghijklmnop", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const Division& c : cases) {
    SCOPED_TRACE(c.stretches);
    const std::vector<deflate::internal::Boundary> boundaries = Stretches(c.stretches);
    std::uint32_t ends[deflate::internal::kMaxBoundaries];
    const std::uint32_t count = deflate::internal::DivideIntoBlocks(boundaries, ends);
    EXPECT_EQ(std::vector<std::uint32_t>(ends, ends + count), c.ends);
  }
}

TEST(DeflateEncoder, EmptyInput) {
  Collect sink;
  deflate::Encoder encoder(sink);
  EXPECT_FALSE(encoder.Write({}).Failed());
  EXPECT_FALSE(encoder.Finish().Failed());
  EXPECT_EQ(sink.emptyPieces, 0);
  ExpectRoundTrip({}, sink.out);
}

// A finished stream takes nothing more: every later Write, of bytes or of
// none, and a second Finish fail, and the consumer gets no byte after the
// trailer, so the stream stays whole.
TEST(DeflateEncoder, WriteAndFinishFailOnceFinished) {
  const Bytes input = Noise(5000, 3, 8);
  Collect sink;
  deflate::Encoder encoder(sink);
  ASSERT_FALSE(encoder.Write(input).Failed());
  ASSERT_FALSE(encoder.Finish().Failed());
  const Bytes stream = sink.out;
  EXPECT_TRUE(encoder.Write(input).Failed());
  EXPECT_TRUE(encoder.Write({}).Failed());
  EXPECT_TRUE(encoder.Finish().Failed());
  EXPECT_TRUE(encoder.Finish().Failed());
  EXPECT_TRUE(encoder.Write(input).Failed());
  EXPECT_TRUE(sink.out == stream);
  ExpectRoundTrip(input, sink.out);
}

TEST(DeflateEncoder, ConsumerFailureIsReturnedUnchangedAndSticky) {
  const Bytes input = Noise(300000, 9, 64);
  for (const std::size_t limit : {0, 1, 100, 16383, 100000}) {
    SCOPED_TRACE(limit);
    auto sink =
        testsupport::FailingSink::PastBytes(limit, [](const char* what) { ADD_FAILURE() << what; });
    deflate::Encoder encoder(sink);
    base::Error first;
    for (std::size_t pos = 0; pos < input.size() && !first.Failed(); pos += 10000) {
      first = encoder.Write({input.data() + pos, 10000});
    }
    if (!first.Failed()) first = encoder.Finish();
    EXPECT_TRUE(sink.Failed());
    EXPECT_EQ(first, testsupport::FailingSink::kFullText);
    EXPECT_EQ(encoder.Write({input.data(), 100}), testsupport::FailingSink::kFullText);
    EXPECT_EQ(encoder.Finish(), testsupport::FailingSink::kFullText);
  }
}

// The bit writer's budget, kMaxPending bits between two commits, after every
// count of bits that a commit can leave over: the bytes are those of the
// same bits packed one at a time, least significant first.
TEST(DeflateBitWriter, KeepsEveryBitOfAFullBudgetAfterAnyRemainder) {
  using deflate::internal::BitWriter;
  const std::uint64_t pattern = 0xB5C3'96E1'D2A7'4F0Dull;
  for (unsigned lead = 0; lead <= 7; ++lead) {
    SCOPED_TRACE(lead);
    // (bits, value), 0 bits for a commit: lead bits, a commit, the budget in
    // three pieces, a commit, and a byte.
    const std::vector<std::pair<unsigned, std::uint64_t>> pieces = {
        {lead, 0x55},       {0, 0}, {20, pattern}, {28, pattern >> 20},
        {8, pattern >> 48}, {0, 0}, {8, 0xA5}};
    static_assert(20 + 28 + 8 == BitWriter::kMaxPending);
    Collect sink;
    std::uint8_t buffer[256];
    BitWriter writer(buffer, sizeof buffer, sink);
    std::vector<bool> bits;
    for (const auto& [count, value] : pieces) {
      if (count == 0) {
        writer.Commit();
        continue;
      }
      const std::uint64_t masked = value & ((std::uint64_t{1} << count) - 1);
      writer.Put(masked, count);
      for (unsigned i = 0; i < count; ++i) bits.push_back((masked >> i & 1) != 0);
    }
    writer.AlignToByte();
    writer.Drain();
    Bytes expected((bits.size() + 7) / 8);
    for (std::size_t i = 0; i < bits.size(); ++i) {
      if (bits[i]) expected[i / 8] = static_cast<std::uint8_t>(expected[i / 8] | 1 << (i % 8));
    }
    EXPECT_TRUE(sink.out == expected);
    EXPECT_EQ(sink.emptyPieces, 0);
  }
}

TEST(DeflateAdler32, MatchesZlibAtAnyLengthAndAlignment) {
  const Bytes data = Noise(300000, 13);
  const Bytes ones(200064, 0xFF);  // the largest sums
  using Kernel = std::uint32_t (*)(std::uint32_t, std::span<const std::uint8_t>);
  const auto kernels = testsupport::CodePaths<Kernel>(deflate::adler32::Sse2,
                                                      deflate::adler32::Avx2, deflate::Adler32);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (const std::size_t n : {5551, 5552, 5553, 65535, 65536, 65537, 131072 + 33, 199999}) {
    lengths.push_back(n);
  }
  for (const auto& kernel : kernels) {
    SCOPED_TRACE(kernel.name);
    for (const Bytes* source : {&data, &ones}) {
      for (const std::size_t n : lengths) {
        for (const std::size_t offset : {0, 1, 7, 15, 31}) {
          const std::uint8_t* p = source->data() + offset;
          ASSERT_EQ(kernel.run(1, {p, n}), zlibref::Adler32(1, {p, n}))
              << n << " bytes at offset " << offset;
          // From a running value too.
          const std::uint32_t start = 0xFFF0FFF0 % 65521 | (65520u << 16);
          ASSERT_EQ(kernel.run(start, {p, n}), zlibref::Adler32(start, {p, n}));
        }
      }
    }
  }
}

#if defined(S2P_BENCH_IMAGES)
// The bench screenshots' pixels, as unfiltered RGB rows. (Sizes are compared
// with zlib's by the benchmark, on the filtered rows that PNG compresses.)
TEST(DeflateRoundTrip, BenchScreenshots) {
  const std::filesystem::path dir = S2P_BENCH_IMAGES;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no " << dir;
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".png") paths.push_back(entry.path());
  }
  ASSERT_FALSE(paths.empty());
  for (const auto& path : paths) {
    SCOPED_TRACE(path.filename().string());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    image.format = PNG_FORMAT_RGB;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
    const Bytes ours = Compress(pixels, [] { return std::size_t{11521}; });
    ExpectRoundTrip(pixels, ours);
  }
}
#endif

}  // namespace
