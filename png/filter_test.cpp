/*
 * Checks the vectorised row filters and alpha helpers against simple reference code or against
 * results known in advance. The reference filter, its cost and its choice are first pinned with
 * hand-worked rows, because the random and exhaustive filter tests then take its output as the
 * expected answer. Those tests hand the same input to the SSE2 and AVX2 functions by way of
 * CodePaths, with a named trace for each. Filter input and output lie in RowBuffers, since the
 * fast code needs padding after a row. The random generators have fixed seeds, so a failure
 * repeats on the next run.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "png/fast_paths.h"
#include "png/filter_fast.h"
#include "png/pixels.h"
#include "png/row_buffer.h"
#include "png/testing/encode_reference.h"
#include "png/testing/filter_reference.h"
#include "tests/support/code_paths.h"
#include "tests/support/test_images.h"

namespace png {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ReferenceFilter, WorkedExamples) {
  struct Case {
    const char* name;
    Filter filter;
    Bytes cur;
    Bytes prev;
    std::size_t bpp;
    Bytes filtered;
  };
  // Average traced at byte 3: left is cur[0] = 10, above is prev[3] = 45, their mean 27.5 rounds
  // down to 27, and 40 - 27 = 13. In the first three bytes left counts as 0, so byte 0 gives 10 -
  // 5 / 2 = 8.
  const Bytes cur = {10, 20, 30, 40, 50, 60};
  const Bytes prev = {5, 25, 35, 45, 40, 70};
  // For the Paeth cases, byte 1 has a = cur[0], b = prev[1], c = prev[0].
  const Case cases[] = {
      {"none", Filter::None, cur, prev, 3, {10, 20, 30, 40, 50, 60}},
      {"sub: zero left of the first pixel", Filter::Sub, cur, prev, 3, {10, 20, 30, 30, 30, 30}},
      {"up wraps", Filter::Up, cur, prev, 3, {5, 251, 251, 251, 10, 246}},
      {"average rounds down", Filter::Average, cur, prev, 3, {8, 8, 13, 13, 20, 10}},
      {"paeth near a", Filter::Paeth, {100, 200}, {10, 10}, 1, {100 - 10, 200 - 100}},
      {"paeth near b", Filter::Paeth, {10, 200}, {5, 45}, 1, {5, 200 - 45}},
      {"paeth near c", Filter::Paeth, {10, 200}, {15, 20}, 1, {251, 200 - 15}},
      {"paeth tie a, c goes to a", Filter::Paeth, {80, 200}, {100, 110}, 1, {236, 200 - 80}},
      {"paeth tie b, c goes to b", Filter::Paeth, {110, 200}, {100, 80}, 1, {10, 200 - 80}},
  };
  // Paeth traced for the tie of a and c: a = 80, b = 110, c = 100 give the estimate 80 + 110 - 100
  // = 90, at distances 10, 20 and 10. The tie goes to a, so the byte is 200 - 80.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reference::FilterRow(c.filter, c.cur, c.prev, c.bpp), c.filtered);
  }
}

TEST(ReferenceFilter, CostIsTheMagnitudeOfTheSignedByte) {
  struct Case {
    std::uint8_t byte;
    std::uint64_t cost;
  };
  // 128 reads as -128, whose magnitude does not fit a signed byte, so it is the edge case here;
  // 129 reads as -127 and costs 127.
  const Case cases[] = {{0, 0}, {1, 1}, {127, 127}, {128, 128}, {129, 127}, {255, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.byte));
    EXPECT_EQ(reference::FilterCost(Bytes{c.byte}), c.cost);
  }
  // Costs add up over the row: 1 + 128 + 3 = 132.
  EXPECT_EQ(reference::FilterCost(Bytes{255, 128, 3}), 132u);
}

// Each byte of a one-byte-a-pixel row repeated bpp times: the filters and
// their order stay the same, and the fast code can take it.
Bytes Widen(const Bytes& row, std::size_t bpp) {
  Bytes out;
  // The byte bpp places to the left is then the old left neighbour, so each candidate's cost is
  // multiplied by bpp and both order and ties survive. With bpp 3, {1, 2} becomes {1, 1, 1, 2, 2,
  // 2}.
  for (const std::uint8_t b : row) out.insert(out.end(), bpp, b);
  return out;
}

TEST(FilterChoice, CheapestWinsAndTiesGoToTheEarlierCandidate) {
  struct Case {
    const char* name;
    Bytes cur;
    Bytes prev;
    Filter expected;
  };
  const Case cases[] = {
      {"all zero: every candidate ties", {0, 0, 0, 0}, {0, 0, 0, 0}, Filter::Up},
      {"same as the row above", {9, 200, 3, 7}, {9, 200, 3, 7}, Filter::Up},
      {"first row: Paeth equals Sub and beats it by order",
       {1, 2, 3, 4},
       {0, 0, 0, 0},
       Filter::Paeth},
      {"first row: Up equals None and beats it by order", {9, 1, 9, 1}, {0, 0, 0, 0}, Filter::Up},
      {"zeros under a busy row", {0, 0, 0, 0}, {50, 90, 20, 70}, Filter::None},
      {"flat row", {7, 7, 7, 7}, {0, 100, 0, 100}, Filter::Sub},
      {"averages", {0, 50, 75, 87}, {0, 100, 100, 100}, Filter::Average},
  };
  // Two cases traced: {0, 50, 75, 87} under {0, 100, 100, 100} is predicted exactly by Average
  // (50, 75, then 87 from 87.5), so its cost is 0. Zeros under a busy row cost 0 with Sub as well
  // as None, which pins None ahead of Sub.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reference::ChooseFilter(c.cur, c.prev, 1), c.expected);
    for (const std::size_t bpp : {3, 4}) {
      SCOPED_TRACE("bytes a pixel: " + std::to_string(bpp));
      const Bytes cur = Widen(c.cur, bpp);
      const Bytes prev = Widen(c.prev, bpp);
      // Confirms that widening kept the expected choice, so a mismatch below points at the fast
      // code and not at the test data.
      EXPECT_EQ(reference::ChooseFilter(cur, prev, bpp), c.expected);
      RowBuffer curRow(cur.size()), prevRow(prev.size()), out(cur.size());
      std::memcpy(curRow.data(), cur.data(), cur.size());
      std::memcpy(prevRow.data(), prev.data(), prev.size());
      EXPECT_EQ(fast::FilterRow(curRow.data(), prevRow.data(), cur.size(), bpp, out.data()),
                c.expected);
    }
  }
}

using testsupport::CodePath;
using testsupport::CodePaths;

using FastFilterRow = Filter (*)(const std::uint8_t*, const std::uint8_t*, std::size_t, std::size_t,
                                 std::uint8_t*);
using FastApply = void (*)(Filter, const std::uint8_t*, const std::uint8_t*, std::size_t,
                           std::size_t, std::uint8_t*);

// A row in a RowBuffer, with noise after its end that the fast code must not
// count.
struct PaddedRow {
  PaddedRow(const Bytes& bytes, std::mt19937& rng) : buffer(bytes.size()) {
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    // The noise starts right after the last row byte, not at some aligned position. A path that
    // added padding to its costs could then pick another filter than the reference, which sees
    // only the row.
    for (std::size_t i = 0; i < kRowPadding; ++i) {
      buffer.data()[bytes.size() + i] = static_cast<std::uint8_t>(rng());
    }
  }
  RowBuffer buffer;
};

// A failed ASSERT here returns from this helper only; the calling test goes on with its next row.
void ExpectFastMatchesReference(const Bytes& cur, const Bytes& prev, std::size_t bpp,
                                std::mt19937& rng) {
  const Filter expected = reference::ChooseFilter(cur, prev, bpp);
  const Bytes filtered = reference::FilterRow(expected, cur, prev, bpp);
  const PaddedRow curRow(cur, rng), prevRow(prev, rng);
  for (const CodePath<FastFilterRow>& path :
       CodePaths<FastFilterRow>(fast::FilterRowSse2, fast::FilterRowAvx2, fast::FilterRow)) {
    SCOPED_TRACE(path.name);
    // A new buffer for each path, so that bytes left by an earlier path cannot pass for this one's
    // output.
    RowBuffer out(cur.size());
    const Filter chosen =
        path.run(curRow.buffer.data(), prevRow.buffer.data(), cur.size(), bpp, out.data());
    ASSERT_EQ(chosen, expected);
    // Compares the row's own bytes only; the fast code may write anything into the padding after
    // them.
    ASSERT_EQ(Bytes(out.data(), out.data() + cur.size()), filtered);
  }
}

// Rows of every kind MakeImage makes, in both layouts; the four-byte rows are
// un-premultiplied from random alpha, as an encode would make them.
TEST(FastFilter, MatchesTheReferenceOnRandomRows) {
  std::mt19937 rng(42);
  std::vector<std::int64_t> widths;
  // At three bytes a pixel, widths 1 to 80 give row lengths with every remainder modulo 32, so
  // each possible tail after whole 16-byte or 32-byte vectors occurs.
  for (std::int64_t w = 1; w <= 80; ++w) widths.push_back(w);
  for (const std::int64_t w : {127, 128, 129, 640, 1365, 1920, 3840, 4001}) widths.push_back(w);
  for (const test::Alpha alpha : {test::Alpha::Opaque, test::Alpha::Random, test::Alpha::Mixed}) {
    const std::size_t bpp = alpha == test::Alpha::Opaque ? 3 : 4;
    for (const std::int64_t w : widths) {
      SCOPED_TRACE("width " + std::to_string(w) + ", bytes a pixel " + std::to_string(bpp));
      const test::TestImage image =
          test::MakeImage(w, w < 200 ? 12 : 4, alpha, static_cast<std::uint32_t>(rng()));
      // The first row is filtered against zeros, as PNG defines it.
      Bytes prev(static_cast<std::size_t>(w) * bpp, 0);
      for (std::int64_t y = 0; y < image.height; ++y) {
        Bytes cur;
        for (std::int64_t x = 0; x < w; ++x) {
          const std::uint8_t* p = image.Pixel(x, y);
          const auto pixel = reference::Unpremultiply({p[0], p[1], p[2], p[3]});
          // With bpp 3 this leaves out the alpha byte.
          cur.insert(cur.end(), pixel.begin(), pixel.begin() + bpp);
        }
        ExpectFastMatchesReference(cur, prev, bpp, rng);
        // The next row is predicted from this row's unfiltered bytes, not from the filtered ones.
        prev = cur;
      }
    }
  }
}

// Every combination of left (a), above (b) and upper-left (c) byte: byte i
// of pixel 2k + 1 of a row has a = cur[i - 4], b = prev[i], c = prev[i - 4].
TEST(FastFilter, PaethAndAverageAgreeOnEveryNeighbourhood) {
  // The 65536 pairs (a, b) sit four to a pixel, and each such pixel needs a partner before it that
  // holds a and c: 2 * 16384 = 32768 pixels, or 131072 bytes. The outer loop supplies the 256
  // values of c.
  constexpr std::size_t kPixels = 2 * 256 * 256 / 4;
  constexpr std::size_t n = kPixels * 4;
  std::mt19937 rng(7);
  Bytes cur(n), prev(n);
  for (int c = 0; c < 256; ++c) {
    for (std::size_t ab = 0; ab < 65536; ++ab) {
      // For ab = 262, k is 65 and byte is 522: cur[522] = 6 is a, prev[526] = 1 is b and prev[522]
      // is c, all for the filtered byte 526.
      const std::size_t byte = (ab / 4) * 8 + ab % 4;  // in pixel 2k, k = ab / 4
      cur[byte] = static_cast<std::uint8_t>(ab & 0xFF);
      // The prediction does not depend on the byte being filtered, so any value will do.
      cur[byte + 4] = static_cast<std::uint8_t>(rng());
      prev[byte] = static_cast<std::uint8_t>(c);
      prev[byte + 4] = static_cast<std::uint8_t>(ab >> 8);
    }
    const PaddedRow curRow(cur, rng), prevRow(prev, rng);
    for (const Filter filter : {Filter::Paeth, Filter::Average}) {
      const Bytes expected = reference::FilterRow(filter, cur, prev, 4);
      // ApplyFilter is told which filter to use, so both get the full set of neighbourhoods;
      // FilterRow would choose one by cost.
      for (const CodePath<FastApply>& path :
           CodePaths<FastApply>(fast::ApplyFilterSse2, fast::ApplyFilterAvx2)) {
        SCOPED_TRACE(std::string(path.name) + ", c = " + std::to_string(c));
        RowBuffer out(n);
        path.run(filter, curRow.buffer.data(), prevRow.buffer.data(), n, 4, out.data());
        ASSERT_EQ(std::memcmp(out.data(), expected.data(), n), 0);
      }
    }
  }
}

TEST(FastPixels, UnpremultiplyMatchesTheReferenceForEveryColourAndAlpha) {
  Bytes rgba;
  for (int a = 0; a < 256; ++a) {
    for (int v = 0; v < 256; ++v) {
      // Red and green each take all 256 values at every alpha, including colours above alpha,
      // which correct premultiplied data never has. Red and green always differ, so swapping them
      // would show.
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v),
                               static_cast<std::uint8_t>(v / 2), static_cast<std::uint8_t>(a)});
    }
  }
  Bytes fast(rgba.size());
  // The local vector named fast does not get in the way here: a name before :: is looked up among
  // namespaces and types only.
  fast::Unpremultiply(rgba.data(), rgba.size() / 4, fast.data());
  // The pixel number in a failure message is 256 * a + v, so pixel 33000 means alpha 128 and v
  // 232.
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const auto expected =
        reference::Unpremultiply({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]});
    ASSERT_EQ(Bytes(fast.begin() + i, fast.begin() + i + 4),
              Bytes(expected.begin(), expected.end()))
        << "pixel " << i / 4;
  }
}

TEST(FastPixels, DropAlphaKeepsTheColourBytes) {
  using DropAlphaFunction = bool (*)(const std::uint8_t*, std::size_t, std::uint8_t*);
  const auto paths =
      CodePaths<DropAlphaFunction>(fast::DropAlphaSse2, fast::DropAlphaAvx2, fast::DropAlpha);
  std::mt19937 rng(3);
  // Covers widths 1 to 40 one by one, then 137, 234 and so on in steps of 97 up to 1010.
  for (std::size_t width = 1; width <= 1100; width += width < 40 ? 1 : 97) {
    Bytes rgba(width * 4);
    for (auto& b : rgba) b = static_cast<std::uint8_t>(rng());
    Bytes expected;
    for (std::size_t x = 0; x < width; ++x) {
      const auto at = rgba.begin() + static_cast<std::ptrdiff_t>(4 * x);
      expected.insert(expected.end(), at, at + 3);
    }
    for (const auto& [name, dropAlpha] : paths) {
      SCOPED_TRACE(std::string(name) + ", width " + std::to_string(width));
      RowBuffer out(width * 3);
      // Makes the false answer certain: the random alphas of a narrow row could all be 255, and
      // after the first path they all are.
      rgba[4 * (width / 2) + 3] = 254;
      EXPECT_FALSE(dropAlpha(rgba.data(), width, out.data()));
      // The colour bytes must be complete even when the answer is false.
      EXPECT_EQ(Bytes(out.data(), out.data() + width * 3), expected);
      for (std::size_t x = 0; x < width; ++x) rgba[4 * x + 3] = 255;
      EXPECT_TRUE(dropAlpha(rgba.data(), width, out.data()));
      // Any one alpha byte below 255 is seen.
      for (const std::size_t x : {std::size_t{0}, width - 1, width / 3}) {
        rgba[4 * x + 3] = 0;
        EXPECT_FALSE(dropAlpha(rgba.data(), width, out.data())) << x;
        rgba[4 * x + 3] = 255;
      }
    }
  }
}

TEST(FastPixels, IsOpaqueFindsAnyAlphaBelow255) {
  for (const std::size_t gap : {0, 8}) {
    for (std::int64_t width = 1; width <= 40; width += 3) {
      for (std::int64_t height = 1; height <= 3; ++height) {
        test::TestImage image = test::MakeImage(width, height, test::Alpha::Opaque, 1, gap);
        ASSERT_TRUE(fast::IsOpaque(image.View()));
        for (std::int64_t y = 0; y < height; ++y) {
          for (std::int64_t x = 0; x < width; ++x) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " pixel " +
                         std::to_string(x) + "," + std::to_string(y));
            // Rows are stride bytes apart, which can be more than width * 4.
            std::uint8_t& alpha = image.pixels[y * image.stride + x * 4 + 3];
            // 254 differs from 255 in the lowest bit alone, so a check that looks at only the
            // upper bits would miss it.
            alpha = 254;
            ASSERT_FALSE(fast::IsOpaque(image.View()));
            alpha = 255;
          }
        }
      }
    }
  }
  // Long enough for the blockwise check of contiguous rows.
  test::TestImage big = test::MakeImage(1500, 7, test::Alpha::Opaque, 2);
  ASSERT_TRUE(fast::IsOpaque(big.View()));
  // Offsets 3 and 4099 are both 3 modulo 4 and so are alpha bytes; 4099 is the first one past 4096
  // bytes.
  for (const std::size_t at : {std::size_t{3}, std::size_t{4099}, big.pixels.size() - 1}) {
    big.pixels[at] = 0;
    EXPECT_FALSE(fast::IsOpaque(big.View())) << at;
    big.pixels[at] = 255;
  }
}

// Each path's alpha check alone (IsOpaque above takes one of them), on runs
// of every length around its steps of four vectors and its checkpoints every
// 4 KiB, with colour bytes of any value and one alpha byte below 255
// anywhere.
TEST(FastPixels, AlphaCheckOfEachPathFindsAnyAlphaBelow255) {
  using AlphaCheck = bool (*)(const std::uint8_t*, std::size_t);
  const auto paths = CodePaths<AlphaCheck>(fast::AlphaAllOpaqueSse2, fast::AlphaAllOpaqueAvx2);
  std::vector<std::size_t> lengths;
  // Length 0 is included: an empty run counts as opaque.
  for (std::size_t n = 0; n <= 80; ++n) lengths.push_back(n);
  // 1024 pixels are 4096 bytes, so these lengths fall just below, on and just above the 4 KiB
  // checkpoints.
  for (const std::size_t n : {1023, 1024, 1025, 2047, 2048, 2049, 5000}) lengths.push_back(n);
  std::mt19937 rng(4);
  for (const std::size_t pixels : lengths) {
    Bytes rgba(pixels * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
      rgba[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(rng());
    }
    std::vector<std::size_t> below;
    // Long runs are sampled every 7 pixels. As 7 is odd, the samples still reach every pixel
    // position within a vector of 4 or 8 pixels and within a step of four vectors.
    for (std::size_t x = 0; x < pixels; x += pixels <= 80 ? 1 : 7) below.push_back(x);
    // The step of 7 can miss the last pixel, so it is added; testing it twice does no harm.
    // Without the guard, pixels - 1 would wrap around for an empty run.
    if (pixels > 0) below.push_back(pixels - 1);
    for (const auto& [name, allOpaque] : paths) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(pixels) + " pixels");
      // The second argument counts bytes here, while dropAlpha above takes pixels.
      ASSERT_TRUE(allOpaque(rgba.data(), rgba.size()));
      for (const std::size_t x : below) {
        rgba[4 * x + 3] = 254;
        ASSERT_FALSE(allOpaque(rgba.data(), rgba.size())) << "pixel " << x;
        // Restored before the next position, so that each call sees exactly one alpha byte below
        // 255.
        rgba[4 * x + 3] = 255;
      }
    }
  }
}

}  // namespace
}  // namespace png
