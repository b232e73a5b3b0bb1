#include "png/png.h"

#include <span>
#include <utility>

#include "png/filter_fast.h"
#include "png/pixels.h"
#include "png/row_buffer.h"
#include "png/stream.h"

namespace png {
namespace {

// Streams the image: each row is turned into PNG samples in a small buffer,
// filtered from there against the previous one, and handed out. Memory is a
// few rows, whatever the height.
class FastRows final : public RowSource {
 public:
  FastRows(const ImageView& image, bool opaque)
      : image_(image),
        width_(static_cast<std::size_t>(image.width)),
        bpp_(opaque ? 3 : 4),
        rowBytes_(width_ * bpp_),
        cur_(rowBytes_),
        prev_(rowBytes_),
        filtered_(1 + rowBytes_) {}

  std::span<const std::uint8_t> NextRow() override {
    const std::uint8_t* source = image_.pixels + y_ * image_.stride;
    if (bpp_ == 3) {
      fast::DropAlpha(source, width_, cur_.data());
    } else {
      fast::Unpremultiply(source, width_, cur_.data());
    }
    if (y_ + 1 < static_cast<std::size_t>(image_.height)) {
      fast::Prefetch(source + image_.stride, width_ * 4);
    }
    std::uint8_t* out = filtered_.data();
    out[0] = static_cast<std::uint8_t>(
        fast::FilterRow(cur_.data(), prev_.data(), rowBytes_, bpp_, out + 1));
    std::swap(cur_, prev_);
    ++y_;
    return {out, 1 + rowBytes_};
  }

 private:
  const ImageView& image_;
  std::size_t width_;
  std::size_t bpp_;
  std::size_t rowBytes_;
  std::size_t y_ = 0;
  RowBuffer cur_;
  RowBuffer prev_;  // all zeros before the first row
  RowBuffer filtered_;
};

}  // namespace

base::Error Encode(const ImageView& image, Sink& sink) {
  if (auto error = CheckSize(image); error.Failed()) return error;
  const bool opaque = image.knownOpaque || fast::IsOpaque(image);
  FastRows rows(image, opaque);
  return WriteStream(image, opaque ? ColourType::Truecolour : ColourType::TruecolourAlpha, rows,
                     sink);
}

}  // namespace png
