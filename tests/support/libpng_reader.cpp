/*
 * Decodes a PNG held in memory to 8-bit RGBA with libpng, which pulls its input through a callback
 * that advances a cursor. A failure jumps from the error callback back into DecodeWithLibpng,
 * which frees libpng's structs and returns the image with its error text set.
 */
#include "tests/support/libpng_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace testsupport {
namespace {

void OnLibpngError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  // libpng does not allow its error callback to return, so the message is stored before the jump.
  png_longjmp(png, 1);
}

struct MemoryReader {
  std::span<const std::uint8_t> file;
  std::size_t pos = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (reader->file.size() - reader->pos < length) png_error(png, "read past the end");
  std::memcpy(out, reader->file.data() + reader->pos, length);
  reader->pos += length;
}

}  // namespace

LibpngImage DecodeWithLibpng(std::span<const std::uint8_t> file) {
  LibpngImage image;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &image.error, OnLibpngError, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryReader reader{file};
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
  // Palette, grey and 16-bit input all end up as four bytes a pixel; the 0xFF filler applies where
  // the file gives no alpha.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  image.rgba.resize(std::size_t{image.width} * image.height * 4);
  // The row pointers point into rgba, so it must not be resized after this.
  for (std::uint32_t y = 0; y < image.height; ++y) {
    rows.push_back(image.rgba.data() + std::size_t{y} * image.width * 4);
  }
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace testsupport
