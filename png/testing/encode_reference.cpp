/*
 * Turns premultiplied 4-byte pixels into a PNG stream the slow, literal way. Encode checks the
 * size, settles once whether the picture is opaque, and lets WriteStream pull the rows from
 * PlainRows, which converts and filters one row a call. That single answer picks both the colour
 * type and the bytes a pixel, so the two cannot disagree.
 */
#include "png/testing/encode_reference.h"

#include <span>
#include <vector>

#include "png/stream.h"
#include "png/testing/filter_reference.h"

namespace png::reference {
namespace {

const std::uint8_t* PixelAt(const ImageView& image, std::int64_t x, std::int64_t y) {
  return image.pixels + static_cast<std::size_t>(y) * image.stride +
         static_cast<std::size_t>(x) * 4;
}

class PlainRows final : public RowSource {
 public:
  PlainRows(const ImageView& image, bool opaque)
      : image_(image),
        bpp_(opaque ? 3 : 4),
        prev_(static_cast<std::size_t>(image.width) * bpp_, 0) {}

  std::span<const std::uint8_t> NextRow() override {
    std::vector<std::uint8_t> cur;
    cur.reserve(prev_.size());
    for (std::int64_t x = 0; x < image_.width; ++x) {
      const std::uint8_t* p = PixelAt(image_, x, y_);
      if (bpp_ == 3) {
        cur.insert(cur.end(), p, p + 3);
      } else {
        const auto pixel = Unpremultiply({p[0], p[1], p[2], p[3]});
        cur.insert(cur.end(), pixel.begin(), pixel.end());
      }
    }
    const Filter filter = ChooseFilter(cur, prev_, bpp_);
    const std::vector<std::uint8_t> filtered = FilterRow(filter, cur, prev_, bpp_);
    row_.assign(1, static_cast<std::uint8_t>(filter));
    row_.insert(row_.end(), filtered.begin(), filtered.end());
    // The next row is predicted from unfiltered bytes, so cur is kept and not filtered.
    prev_ = std::move(cur);
    ++y_;
    return row_;
  }

 private:
  // Held by reference, so the view must outlive this object.
  const ImageView& image_;
  // Must stay declared before prev_, whose initial length is computed from it.
  std::size_t bpp_;
  std::int64_t y_ = 0;
  std::vector<std::uint8_t> prev_;
  std::vector<std::uint8_t> row_;
};

}  // namespace

bool IsOpaque(const ImageView& image) {
  for (std::int64_t y = 0; y < image.height; ++y) {
    for (std::int64_t x = 0; x < image.width; ++x) {
      if (PixelAt(image, x, y)[3] != 255) return false;
    }
  }
  return true;
}

std::array<std::uint8_t, 4> Unpremultiply(std::array<std::uint8_t, 4> rgba) {
  const std::uint32_t a = rgba[3];
  if (a == 255) return rgba;
  // Also keeps a zero divisor out of the loop below.
  if (a == 0) return {0, 0, 0, 0};
  std::array<std::uint8_t, 4> out = rgba;
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t v = rgba[i];
    // The largest product, 65535 * 65535, still fits 32 bits. With v = 64 and a = 128 the quotient
    // is 32767 and its top byte 127. A v above a can take the quotient past 65535, and the mask
    // then drops the excess bits.
    out[i] = static_cast<std::uint8_t>((((v * 257) * 65535 / (a * 257)) >> 8) & 0xFF);
  }
  return out;
}

base::Error Encode(const ImageView& image, Sink& sink) {
  if (auto error = CheckSize(image); error.Failed()) return error;
  const bool opaque = image.knownOpaque || IsOpaque(image);
  PlainRows rows(image, opaque);
  return WriteStream(image, opaque ? ColourType::Truecolour : ColourType::TruecolourAlpha, rows,
                     sink);
}

}  // namespace png::reference
