/*
 * Encodes synthetic images and judges the PNG stream in two ways: byte for byte against the plain
 * reference encoder, and by decoding it and comparing the pixels with the source image. Images are
 * built in memory, passed through Encode into a memory sink, and read back with ReadPng; the
 * helpers at the top chain these steps. Expected pixels and filter choices come from the reference
 * code rather than from the fast path. Other tests look at chunk layout, refused sizes and failing
 * writes, and the last one checks that the reader itself turns down damaged files.
 */
#include "png/png.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "png/pixels.h"
#include "png/stream.h"
#include "png/testing/encode_reference.h"
#include "png/testing/filter_reference.h"
#include "tests/support/failing_sink.h"
#include "tests/support/png_reader.h"
#include "tests/support/test_images.h"

namespace png {
namespace {

using test::Alpha;
using test::MakeImage;
using test::MemorySink;
using test::TestImage;
using testsupport::DecodedPng;
using testsupport::ReadPng;

// A failed encode is recorded but does not stop the caller, which then gets whatever bytes the
// sink had taken by then.
std::vector<std::uint8_t> EncodeToBytes(const ImageView& image) {
  MemorySink sink;
  const base::Error error = Encode(image, sink);
  EXPECT_EQ(error, "");
  return sink.bytes;
}

// The error text is read only when the expectation fails, since a decoded result holds none. The
// caller then gets a default DecodedPng, so its own checks run on that instead of on a missing
// value.
DecodedPng EncodeAndRead(const ImageView& image) {
  const std::vector<std::uint8_t> bytes = EncodeToBytes(image);
  auto decoded = ReadPng(bytes);
  EXPECT_TRUE(decoded.has_value()) << decoded.error();
  return decoded.value_or(DecodedPng{});
}

// What a decoder must give back: the colour un-premultiplied where alpha is
// not 255.
std::vector<std::uint8_t> ExpectedRgba(const TestImage& image) {
  std::vector<std::uint8_t> out;
  // Pixels are fetched by coordinate, so bytes between rows never enter the result and it compares
  // directly with the reader's tightly packed rgba.
  for (std::int64_t y = 0; y < image.height; ++y) {
    for (std::int64_t x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.Pixel(x, y);
      const auto pixel = reference::Unpremultiply({p[0], p[1], p[2], p[3]});
      out.insert(out.end(), pixel.begin(), pixel.end());
    }
  }
  return out;
}

// Every row's type byte must be the one the cost rule picks, recomputed from
// the decoded rows themselves.
void ExpectFilterChoices(const DecodedPng& png) {
  // Length of a row in samples, without the filter-type byte: the types are kept apart in
  // filterTypes, so row y starts at y * n.
  const std::size_t n = std::size_t{png.width} * png.BytesPerPixel();
  // Stands in for the row above the first, which PNG filters take as all zeros.
  const std::vector<std::uint8_t> zeros(n, 0);
  for (std::size_t y = 0; y < png.height; ++y) {
    const std::span<const std::uint8_t> row(png.samples.data() + y * n, n);
    const std::span<const std::uint8_t> prev = y == 0
                                                   ? std::span<const std::uint8_t>(zeros)
                                                   : std::span(png.samples.data() + (y - 1) * n, n);
    ASSERT_EQ(png.filterTypes[y],
              static_cast<std::uint8_t>(reference::ChooseFilter(row, prev, png.BytesPerPixel())))
        << "row " << y;
  }
}

// The stored colour is V * 65535 / A / 256, cut to 8 bits. For 64 at alpha 128: 32767, then 127,
// not 128. For 200 at alpha 128: 102398, then 399, which wraps to 143. For 101 at alpha 50:
// 132380, then 517, which wraps to 5. A colour above its alpha therefore wraps instead of clamping
// to 255.
TEST(Encode, UnpremultipliesColourWithWrapAround) {
  struct Case {
    const char* name;
    std::array<std::uint8_t, 4> premultiplied;
    std::array<std::uint8_t, 4> stored;
  };
  const Case cases[] = {
      {"transparent clears the colour", {10, 20, 30, 0}, {0, 0, 0, 0}},
      {"half alpha doubles", {64, 128, 0, 128}, {127, 255, 0, 128}},
      {"colour above alpha wraps", {200, 100, 50, 128}, {143, 199, 99, 128}},
      {"low alpha", {101, 0, 0, 50}, {5, 0, 0, 50}},
      {"alpha 1", {1, 0, 0, 1}, {255, 0, 0, 1}},
      {"opaque is unchanged", {1, 2, 3, 255}, {1, 2, 3, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reference::Unpremultiply(c.premultiplied), c.stored);
    std::array<std::uint8_t, 4> fast{};
    fast::Unpremultiply(c.premultiplied.data(), 1, fast.data());
    EXPECT_EQ(fast, c.stored);

    // A second, transparent pixel keeps colour type 6 for the opaque case.
    const std::array<std::uint8_t, 8> pixels = {
        c.premultiplied[0], c.premultiplied[1], c.premultiplied[2], c.premultiplied[3], 0, 0, 0, 0};
    // Two pixels, one row, stride 8. knownOpaque keeps its default of false, so the encoder looks
    // at the alpha bytes and finds the 0 of the second pixel.
    const DecodedPng png = EncodeAndRead({pixels.data(), 2, 1, 8});
    ASSERT_EQ(png.colourType, 6);
    EXPECT_EQ(std::vector<std::uint8_t>(png.rgba.begin(), png.rgba.begin() + 4),
              std::vector<std::uint8_t>(c.stored.begin(), c.stored.end()));
  }
}

// Each case starts from an opaque image and lowers at most one alpha byte, so a single pixel
// decides between colour types 2 and 6. The chosen spots include the very first and very last
// pixel, where a scan that starts late or stops early would go wrong.
TEST(Encode, ColourTypeAndRowLength) {
  struct Case {
    const char* name;
    std::int64_t width;
    std::int64_t height;
    std::size_t gap;
    std::int64_t alphaX;  // the one pixel with alpha below 255, or -1
    std::int64_t alphaY;
    std::uint8_t alpha;
    std::uint8_t colourType;
  };
  const Case cases[] = {
      {"all opaque", 7, 5, 0, -1, 0, 255, 2},
      {"all opaque, wide", 1000, 3, 0, -1, 0, 255, 2},
      {"bytes between rows do not count", 9, 4, 12, -1, 0, 255, 2},
      {"one alpha 254 in the last pixel", 7, 5, 0, 6, 4, 254, 6},
      {"one alpha 0 in the first pixel", 7, 5, 0, 0, 0, 0, 6},
      {"one alpha in a wide image", 1000, 3, 0, 998, 2, 128, 6},
      {"one alpha in a padded image", 9, 4, 12, 8, 3, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImage image = MakeImage(c.width, c.height, Alpha::Opaque, 7, c.gap);
    for (std::int64_t y = 0; y < c.height; ++y) {
      // Gap bytes that would not be opaque if they were pixels.
      std::memset(image.pixels.data() + y * image.stride + c.width * 4, 0, c.gap);
    }
    // With alphaX at -1 the image stays opaque and alphaY and alpha go unused. Otherwise the + 3
    // picks the alpha byte: in the 7x5 image with 28-byte rows, pixel (6, 4) has it at 4 * 28 + 6
    // * 4 + 3 = 139, the last of 140 bytes.
    if (c.alphaX >= 0) {
      image.pixels[c.alphaY * image.stride + c.alphaX * 4 + 3] = c.alpha;
    }
    const DecodedPng png = EncodeAndRead(image.View());
    EXPECT_EQ(png.colourType, c.colourType);
    const std::size_t bytesPerPixel = c.colourType == 6 ? 4 : 3;
    // Each row carries one filter-type byte before its samples: 7x5 gives 5 * (1 + 21) = 110 bytes
    // when opaque and 5 * (1 + 28) = 145 with alpha.
    EXPECT_EQ(png.inflated.size(), c.height * (1 + bytesPerPixel * c.width));
    // The expectation is computed after the alpha edit, so a colour now above its lowered alpha is
    // expected in its wrapped form.
    EXPECT_EQ(png.rgba, ExpectedRgba(image));
    EXPECT_EQ(reference::IsOpaque(image.View()), c.colourType == 2);
    EXPECT_EQ(fast::IsOpaque(image.View()), c.colourType == 2);
  }
}

// A caller may state that every alpha is 255; the encoder then trusts it and
// reads no alpha byte. Otherwise it decides by looking, with the same result
// for an image that is opaque.
TEST(Encode, OpacityStatedOrChecked) {
  struct Case {
    const char* name;
    std::size_t gap;
    Alpha alpha;
    bool knownOpaque;
    std::uint8_t colourType;
  };
  const Case cases[] = {
      {"opaque, checked", 0, Alpha::Opaque, false, 2},
      {"opaque, stated", 0, Alpha::Opaque, true, 2},
      {"opaque with gaps of alpha 0, checked", 8, Alpha::Opaque, false, 2},
      {"opaque with gaps of alpha 0, stated", 8, Alpha::Opaque, true, 2},
      {"with alpha, checked", 0, Alpha::Mixed, false, 6},
      {"with alpha, stated opaque: alpha is not read", 0, Alpha::Mixed, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImage image = MakeImage(61, 23, c.alpha, 12, c.gap);
    // Zero bytes in the gaps would read as alpha 0 if a scan ran past the end of a row, and the
    // checked case would then come out as colour type 6.
    for (std::int64_t y = 0; y < image.height; ++y) {
      std::memset(image.pixels.data() + y * image.stride + image.width * 4, 0, c.gap);
    }
    ImageView view = image.View();
    view.knownOpaque = c.knownOpaque;
    const std::vector<std::uint8_t> bytes = EncodeToBytes(view);
    MemorySink plain;
    // The reference gets the same view, knownOpaque included, so both encoders must treat the
    // caller's statement alike.
    ASSERT_EQ(reference::Encode(view, plain), "");
    EXPECT_EQ(bytes, plain.bytes);

    auto png = ReadPng(bytes);
    ASSERT_TRUE(png.has_value()) << png.error();
    EXPECT_EQ(png->colourType, c.colourType);
    if (c.colourType == 6) {
      EXPECT_EQ(png->rgba, ExpectedRgba(image));
    } else {
      // The colour bytes as they are, whatever the alpha bytes held.
      for (std::int64_t y = 0; y < image.height; ++y) {
        for (std::int64_t x = 0; x < image.width; ++x) {
          // Three samples a pixel and no filter bytes in between: pixel (2, 1) of this 61-wide
          // image starts at (61 + 2) * 3 = 189.
          const std::size_t i = static_cast<std::size_t>(y * image.width + x) * 3;
          ASSERT_EQ(
              std::vector<std::uint8_t>(png->samples.begin() + i, png->samples.begin() + i + 3),
              std::vector<std::uint8_t>(image.Pixel(x, y), image.Pixel(x, y) + 3))
              << x << "," << y;
        }
      }
    }
    // Only a truly opaque image gives the same stream either way. With mixed alpha the flag
    // switches between colour types 2 and 6, so the two streams must differ.
    if (c.alpha == Alpha::Opaque) {
      ImageView other = view;
      other.knownOpaque = !c.knownOpaque;
      EXPECT_EQ(bytes, EncodeToBytes(other)) << "stated and checked agree";
    }
  }
}

TEST(Encode, StreamLayout) {
  const TestImage image = MakeImage(13, 9, Alpha::Mixed, 3);
  const std::vector<std::uint8_t> bytes = EncodeToBytes(image.View());
  const std::vector<std::uint8_t> signature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  // The signature takes 8 bytes, the IHDR chunk 25 (length 4, type 4, data 13, CRC 4) and the
  // empty IEND chunk 12. Anything beyond that is IDAT, and the fixed offsets below stay in bounds.
  ASSERT_GT(bytes.size(), 8u + 25 + 12);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8), signature);
  // IHDR: 13 bytes of 13 x 9, depth 8, colour type 6, methods 0.
  const std::vector<std::uint8_t> header = {0,  0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0,
                                            13, 0, 0, 0,  9,   8,   6,   0,   0, 0};
  // 21 bytes are the length, type and data of IHDR. Its CRC is left to ReadPng.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 8 + 21), header);
  const std::vector<std::uint8_t> iend = {0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
                                          0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 12, bytes.end()), iend);

  auto png = ReadPng(bytes);
  ASSERT_TRUE(png.has_value()) << png.error();
  // The 9 rows come to 9 * (1 + 13 * 4) = 477 bytes before compression, far below one chunk's
  // 32768, so a single IDAT is expected.
  ASSERT_EQ(png->chunks.size(), 3u);
  EXPECT_EQ(png->chunks[0], (testsupport::PngChunk{"IHDR", 13}));
  EXPECT_EQ(png->chunks[1].type, "IDAT");
  EXPECT_EQ(png->chunks[2], (testsupport::PngChunk{"IEND", 0}));
  ASSERT_GE(png->zlib.size(), 2u);
  // The usual zlib header: deflate with a 32 KiB window, then the default level and no preset
  // dictionary. Read as one number it is 30876 = 31 * 996, a multiple of 31 as the format demands.
  EXPECT_EQ(png->zlib[0], 0x78);
  EXPECT_EQ(png->zlib[1], 0x9C);
}

TEST(Encode, IdatChunksHold32768BytesExceptTheLast) {
  struct Case {
    const char* name;
    std::int64_t width;
    std::int64_t height;
    bool opaque;
  };
  const Case cases[] = {
      {"opaque", 200, 160, true},
      {"with alpha", 300, 100, false},
      {"one row", 40000, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Noise hardly compresses, which keeps the stream long: the 200x160 opaque image has 160 * 601
    // = 96160 bytes before deflate.
    const TestImage image = test::MakeNoise(c.width, c.height, c.opaque, 11);
    const DecodedPng png = EncodeAndRead(image.View());
    // More than two full chunks of zlib data means at least three IDATs, hence at least five
    // chunks with IHDR and IEND.
    ASSERT_GT(png.zlib.size(), 65536u);
    ASSERT_GE(png.chunks.size(), 5u);
    EXPECT_EQ(png.chunks.front().type, "IHDR");
    EXPECT_EQ(png.chunks.back().type, "IEND");
    for (std::size_t i = 1; i + 1 < png.chunks.size(); ++i) {
      SCOPED_TRACE("chunk " + std::to_string(i));
      EXPECT_EQ(png.chunks[i].type, "IDAT");
      // The final chunk is IEND, so index size - 2 is the last IDAT, the one allowed to be short.
      // It must still hold something: an empty IDAT is not to be written.
      if (i + 2 < png.chunks.size()) {
        EXPECT_EQ(png.chunks[i].length, 32768u);
      } else {
        EXPECT_GT(png.chunks[i].length, 0u);
        EXPECT_LE(png.chunks[i].length, 32768u);
      }
    }
    EXPECT_EQ(png.rgba, ExpectedRgba(image));
  }
}

TEST(Encode, RejectsSizesOutsideTheFormatBeforeWriting) {
  struct Case {
    const char* name;
    std::int64_t width;
    std::int64_t height;
    const char* error;
  };
  const Case cases[] = {
      {"zero width", 0, 5, "png: invalid format: invalid image size: 0x5"},
      {"zero height", 5, 0, "png: invalid format: invalid image size: 5x0"},
      {"both zero", 0, 0, "png: invalid format: invalid image size: 0x0"},
      {"negative", -3, 2, "png: invalid format: invalid image size: -3x2"},
      // The format's limit is 2^31 - 1 a side, though IHDR's fields are
      // unsigned 32-bit.
      {"width 2^31", 2147483648, 1, "png: invalid format: invalid image size: 2147483648x1"},
      {"height 2^31", 1, 2147483648, "png: invalid format: invalid image size: 1x2147483648"},
      {"both 2^31", 2147483648, 2147483648,
       "png: invalid format: invalid image size: 2147483648x2147483648"},
      {"width 2^32 - 1", 4294967295, 1, "png: invalid format: invalid image size: 4294967295x1"},
      {"width 2^32", 4294967296, 1, "png: invalid format: invalid image size: 4294967296x1"},
      {"height 2^32", 1, 4294967296, "png: invalid format: invalid image size: 1x4294967296"},
  };
  const std::array<std::uint8_t, 4> pixel = {1, 2, 3, 255};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The view claims far more pixels than the four bytes behind it, so the size has to be refused
    // before a pixel is read.
    const ImageView image{pixel.data(), c.width, c.height, 4};
    MemorySink sink;
    EXPECT_EQ(Encode(image, sink), c.error);
    EXPECT_EQ(sink.calls, 0);
    MemorySink referenceSink;
    EXPECT_EQ(reference::Encode(image, referenceSink), c.error);
    EXPECT_EQ(referenceSink.calls, 0);
  }
  // The largest sides pass the check (such an image is never encoded here).
  EXPECT_EQ(CheckSize({pixel.data(), 2147483647, 2147483647, 4}), "");
  EXPECT_EQ(CheckSize({pixel.data(), 2147483647, 1, 4}), "");
  EXPECT_EQ(CheckSize({pixel.data(), 1, 2147483647, 4}), "");
}

TEST(Encode, FirstFailedWriteStopsAllOutput) {
  // Long enough a stream for several IDAT chunks.
  const TestImage image = test::MakeNoise(400, 300, true, 5);
  // A run without failures gives both the number of writes to try and the bytes that each cut-off
  // stream must be a prefix of.
  MemorySink whole;
  ASSERT_EQ(Encode(image.View(), whole), "");
  ASSERT_GE(whole.calls, 3);
  for (int failAt = 1; failAt <= whole.calls; ++failAt) {
    SCOPED_TRACE("failing write " + std::to_string(failAt));
    // The text differs for each position, so the comparison shows that this very error came back,
    // unaltered.
    const std::string error = "write out.png: disk full " + std::to_string(failAt) + "\n";
    auto sink = testsupport::FailingSink::AtWrite(
        failAt, [](const char* what) { ADD_FAILURE() << what; }, error);
    EXPECT_EQ(Encode(image.View(), sink), error);
    // The failing write must also be the last one attempted: closing chunks such as IEND may not
    // follow it.
    EXPECT_EQ(sink.Writes(), failAt);
    // Has to hold before the comparison below, which walks the whole stream for as many bytes as
    // the sink took.
    ASSERT_LE(sink.Bytes().size(), whole.bytes.size());
    EXPECT_TRUE(std::equal(sink.Bytes().begin(), sink.Bytes().end(), whole.bytes.begin()));
  }
}

// Wherever the first alpha below 255 is, the whole image gets colour type 6,
// and the result is the reference's.
TEST(Encode, AlphaAnywhereGivesColourType6) {
  struct Case {
    const char* name;
    std::int64_t row;  // of the one pixel with alpha below 255, or -1
  };
  // Noise, so that the stream spans many IDAT chunks.
  const Case cases[] = {
      {"opaque", -1},      {"first row", 0},  {"early row", 20},
      {"middle row", 150}, {"late row", 290}, {"last row", 299},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImage image = test::MakeNoise(400, 300, true, 8);
    // Column 123 puts the pixel inside the row, away from both edges. For row -1 the image is left
    // opaque.
    if (c.row >= 0) image.pixels[c.row * image.stride + std::size_t{123} * 4 + 3] = 200;
    MemorySink fast;
    ASSERT_EQ(Encode(image.View(), fast), "");
    MemorySink plain;
    ASSERT_EQ(reference::Encode(image.View(), plain), "");
    EXPECT_EQ(fast.bytes, plain.bytes);
    auto png = ReadPng(fast.bytes);
    ASSERT_TRUE(png.has_value()) << png.error();
    EXPECT_EQ(png->colourType, c.row >= 0 ? 6 : 2);
    // At 32768 bytes a chunk this means ten IDATs or more, so a late row's alpha matters long
    // after the first chunks would have been written.
    EXPECT_GT(png->zlib.size(), 300000u);
  }
}

// Above the first row all bytes count as zero. Up then subtracts nothing and equals None, and
// Paeth predicts the left byte and equals Sub. Ties go to the earlier candidate, and Up and Paeth
// come before None and Sub.
TEST(Encode, FirstRowIsNeverNoneOrSub) {
  for (std::uint32_t seed = 0; seed < 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Alpha alpha = seed % 2 == 0 ? Alpha::Opaque : Alpha::Random;
    // Widths run from 1 to 17, with opaque and random alpha taking turns.
    const TestImage image = MakeImage(1 + seed % 17, 2, alpha, seed);
    const DecodedPng png = EncodeAndRead(image.View());
    ASSERT_FALSE(png.filterTypes.empty());
    EXPECT_NE(png.filterTypes[0], static_cast<std::uint8_t>(Filter::None));
    EXPECT_NE(png.filterTypes[0], static_cast<std::uint8_t>(Filter::Sub));
  }
}

// With no left neighbour, a and c are 0 and Paeth's predictor comes out as the byte above, so its
// output equals Up's. Up is the earlier candidate and wins the tie.
TEST(Encode, OnePixelWideIsNeverPaeth) {
  for (const Alpha alpha : {Alpha::Opaque, Alpha::Random, Alpha::Mixed}) {
    for (std::uint32_t seed = 0; seed < 10; ++seed) {
      const TestImage image = MakeImage(1, 64, alpha, seed);
      const DecodedPng png = EncodeAndRead(image.View());
      for (const std::uint8_t type : png.filterTypes) {
        EXPECT_NE(type, static_cast<std::uint8_t>(Filter::Paeth));
      }
    }
  }
}

// Sizes where the vector code has partial vectors only, or no full one.
TEST(Encode, SizeSweepsDecodeAndMatchTheReference) {
  std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
  for (std::int64_t w = 1; w <= 11; ++w) {
    for (std::int64_t h = 1; h <= 11; ++h) sizes.emplace_back(w, h);
  }
  // Every length up to 70, then steps of 23 that end exactly on 300, each as a single column and
  // as a single row.
  for (std::int64_t n = 12; n <= 300; n += n < 70 ? 1 : 23) {
    sizes.emplace_back(1, n);
    sizes.emplace_back(n, 1);
  }
  std::array<int, 5> filterCounts{};
  std::uint32_t seed = 0;
  for (const Alpha alpha : {Alpha::Opaque, Alpha::Mixed}) {
    for (const auto& [w, h] : sizes) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) +
                   (alpha == Alpha::Opaque ? " opaque" : " with alpha"));
      // A fresh seed for each image, so that the contents vary along with the size.
      const TestImage image = MakeImage(w, h, alpha, ++seed);
      const std::vector<std::uint8_t> bytes = EncodeToBytes(image.View());
      MemorySink plain;
      ASSERT_EQ(reference::Encode(image.View(), plain), "");
      ASSERT_EQ(bytes, plain.bytes);

      auto png = ReadPng(bytes);
      ASSERT_TRUE(png.has_value()) << png.error();
      EXPECT_EQ(png->width, w);
      EXPECT_EQ(png->height, h);
      ASSERT_EQ(png->rgba, ExpectedRgba(image));
      ExpectFilterChoices(*png);
      for (const std::uint8_t type : png->filterTypes) ++filterCounts[type];
    }
  }
  // The images are varied enough to exercise every filter.
  for (const int count : filterCounts) EXPECT_GT(count, 0);
}

// Gaps and packed rows take different routes through the opacity check: packed rows are scanned in
// one go, padded ones row by row. The output must not show which was used.
TEST(Encode, RowsWithGapsEncodeAsTheirPixels) {
  for (const Alpha alpha : {Alpha::Opaque, Alpha::Mixed}) {
    // Rows of 37 * 4 = 148 pixel bytes with 20 more behind each.
    const TestImage padded = MakeImage(37, 20, alpha, 9, 20);
    TestImage compact = padded;
    compact.stride = std::size_t{37} * 4;
    // The copy keeps width and height; only the stride and the bytes are replaced, row by row
    // without the gaps.
    compact.pixels.clear();
    for (std::int64_t y = 0; y < 20; ++y) {
      compact.pixels.insert(compact.pixels.end(), padded.Pixel(0, y),
                            padded.Pixel(0, y) + std::ptrdiff_t{37} * 4);
    }
    EXPECT_EQ(EncodeToBytes(padded.View()), EncodeToBytes(compact.View()));
  }
}

// The reader judges every test above, so it must reject what is wrong.
TEST(PngReader, RejectsBrokenFiles) {
  const TestImage image = MakeImage(20, 10, Alpha::Mixed, 1);
  const std::vector<std::uint8_t> good = EncodeToBytes(image.View());
  // The undamaged file must be accepted first, or the rejections below would prove nothing.
  ASSERT_TRUE(ReadPng(good).has_value());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
  };
  // Works on a copy of the good file each time, so a case carries just its own damage.
  auto edited = [&good](auto edit) {
    std::vector<std::uint8_t> file = good;
    edit(file);
    return file;
  };
  // Offset of the first IDAT data byte: signature 8, whole IHDR chunk 25, then the IDAT's length
  // and type, 8, which makes 41.
  const std::size_t idatData = 8 + 25 + 8;
  // The two bit flips change chunk data and leave the stored CRC as it was. Offset 8 + 8 + 12 = 28
  // is the last of IHDR's 13 data bytes. Cutting 12 bytes removes exactly the IEND chunk, so what
  // remains still ends on a chunk boundary.
  const Case cases[] = {
      {"empty", {}},
      {"bad signature", edited([](auto& f) { f[1] = 'Q'; })},
      {"bad IHDR CRC", edited([](auto& f) { f[8 + 8 + 12] ^= 1; })},
      {"changed IDAT data", edited([&](auto& f) { f[idatData + 5] ^= 0x40; })},
      {"truncated", edited([](auto& f) { f.resize(f.size() - 1); })},
      {"no IEND", edited([](auto& f) { f.resize(f.size() - 12); })},
      {"data after IEND", edited([](auto& f) { f.push_back(0); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto png = ReadPng(c.file);
    // Only the refusal is checked, not which error the reader reports.
    EXPECT_FALSE(png.has_value());
  }
}

}  // namespace
}  // namespace png
