// Arbitrary images up to 512 x 64 through png::Encode, read back with the tests' own
// decoder: the stream has exactly the chunks it must, inflates to the rows the
// image gives (colours un-premultiplied for colour type 6), and every row
// carries the filter that the cost rule picks, as the plain filter code
// written from the filters' definitions picks it. With a sink that fails part
// way, the encoder returns the sink's error unchanged and writes nothing
// after it.
// The input's layout is told above LLVMFuzzerTestOneInput.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "png/png.h"
#include "png/testing/filter_reference.h"
#include "tests/support/failing_sink.h"
#include "tests/support/png_reader.h"

namespace {

using fuzz::Check;
using testsupport::FailingSink;

void Fault(const char* what) { Check(false, what); }

std::uint8_t Unpremultiplied(std::uint32_t v, std::uint32_t a) {
  return static_cast<std::uint8_t>(((v * 257) * 65535 / (a * 257)) >> 8);
}

// The PNG samples of the image: RGB, or un-premultiplied RGBA.
std::vector<std::uint8_t> Samples(const std::vector<std::uint8_t>& pixels, std::size_t width,
                                  std::size_t height, std::size_t stride, bool opaque) {
  std::vector<std::uint8_t> samples;
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* p = &pixels[y * stride + 4 * x];
      const std::uint8_t a = p[3];
      if (opaque) {
        samples.insert(samples.end(), {p[0], p[1], p[2]});
      } else if (a == 255) {
        samples.insert(samples.end(), {p[0], p[1], p[2], a});
      } else if (a == 0) {
        samples.insert(samples.end(), {0, 0, 0, 0});
      } else {
        samples.insert(samples.end(), {Unpremultiplied(p[0], a), Unpremultiplied(p[1], a),
                                       Unpremultiplied(p[2], a), a});
      }
    }
  }
  return samples;
}

void CheckStream(const std::vector<std::uint8_t>& file, std::size_t width, std::size_t height,
                 bool opaque, const std::vector<std::uint8_t>& samples) {
  const auto png = testsupport::ReadPng(file);
  if (!png) std::fprintf(stderr, "%s\n", png.error().Message().c_str());
  Check(png.has_value(), "a well-formed PNG");
  Check(png->width == width && png->height == height, "the image's size");
  Check(png->colourType == (opaque ? 2 : 6), "colour type 2 exactly when all alpha is 255");
  Check(png->zlib.size() >= 2 && png->zlib[0] == 0x78 && png->zlib[1] == 0x9C, "zlib header 78 9C");

  const auto& chunks = png->chunks;
  Check(chunks.size() >= 3 && chunks.front().type == "IHDR" && chunks.back().type == "IEND",
        "IHDR first, IEND last");
  for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
    Check(chunks[i].type == "IDAT", "nothing but IDAT between");
    const bool last = i + 2 == chunks.size();
    Check(last ? chunks[i].length >= 1 && chunks[i].length <= 32768 : chunks[i].length == 32768,
          "IDAT chunks of 32768 bytes, the last one shorter and not empty");
  }
  Check(png->samples == samples, "the decoded rows are the image's");

  const std::size_t bpp = opaque ? 3 : 4;
  const std::size_t n = width * bpp;
  const std::vector<std::uint8_t> zeros(n, 0);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* cur = samples.data() + y * n;
    const std::uint8_t* prev = y == 0 ? zeros.data() : cur - n;
    const png::Filter cheapest = png::reference::ChooseFilter({cur, n}, {prev, n}, bpp);
    Check(png->filterTypes[y] == static_cast<std::uint8_t>(cheapest), "the cheapest filter");
  }
}

}  // namespace

// The input: a flags byte, the width (two bytes, 1 to 512), the height (1 to
// 64), the sink's limit (two bytes, counted in 4-byte units) and the pixel
// bytes, repeated to fill the image. Flags: bit 0 makes every alpha 255, bit
// 1 puts bytes between rows (4 * bits 4..7 + 3 of them), bit 2 sets the
// limit, bit 3 stirs the pixel bytes into noise that does not compress, so
// that the stream runs over several IDAT chunks and their boundaries.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 6;
  if (size < kHeader) return 0;
  const std::uint8_t flags = data[0];
  const std::size_t width = 1 + (std::size_t{data[1]} << 8 | data[2]) % 512;
  const std::size_t height = 1 + data[3] % 64;
  const std::size_t limit =
      (flags & 4) != 0 ? (std::size_t{data[4]} << 8 | data[5]) * 4 : FailingSink::kNoLimit;
  const std::span<const std::uint8_t> bytes(data + kHeader, size - kHeader);
  const bool noise = (flags & 8) != 0;

  // Bytes between rows (flags bit 1) must play no part: they hold alpha 0.
  const std::size_t stride = 4 * width + ((flags & 2) != 0 ? 4 * (flags >> 4) + 3 : 0);
  std::vector<std::uint8_t> pixels(stride * height, 0);
  bool opaque = true;
  std::size_t next = 0;
  std::uint32_t state = 0x9E3779B9u;
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < 4 * width; ++x) {
      std::uint8_t value = bytes.empty() ? 0 : bytes[next++ % bytes.size()];
      if (noise) {
        state ^= value;
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        value = static_cast<std::uint8_t>(state >> 24);
      }
      // Flags bit 0 makes the image opaque, as a screenshot is.
      if (x % 4 == 3 && (flags & 1) != 0) value = 255;
      if (x % 4 == 3 && value != 255) opaque = false;
      pixels[y * stride + x] = value;
    }
  }

  auto sink = FailingSink::PastBytes(limit, Fault);
  const png::ImageView image{.pixels = pixels.data(),
                             .width = static_cast<std::int64_t>(width),
                             .height = static_cast<std::int64_t>(height),
                             .stride = stride};
  const base::Error error = png::Encode(image, sink);
  if (sink.Failed()) {
    Check(error == FailingSink::kFullText, "the sink's error, unchanged");
    return 0;
  }
  Check(!error.Failed(), "success when every write succeeded");
  CheckStream(sink.Bytes(), width, height, opaque, Samples(pixels, width, height, stride, opaque));
  return 0;
}
