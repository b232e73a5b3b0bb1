#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// libpng as a decoder independent of ours, for the tests and the benchmarks.
namespace testsupport {

struct LibpngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int colourType = -1;             // as the file says
  std::vector<std::uint8_t> rgba;  // alpha 255 where the file has none
  std::string error;               // empty when the file was read
};

// Any PNG file as 8-bit RGBA, with libpng's own transforms.
LibpngImage DecodeWithLibpng(std::span<const std::uint8_t> file);

}  // namespace testsupport
