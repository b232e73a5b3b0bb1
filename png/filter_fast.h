#pragma once

#include <cstddef>
#include <cstdint>

#include "png/filter.h"

// The vectorised filter step: all five candidate costs in one pass over the
// row, which also writes the Paeth-filtered bytes; a row that picks another
// filter gets a second pass. Gives exactly the choice and the bytes of the
// reference code.
namespace png::fast {

// Chooses the filter for a row of n bytes with bpp (3 or 4) bytes a pixel and
// writes the filtered bytes to out. cur and prev (the unfiltered row above)
// must lie in RowBuffers, or be padded the same way; out needs n +
// kRowPadding writable bytes. Picks the AVX2 code when the processor has it.
Filter FilterRow(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::size_t bpp,
                 std::uint8_t* out);

}  // namespace png::fast
