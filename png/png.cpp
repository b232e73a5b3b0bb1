#include "png/png.h"

#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "png/filter_fast.h"
#include "png/pixels.h"
#include "png/row_buffer.h"
#include "png/stream.h"

namespace png {
namespace {

// Streams the image: each row is turned into PNG samples in a small buffer,
// filtered from there against the previous one, and handed out. Memory is a
// few rows, whatever the height. Truecolour rows note on the way whether
// every alpha byte was 255.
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
    if (!opaqueSoFar_) {
      // The image is not opaque after all and this encode will be withdrawn:
      // rows that cost nothing to make and to compress, until it is.
      std::memset(filtered_.data(), 0, 1 + rowBytes_);
      ++y_;
      return {filtered_.data(), 1 + rowBytes_};
    }
    const std::uint8_t* source = image_.pixels + y_ * image_.stride;
    if (bpp_ == 3) {
      opaqueSoFar_ = fast::DropAlpha(source, width_, cur_.data()) && opaqueSoFar_;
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

  std::size_t RowsDone() const { return y_; }
  bool OpaqueSoFar() const { return opaqueSoFar_; }

 private:
  const ImageView& image_;
  std::size_t width_;
  std::size_t bpp_;
  std::size_t rowBytes_;
  std::size_t y_ = 0;
  bool opaqueSoFar_ = true;
  RowBuffer cur_;
  RowBuffer prev_;  // all zeros before the first row
  RowBuffer filtered_;
};

// The sink of an encode that assumes the image opaque and checks that while
// it reads the rows, instead of reading the whole image once more before it
// starts. Until the check is complete the output is held back, up to
// kHoldLimit bytes, so that the attempt can still be withdrawn without a
// trace; at the limit the rows not yet read are checked in one go, and from
// then on the output goes straight through.
class OpaqueAttempt final : public Sink {
 public:
  static constexpr std::size_t kHoldLimit = 256 * 1024;

  OpaqueAttempt(Sink& out, const ImageView& image, const FastRows& rows)
      : out_(out), image_(image), rows_(rows) {}

  base::Error Write(std::span<const std::uint8_t> bytes) override {
    if (released_) return out_.Write(bytes);
    if (!rows_.OpaqueSoFar()) return Withdraw();
    if (held_.size() + bytes.size() <= kHoldLimit) {
      if (held_.empty()) held_.reserve(kHoldLimit);
      held_.insert(held_.end(), bytes.begin(), bytes.end());
      return {};
    }
    if (!RestIsOpaque()) return Withdraw();
    if (auto error = Release(); error.Failed()) return error;
    return out_.Write(bytes);
  }

  // After the whole stream: every row has been read and checked.
  base::Error Finish() {
    if (released_) return {};
    if (!rows_.OpaqueSoFar()) return Withdraw();
    return Release();
  }

  // Nothing has reached the sink, and the image is to be encoded with alpha.
  bool Withdrawn() const { return withdrawn_; }

 private:
  bool RestIsOpaque() const {
    const std::size_t done = rows_.RowsDone();
    const ImageView rest{image_.pixels + done * image_.stride, image_.width,
                         image_.height - static_cast<std::int64_t>(done), image_.stride};
    return fast::IsOpaque(rest);
  }

  base::Error Withdraw() {
    withdrawn_ = true;
    return "withdrawn";  // ends the attempt; never returned by Encode
  }

  base::Error Release() {
    released_ = true;
    const std::vector<std::uint8_t> held = std::move(held_);
    return out_.Write(held);
  }

  Sink& out_;
  const ImageView& image_;
  const FastRows& rows_;
  std::vector<std::uint8_t> held_;
  bool released_ = false;
  bool withdrawn_ = false;
};

}  // namespace

base::Error Encode(const ImageView& image, Sink& sink) {
  if (auto error = CheckSize(image); error.Failed()) return error;
  {
    FastRows rows(image, true);
    OpaqueAttempt attempt(sink, image, rows);
    base::Error error = WriteStream(image, ColourType::Truecolour, rows, attempt);
    if (!error.Failed()) error = attempt.Finish();
    if (!attempt.Withdrawn()) return error;
  }
  FastRows rows(image, false);
  return WriteStream(image, ColourType::TruecolourAlpha, rows, sink);
}

}  // namespace png
