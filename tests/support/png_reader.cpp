/*
 * Reads a PNG in four passes over one DecodedPng, each filling the buffer the next one needs: the
 * chunk walk joins the IDAT data, inflating it gives filtered rows, unfiltering gives samples, and
 * expansion gives RGBA. ReadPng stops at the first error, so a later pass can rely on what earlier
 * ones checked, such as the header's limits on size and colour type. CheckPngStart runs the chunk
 * walk alone, in its lenient mode.
 */
#include "tests/support/png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "png/testing/paeth.h"

namespace testsupport {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Bounds the output a broken or hostile header can ask for.
constexpr std::uint64_t kMaxInflated = std::uint64_t{1} << 30;

// Widening each byte before the shift keeps a high first byte out of the sign bit of int. The
// bytes 00 00 07 80 give 1920.
std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

base::Error ParseHeader(std::span<const std::uint8_t> data, DecodedPng& png) {
  if (data.size() != 13) return "IHDR length is " + std::to_string(data.size()) + ", not 13";
  png.width = BigEndian32(data.data());
  png.height = BigEndian32(data.data() + 4);
  png.bitDepth = data[8];
  png.colourType = data[9];
  if (png.width == 0 || png.height == 0 || png.width > 0x7FFFFFFFu || png.height > 0x7FFFFFFFu) {
    return "bad image size " + std::to_string(png.width) + "x" + std::to_string(png.height);
  }
  // Depth 8 with colour type 2 or 6 is what makes BytesPerPixel right for the later passes.
  if (png.bitDepth != 8) return "unsupported bit depth " + std::to_string(png.bitDepth);
  if (png.colourType != 2 && png.colourType != 6) {
    return "unsupported colour type " + std::to_string(png.colourType);
  }
  if (data[10] != 0) return "bad compression method " + std::to_string(data[10]);
  if (data[11] != 0) return "bad filter method " + std::to_string(data[11]);
  if (data[12] != 0) return "unsupported interlace method " + std::to_string(data[12]);
  return {};
}

// Walks the chunks: IHDR first, the IDATs next to each other, IEND last and
// nothing behind it. With cutShort, the bytes may end anywhere after the
// signature, and what is there must be right.
base::Error ParseChunks(std::span<const std::uint8_t> file, DecodedPng& png,
                        bool cutShort = false) {
  if (file.size() < kSignature.size() ||
      std::memcmp(file.data(), kSignature.data(), kSignature.size()) != 0) {
    return "no PNG signature";
  }
  std::size_t pos = kSignature.size();
  bool sawIdat = false;
  bool idatEnded = false;
  for (;;) {
    // A chunk takes 12 bytes besides its data: length, type and CRC, four each. pos never passes
    // the end of the file, so the subtraction cannot wrap.
    if (cutShort && file.size() - pos < 12) return {};
    if (file.size() - pos < 12) return "truncated chunk at offset " + std::to_string(pos);
    const std::uint32_t length = BigEndian32(file.data() + pos);
    const std::uint8_t* typeBytes = file.data() + pos + 4;
    // The data or CRC is cut off, so there is no full checksum to compare. A length above the
    // limit is no sign of a cut and falls through to the error.
    if (cutShort && length <= 0x7FFFFFFFu && file.size() - pos - 12 < length) return {};
    if (length > 0x7FFFFFFFu || file.size() - pos - 12 < length) {
      return "chunk length " + std::to_string(length) + " at offset " + std::to_string(pos) +
             " runs past the end";
    }
    for (int i = 0; i < 4; ++i) {
      if (!IsLetter(typeBytes[i])) return "bad chunk type at offset " + std::to_string(pos);
    }
    const std::string type(reinterpret_cast<const char*>(typeBytes), 4);
    const std::span<const std::uint8_t> data(typeBytes + 4, length);
    const std::uint32_t storedCrc = BigEndian32(typeBytes + 4 + length);
    // The CRC covers the type and the data but not the length field, hence 4 + length.
    const auto crc = static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), typeBytes, 4 + length));
    if (crc != storedCrc) return "bad CRC in " + type + " chunk at offset " + std::to_string(pos);

    const bool first = png.chunks.empty();
    png.chunks.push_back({type, length});
    pos += 12 + length;
    // Catches both faults at once: a first chunk of another type, and an IHDR that comes later.
    if (first != (type == "IHDR")) return "IHDR is not the first chunk, or not the only one";
    if (type == "IHDR") {
      if (auto error = ParseHeader(data, png); error.Failed()) return error;
    } else if (type == "IDAT") {
      if (idatEnded) return "IDAT chunks are not consecutive";
      sawIdat = true;
      png.zlib.insert(png.zlib.end(), data.begin(), data.end());
    } else {
      // Stays false for chunks ahead of the first IDAT. In IDAT, tEXt, IDAT the middle chunk sets
      // it, and the third is refused.
      idatEnded = sawIdat;
      if (type == "IEND") {
        if (length != 0) return "IEND has data";
        if (pos != file.size()) return "data after IEND";
        break;
      }
      // An upper-case first letter marks a chunk a decoder must understand. Lower-case ones are
      // skipped once their CRC has passed, and a PLTE is allowed but not used.
      if (type[0] >= 'A' && type[0] <= 'Z' && type != "PLTE") {
        return "unknown critical chunk " + type;
      }
    }
  }
  if (!sawIdat) return "no IDAT chunk";
  return {};
}

base::Error Inflate(DecodedPng& png) {
  const std::uint64_t rowBytes = 1 + std::uint64_t{png.width} * png.BytesPerPixel();
  // The header's limits keep this product below 2^64. A 1920x1080 image of colour type 6 needs
  // 7681 * 1080 = 8295480 bytes.
  const std::uint64_t expected = rowBytes * png.height;
  if (expected > kMaxInflated) return "image too large for this reader";
  png.inflated.assign(static_cast<std::size_t>(expected) + 1, 0);  // + 1 to see excess data

  z_stream z{};
  if (inflateInit(&z) != Z_OK) return "inflateInit failed";
  z.next_in = png.zlib.data();
  z.avail_in = static_cast<uInt>(png.zlib.size());
  z.next_out = png.inflated.data();
  z.avail_out = static_cast<uInt>(png.inflated.size());
  // One call must finish the stream, as the buffer already holds all the rows may need. Excess
  // data either fills the spare byte and stops with Z_BUF_ERROR, or, when it is a single byte, can
  // still reach the end and fails the produced check below.
  const int rc = inflate(&z, Z_FINISH);
  const std::size_t produced = png.inflated.size() - z.avail_out;
  const std::size_t unused = z.avail_in;
  const std::string message = z.msg != nullptr ? z.msg : "";
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    if (rc == Z_BUF_ERROR && produced == png.inflated.size())
      return "more image data than the rows need";
    if (rc == Z_BUF_ERROR) return "zlib stream is truncated";
    return "inflate failed: " + (message.empty() ? std::to_string(rc) : message);
  }
  if (unused != 0) return std::to_string(unused) + " bytes after the end of the zlib stream";
  if (produced != expected) {
    return "image data holds " + std::to_string(produced) + " bytes, the rows need " +
           std::to_string(expected);
  }
  png.inflated.resize(produced);
  return {};
}

// Undoes the row filters from top to bottom, since a row is predicted from the finished bytes to
// its left and in the row above. Neighbours outside the image count as zero, which is what the
// zeros row supplies for the top one.
base::Error Unfilter(DecodedPng& png) {
  const std::size_t bpp = png.BytesPerPixel();
  const std::size_t n = std::size_t{png.width} * bpp;
  png.samples.assign(n * png.height, 0);
  const std::vector<std::uint8_t> zeros(n, 0);
  for (std::size_t y = 0; y < png.height; ++y) {
    const std::uint8_t* in = png.inflated.data() + y * (n + 1);
    const std::uint8_t type = in[0];
    if (type > 4) return "bad filter type " + std::to_string(type) + " in row " + std::to_string(y);
    png.filterTypes.push_back(type);
    std::uint8_t* row = png.samples.data() + y * n;
    const std::uint8_t* prev = y == 0 ? zeros.data() : row - n;
    for (std::size_t i = 0; i < n; ++i) {
      // a is the same channel one pixel to the left, b the byte above, c the one above a.
      const int a = i >= bpp ? row[i - bpp] : 0;
      const int b = prev[i];
      const int c = i >= bpp ? prev[i - bpp] : 0;
      int predicted = 0;
      switch (type) {
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          // The sum is taken in int, so 200 and 100 average to 150 instead of wrapping first.
          predicted = (a + b) / 2;
          break;
        case 4:
          predicted = png::reference::PaethPredictor(a, b, c);
          break;
        default:
          break;
      }
      // The cast wraps modulo 256, as the filters are defined: 10 on a prediction of 250 gives 4.
      row[i] = static_cast<std::uint8_t>(in[1 + i] + predicted);
    }
  }
  return {};
}

void ExpandToRgba(DecodedPng& png) {
  const std::size_t bpp = png.BytesPerPixel();
  const std::size_t pixels = std::size_t{png.width} * png.height;
  png.rgba.resize(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    std::memcpy(png.rgba.data() + 4 * i, png.samples.data() + bpp * i, bpp);
    if (bpp == 3) png.rgba[4 * i + 3] = 255;
  }
}

}  // namespace

base::Error CheckPngStart(std::span<const std::uint8_t> bytes) {
  // Up to eight bytes, compare only as much of the signature as is there; no bytes at all pass.
  // The size check also keeps std::equal inside kSignature.
  if (bytes.size() <= kSignature.size()) {
    return std::equal(bytes.begin(), bytes.end(), kSignature.begin()) ? base::Error()
                                                                      : "no PNG signature";
  }
  DecodedPng png;
  return ParseChunks(bytes, png, true);
}

base::Result<DecodedPng> ReadPng(std::span<const std::uint8_t> file) {
  DecodedPng png;
  if (auto error = ParseChunks(file, png); error.Failed()) return std::unexpected(error);
  if (auto error = Inflate(png); error.Failed()) return std::unexpected(error);
  if (auto error = Unfilter(png); error.Failed()) return std::unexpected(error);
  ExpandToRgba(png);
  return png;
}

}  // namespace testsupport
