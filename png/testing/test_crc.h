#pragma once

#include <cstdint>
#include <span>

namespace png::test {

// The CRC-32 of bytes, as in a PNG chunk. zlib's, from a file of its own:
// <zlib.h> declares a function named deflate, which cannot meet our deflate
// namespace in one file.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

}  // namespace png::test
