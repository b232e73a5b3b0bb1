#pragma once

#include <cstdint>
#include <span>

#include "base/error.h"
#include "png/png.h"

// The layout of the PNG stream around the filtered rows, shared by the fast
// encoder and the plain reference one.
namespace png {

enum class ColourType : std::uint8_t { Truecolour = 2, TruecolourAlpha = 6 };

// "png: invalid format: invalid image size: WxH" when a side is not in
// 1 .. 2^31 - 1, else empty.
base::Error CheckSize(const ImageView& image);

// Hands out the image's rows one at a time, top first, each filtered and
// led by its filter-type byte. The span stays valid until the next call.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual std::span<const std::uint8_t> NextRow() = 0;
};

// Writes signature, IHDR, the IDAT chunks of the rows that rows hands out
// (image.height of them) and IEND. The size must have passed CheckSize.
// Returns the first failure, unchanged, after which nothing more is written.
base::Error WriteStream(const ImageView& image, ColourType colourType, RowSource& rows, Sink& sink);

}  // namespace png
