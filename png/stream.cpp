/*
 * Checks an image's size and writes the PNG stream around rows that a RowSource supplies already
 * filtered. Each row passes through the deflate encoder into the IDAT chunker and on to the chunk
 * writer, which holds the sink. WriteStream does not check the size itself, so CheckSize has to
 * pass first. The first error at any stage is returned at once.
 */
#include "png/stream.h"

#include <array>
#include <string>

#include "deflate/deflate.h"
#include "png/chunk_writer.h"
#include "png/idat_chunker.h"

namespace png {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// IHDR's fields are unsigned 32-bit, but the format allows only 2^31 - 1:
// decoders reject anything larger.
constexpr std::int64_t kSideLimit = std::int64_t{1} << 31;

// PNG stores integers with the high byte first. The casts lose nothing once CheckSize has passed,
// as both sides then fit in 31 bits.
std::array<std::uint8_t, 13> HeaderData(const ImageView& image, ColourType colourType) {
  const auto w = static_cast<std::uint32_t>(image.width);
  const auto h = static_cast<std::uint32_t>(image.height);
  return {static_cast<std::uint8_t>(w >> 24),
          static_cast<std::uint8_t>(w >> 16),
          static_cast<std::uint8_t>(w >> 8),
          static_cast<std::uint8_t>(w),
          static_cast<std::uint8_t>(h >> 24),
          static_cast<std::uint8_t>(h >> 16),
          static_cast<std::uint8_t>(h >> 8),
          static_cast<std::uint8_t>(h),
          8,  // bit depth
          static_cast<std::uint8_t>(colourType),
          0,   // compression method
          0,   // filter method
          0};  // interlace method
}

}  // namespace

base::Error CheckSize(const ImageView& image) {
  if (image.width <= 0 || image.height <= 0 || image.width >= kSideLimit ||
      image.height >= kSideLimit) {
    return "png: invalid format: invalid image size: " + std::to_string(image.width) + "x" +
           std::to_string(image.height);
  }
  return {};
}

base::Error WriteStream(const ImageView& image, ColourType colourType, RowSource& rows,
                        Sink& sink) {
  ChunkWriter out(sink);
  IdatChunker idat(out);
  deflate::Encoder compressed(idat);
  if (auto error = out.WriteBytes(kSignature); error.Failed()) return error;
  if (auto error = out.WriteChunk("IHDR", HeaderData(image, colourType)); error.Failed()) {
    return error;
  }
  for (std::int64_t y = 0; y < image.height; ++y) {
    if (auto error = compressed.Write(rows.NextRow()); error.Failed()) return error;
  }
  // The order matters: the deflate encoder's end still produces bytes for the chunker, which can
  // then write its last, shorter chunk before IEND.
  if (auto error = compressed.Finish(); error.Failed()) return error;
  if (auto error = idat.Finish(); error.Failed()) return error;
  return out.WriteChunk("IEND", {});
}

}  // namespace png
