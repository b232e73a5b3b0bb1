// Arbitrary small images through png::Encode, read back with the tests' own
// decoder: the stream has exactly the chunks it must, inflates to the rows the
// image gives (colours un-premultiplied for colour type 6), and every row
// carries the filter that the cost rule picks, recomputed here from the
// filters' definitions. With a sink that fails part way, the encoder returns
// the sink's error unchanged and writes nothing after it.
//
// Input: a flags byte, width - 1 and height - 1 (each taken modulo 64), two
// bytes of a write limit, then the pixel bytes, repeated to fill the image.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "png/png.h"
#include "tests/support/png_reader.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

// Keeps what it is given; with a limit, the write that would go past it fails
// and any later write is a fault of the encoder.
class MemorySink final : public png::Sink {
 public:
  explicit MemorySink(std::size_t limit) : limit_(limit) {}

  base::Error Write(std::span<const std::uint8_t> bytes) override {
    Check(!failed_, "no write after a failed one");
    if (bytes.size() > limit_ - bytes_.size()) {
      failed_ = true;
      return kFullText;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return {};
  }

  static constexpr const char* kFullText = "write fuzz.png: disk full\n";
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  bool Failed() const { return failed_; }

 private:
  std::size_t limit_;
  std::vector<std::uint8_t> bytes_;
  bool failed_ = false;
};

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

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

std::uint64_t Cost(int filter, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n,
                   std::size_t bpp) {
  std::uint64_t cost = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int a = i >= bpp ? cur[i - bpp] : 0;
    const int b = prev[i];
    const int c = i >= bpp ? prev[i - bpp] : 0;
    const int predicted = filter == 0   ? 0
                          : filter == 1 ? a
                          : filter == 2 ? b
                          : filter == 3 ? (a + b) / 2
                                        : Paeth(a, b, c);
    const auto d = static_cast<std::uint8_t>(cur[i] - predicted);
    cost += d < 128 ? d : 256 - d;
  }
  return cost;
}

// Up, Paeth, None, Sub, Average; a later one wins only when strictly cheaper.
int ChosenFilter(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n,
                 std::size_t bpp) {
  int best = 2;
  std::uint64_t bestCost = Cost(2, cur, prev, n, bpp);
  for (const int filter : {4, 0, 1, 3}) {
    const std::uint64_t cost = Cost(filter, cur, prev, n, bpp);
    if (cost < bestCost) {
      best = filter;
      bestCost = cost;
    }
  }
  return best;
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
    Check(png->filterTypes[y] == ChosenFilter(cur, prev, n, bpp), "the cheapest filter");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::uint8_t flags = data[0];
  const std::size_t width = 1 + data[1] % 64;
  const std::size_t height = 1 + data[2] % 64;
  const std::size_t limit = (flags & 4) != 0 ? std::size_t{data[3]} << 8 | data[4] : SIZE_MAX;
  const std::span<const std::uint8_t> bytes(data + 5, size - 5);

  // Bytes between rows (flags bit 1) must play no part: they hold alpha 0.
  const std::size_t stride = 4 * width + ((flags & 2) != 0 ? 4 * (flags >> 4) + 3 : 0);
  std::vector<std::uint8_t> pixels(stride * height, 0);
  bool opaque = true;
  std::size_t next = 0;
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < 4 * width; ++x) {
      std::uint8_t value = bytes.empty() ? 0 : bytes[next++ % bytes.size()];
      // Flags bit 0 makes the image opaque, as a screenshot is.
      if (x % 4 == 3 && (flags & 1) != 0) value = 255;
      if (x % 4 == 3 && value != 255) opaque = false;
      pixels[y * stride + x] = value;
    }
  }

  MemorySink sink(limit);
  const png::ImageView image{.pixels = pixels.data(),
                             .width = static_cast<std::int64_t>(width),
                             .height = static_cast<std::int64_t>(height),
                             .stride = stride};
  const base::Error error = png::Encode(image, sink);
  if (sink.Failed()) {
    Check(error == MemorySink::kFullText, "the sink's error, unchanged");
    return 0;
  }
  Check(!error.Failed(), "success when every write succeeded");
  CheckStream(sink.Bytes(), width, height, opaque, Samples(pixels, width, height, stride, opaque));
  return 0;
}
