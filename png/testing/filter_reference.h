#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "png/filter.h"

// The plain filter code: every filter and the choice among them written
// straight from their definitions. The fast path must give the same bytes.
namespace png::reference {

// The filtered bytes of one row. cur and prev have the same length; prev is
// the unfiltered row above (all zeros above the first row); bpp is the number
// of bytes a pixel.
std::vector<std::uint8_t> FilterRow(Filter filter, std::span<const std::uint8_t> cur,
                                    std::span<const std::uint8_t> prev, std::size_t bpp);

// The sum over the bytes of each one's magnitude read as a signed byte.
std::uint64_t FilterCost(std::span<const std::uint8_t> filtered);

// The cheapest candidate in kCandidateOrder; ties go to the earlier one.
Filter ChooseFilter(std::span<const std::uint8_t> cur, std::span<const std::uint8_t> prev,
                    std::size_t bpp);

}  // namespace png::reference
