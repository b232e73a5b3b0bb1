#pragma once

#include <array>
#include <cstdint>

#include "base/error.h"
#include "png/png.h"

// The plain encoder: the same stream as png::Encode with every step written
// straight from its definition, kept as the reference the fast one is
// compared against.
namespace png::reference {

// True when every pixel's alpha byte is 255.
bool IsOpaque(const ImageView& image);

// One premultiplied pixel (R, G, B, A) as stored in a colour type 6 row.
std::array<std::uint8_t, 4> Unpremultiply(std::array<std::uint8_t, 4> rgba);

// Behaves as png::Encode.
[[nodiscard]] base::Error Encode(const ImageView& image, Sink& sink);

}  // namespace png::reference
