// Decodes the encoder's output with libpng, an independent decoder.

#include "png/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "png/encode_reference.h"
#include "tests/support/test_images.h"
#include "tests/support/png_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct LibpngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int colourType = -1;
  Bytes rgba;  // alpha 255 where the file has none
  std::string error;
};

void OnLibpngError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

struct MemoryReader {
  const Bytes* file;
  std::size_t pos = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (reader->file->size() - reader->pos < length) png_error(png, "read past the end");
  std::memcpy(out, reader->file->data() + reader->pos, length);
  reader->pos += length;
}

// Any PNG to 8-bit RGBA, with libpng's own transforms.
LibpngImage DecodeWithLibpng(const Bytes& file) {
  LibpngImage image;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &image.error, OnLibpngError, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryReader reader{&file};
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (image.error.empty()) image.error = "libpng failed";
    return image;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  image.width = png_get_image_width(png, info);
  image.height = png_get_image_height(png, info);
  image.colourType = png_get_color_type(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  image.rgba.resize(std::size_t{image.width} * image.height * 4);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    rows.push_back(image.rgba.data() + std::size_t{y} * image.width * 4);
  }
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

Bytes Encode(const png::ImageView& image) {
  png::test::MemorySink sink;
  EXPECT_EQ(png::Encode(image, sink), "");
  return sink.bytes;
}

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
  std::uint32_t seed = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const png::test::TestImage image = png::test::MakeImage(c.width, c.height, c.alpha, ++seed);
    const LibpngImage decoded = DecodeWithLibpng(Encode(image.View()));
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.colourType, c.colourType);
    EXPECT_EQ(decoded.rgba, Expected(image));
  }
}

Bytes ReadFile(const std::filesystem::path& path) {
  Bytes bytes(std::filesystem::file_size(path));
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (f == nullptr) return {};
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  bytes.resize(got);
  return bytes;
}

// Real screenshots, made opaque as a capture would be, and as stored when
// they have alpha: the fast encoder gives the plain one's bytes, and decoding
// gives the pixels back.
TEST(BenchImages, EncodeAsTheReferenceDoes) {
  const std::filesystem::path dir = S2P_BENCH_IMAGES;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no " << dir;
  int images = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().filename().string());
    LibpngImage source = DecodeWithLibpng(ReadFile(entry.path()));
    ASSERT_EQ(source.error, "");
    ++images;
    png::test::TestImage image{std::move(source.rgba), source.width, source.height,
                               std::size_t{source.width} * 4};
    std::vector<png::test::TestImage> variants;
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
      EXPECT_EQ(decoded->colourType, variants.size() == 2 && &variant == &variants[0] ? 6 : 2);
      EXPECT_EQ(decoded->rgba, Expected(variant));
    }
  }
  EXPECT_GT(images, 0);
}

}  // namespace
