#pragma once

#include <cstddef>
#include <cstdint>

#include "png/png.h"

// The fast pixel steps that turn the image's RGBA rows into PNG rows. Each
// gives the same bytes as the plain code in encode_reference.
namespace png::fast {

// True when every pixel's alpha byte is 255; bytes between rows are ignored.
bool IsOpaque(const ImageView& image);

// width RGBA pixels to RGB: the alpha byte is dropped. Returns whether every
// dropped alpha byte was 255. out needs 3 * width + kRowPadding writable
// bytes.
bool DropAlpha(const std::uint8_t* rgba, std::size_t width, std::uint8_t* out);

// Asks for bytes to be brought into the cache ahead of use: the next image
// row arrives while the current one is filtered and compressed.
void Prefetch(const std::uint8_t* bytes, std::size_t n);

// width premultiplied RGBA pixels to the un-premultiplied colour and
// unchanged alpha of a colour type 6 row (4 * width bytes).
void Unpremultiply(const std::uint8_t* rgba, std::size_t width, std::uint8_t* out);

}  // namespace png::fast
