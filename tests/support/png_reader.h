#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

// A small PNG reader for tests, on zlib alone so that it also builds for
// Windows. It checks the file's layout strictly (signature, chunk order,
// lengths, CRCs, IHDR fields, one complete zlib stream of exactly the rows)
// and reads 8-bit truecolour, with or without alpha, not interlaced.
namespace testsupport {

struct PngChunk {
  std::string type;
  std::uint32_t length = 0;
  friend bool operator==(const PngChunk&, const PngChunk&) = default;
};

struct DecodedPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitDepth = 0;
  std::uint8_t colourType = 0;            // 2 or 6
  std::vector<PngChunk> chunks;           // every chunk in file order, IHDR to IEND
  std::vector<std::uint8_t> zlib;         // the IDAT data joined: one zlib stream
  std::vector<std::uint8_t> inflated;     // the filtered rows, each led by its type byte
  std::vector<std::uint8_t> filterTypes;  // one a row, top first
  std::vector<std::uint8_t>
      samples;                     // the unfiltered rows without type bytes: 3 or 4 bytes a pixel
  std::vector<std::uint8_t> rgba;  // width * height pixels; alpha 255 for colour type 2

  std::size_t BytesPerPixel() const { return colourType == 6 ? 4 : 3; }
};

// Checks bytes that may have been cut off anywhere, as by an interrupted
// write: nothing, or the start of a PNG whose chunks, as far as they are
// there, are as ReadPng wants them; says what is wrong otherwise.
[[nodiscard]] base::Error CheckPngStart(std::span<const std::uint8_t> bytes);

// Decodes a whole PNG file, or says what is wrong with it.
[[nodiscard]] base::Result<DecodedPng> ReadPng(std::span<const std::uint8_t> file);

}  // namespace testsupport
