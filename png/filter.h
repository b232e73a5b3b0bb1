#pragma once

#include <array>
#include <cstdint>

namespace png {

// The filter types of the PNG standard; the value is the row's type byte.
enum class Filter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// The order in which the candidates are tried: a later one wins only when it
// is strictly cheaper than the choice so far.
inline constexpr std::array<Filter, 5> kCandidateOrder = {Filter::Up, Filter::Paeth, Filter::None,
                                                          Filter::Sub, Filter::Average};

}  // namespace png
