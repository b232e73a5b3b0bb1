#pragma once

#include <cstdint>
#include <span>

namespace png {

// The CRC-32 that PNG chunks carry (polynomial 0xEDB88320, reflected, with
// the initial and final inversion): Crc32(bytes) for one run of bytes, and
// Crc32(more, Crc32(first)) equals Crc32 of the two runs joined.
[[nodiscard]] std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace png
