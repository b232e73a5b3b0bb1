#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/error.h"
#include "base/sink.h"

namespace png {

// Where the encoded stream goes; the encoder returns its first failure
// unchanged.
using Sink = base::Sink;

// An 8-bit, alpha-premultiplied RGBA image, top row first; the encoder only
// reads it.
struct ImageView {
  const std::uint8_t* pixels = nullptr;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::size_t stride = 0;  // bytes from one row to the next
  // The caller vouches that every alpha byte is 255, as a screen capture
  // knows: the encoder then neither reads nor checks them. Otherwise it looks
  // at every alpha byte once before it starts.
  bool knownOpaque = false;
};

// Writes the image as PNG: signature, IHDR, IDAT chunks of 32768 data bytes
// (the last one shorter, never empty), IEND. Colour type 2 when every alpha is
// 255 (or image.knownOpaque says so), else 6 with the colours un-premultiplied.
// Each row gets the cheapest of the Up, Paeth, None, Sub and Average filters;
// deflate at zlib level 6's settings.
// Fails before writing anything with "png: invalid format: invalid image
// size: WxH" when a side is not in 1 .. 2^31 - 1. The first failed write stops
// all output and its error is returned unchanged. The sink gets the signature,
// then one write a chunk. Memory use does not grow with the height.
[[nodiscard]] base::Error Encode(const ImageView& image, Sink& sink);

}  // namespace png
