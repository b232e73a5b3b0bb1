/*
 * Runs zlib's crc32 over the whole span, starting from zlib's own initial value.
 */
#include "png/testing/test_crc.h"

#include <zlib.h>

namespace png::test {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(
      crc32(crc32(0, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

}  // namespace png::test
