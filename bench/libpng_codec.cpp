/*
 * Loads PNG files as RGBA pixels and encodes RGB pixels to PNG in memory, both through libpng.
 * Reading returns an error with the path; encoding returns nothing, so an empty output vector is
 * its sign of failure.
 */
#include "bench/libpng_codec.h"

#include <png.h>

#include <utility>

#include "tests/support/libpng_reader.h"
#include "tests/support/read_file.h"

namespace bench {
namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Given a null flush function, libpng would fall back to its stdio one, which takes the io pointer
// for a FILE.
void NoFlush(png_structp) {}

}  // namespace

base::Result<RgbaPixels> ReadWithLibpng(const std::string& path) {
  const std::vector<std::uint8_t> file = testsupport::ReadFileBytes(path);
  // A file of zero bytes ends here too.
  if (file.empty()) return std::unexpected("cannot open " + path);
  testsupport::LibpngImage decoded = testsupport::DecodeWithLibpng(file);
  if (!decoded.error.empty()) return std::unexpected("libpng cannot read " + path);
  return RgbaPixels{decoded.width, decoded.height, std::move(decoded.rgba)};
}

void EncodeWithLibpng(const std::uint8_t* rgb, std::int64_t width, std::int64_t height,
                      std::vector<std::uint8_t>& out) {
  out.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error in the libpng calls below jumps back here, and the partial stream is dropped.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return;
  }
  png_set_write_fn(png, &out, AppendToVector, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::int64_t y = 0; y < height; ++y) {
    // At width 1920, row 2 starts at byte 3840 * 3 = 11520.
    png_write_row(png, rgb + static_cast<std::size_t>(y * width) * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

}  // namespace bench
