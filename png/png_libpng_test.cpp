// Decodes the encoder's output with libpng, an independent decoder.

#include "png/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "png/testing/encode_reference.h"
#include "tests/support/libpng_reader.h"
#include "tests/support/png_reader.h"
#include "tests/support/read_file.h"
#include "tests/support/test_images.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Collects the stream in memory. The check is an EXPECT because gtest's ASSERT macros need a
// function returning void; after a failure the bytes written so far still go to the caller.
Bytes Encode(const png::ImageView& image) {
  png::test::MemorySink sink;
  EXPECT_EQ(png::Encode(image, sink), "");
  return sink.bytes;
}

// Builds the tightly packed RGBA a decoder should return: q moves on 4 bytes a pixel with no step
// at a row's end, while the source is read by coordinates, whatever its stride.
Bytes Expected(const png::test::TestImage& image) {
  Bytes out(static_cast<std::size_t>(image.width * image.height) * 4);
  std::uint8_t* q = out.data();
  for (std::int64_t y = 0; y < image.height; ++y) {
    for (std::int64_t x = 0; x < image.width; ++x, q += 4) {
      const std::uint8_t* p = image.Pixel(x, y);
      const auto pixel = png::reference::Unpremultiply({p[0], p[1], p[2], p[3]});
      std::memcpy(q, pixel.data(), 4);
    }
  }
  return out;
}

TEST(Libpng, DecodesTheEncodedPixels) {
  struct Case {
    const char* name;
    std::int64_t width;
    std::int64_t height;
    png::test::Alpha alpha;
    int colourType;
  };
  const Case cases[] = {
      {"one pixel", 1, 1, png::test::Alpha::Opaque, PNG_COLOR_TYPE_RGB},
      {"one pixel with alpha", 1, 1, png::test::Alpha::Random, PNG_COLOR_TYPE_RGB_ALPHA},
      {"small opaque", 11, 7, png::test::Alpha::Opaque, PNG_COLOR_TYPE_RGB},
      {"small with alpha", 7, 11, png::test::Alpha::Mixed, PNG_COLOR_TYPE_RGB_ALPHA},
      {"screen-like opaque", 1366, 120, png::test::Alpha::Opaque, PNG_COLOR_TYPE_RGB},
      {"screen-like with alpha", 1366, 120, png::test::Alpha::Random, PNG_COLOR_TYPE_RGB_ALPHA},
      {"tall and narrow", 3, 2000, png::test::Alpha::Mixed, PNG_COLOR_TYPE_RGB_ALPHA},
  };
  // Raised before each use, so the seven cases get the fixed seeds 101 to 107.
  std::uint32_t seed = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const png::test::TestImage image = png::test::MakeImage(c.width, c.height, c.alpha, ++seed);
    const testsupport::LibpngImage decoded = testsupport::DecodeWithLibpng(Encode(image.View()));
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.colourType, c.colourType);
    EXPECT_EQ(decoded.rgba, Expected(image));
  }
}

// Real screenshots, made opaque as a capture would be, and as stored when
// they have alpha: the fast encoder gives the plain one's bytes, and decoding
// gives the pixels back.
TEST(BenchImages, EncodeAsTheReferenceDoes) {
  const std::filesystem::path dir = S2P_BENCH_IMAGES;
  // Without the directory the test is skipped, but a directory that holds no .png file fails at
  // the count check at the end.
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no " << dir;
  int images = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().filename().string());
    testsupport::LibpngImage source =
        testsupport::DecodeWithLibpng(testsupport::ReadFileBytes(entry.path()));
    ASSERT_EQ(source.error, "");
    ++images;
    // The rows are taken as packed, 4 * width bytes each; the braces widen the width to size_t
    // before the multiplication. From here on the colours count as premultiplied, for the encoder
    // and Expected alike.
    png::test::TestImage image{std::move(source.rgba), source.width, source.height,
                               std::size_t{source.width} * 4};
    std::vector<png::test::TestImage> variants;
    // The copy with alpha has to be stored before the loop below overwrites the alpha bytes
    // (indexes 3, 7, 11 and so on). An image that is opaque already yields just one variant.
    if (!png::reference::IsOpaque(image.View())) variants.push_back(image);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    variants.push_back(std::move(image));
    for (const png::test::TestImage& variant : variants) {
      const Bytes fast = Encode(variant.View());
      png::test::MemorySink plain;
      ASSERT_EQ(png::reference::Encode(variant.View(), plain), "");
      ASSERT_EQ(fast, plain.bytes);
      auto decoded = testsupport::ReadPng(fast);
      ASSERT_TRUE(decoded.has_value()) << decoded.error();
      // Two variants exist only when the source had alpha, and the one that keeps it was pushed
      // first, so variants[0] of two must be colour type 6 and the others 2.
      EXPECT_EQ(decoded->colourType, variants.size() == 2 && &variant == &variants[0] ? 6 : 2);
      EXPECT_EQ(decoded->rgba, Expected(variant));
    }
  }
  EXPECT_GT(images, 0);
}

}  // namespace
