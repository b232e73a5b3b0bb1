#pragma once

#include <cstddef>
#include <cstdint>

#include "png/filter.h"

// The code paths behind fast::FilterRow, fast::DropAlpha and fast::IsOpaque,
// declared for the tests alone: the program calls those, which pick a path
// by the processor, so only with each callable on its own do the tests check
// the SSE2 one on a machine that has AVX2. The AVX2 ones only where
// HasAvx2().
namespace png::fast {

Filter FilterRowSse2(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n,
                     std::size_t bpp, std::uint8_t* out);
Filter FilterRowAvx2(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n,
                     std::size_t bpp, std::uint8_t* out);

// The second pass of each path alone: out gets the row filtered with filter,
// any filter, so that the tests can check each one's bytes on every
// neighbourhood, not only where the cost rule picks it.
void ApplyFilterSse2(Filter filter, const std::uint8_t* cur, const std::uint8_t* prev,
                     std::size_t n, std::size_t bpp, std::uint8_t* out);
void ApplyFilterAvx2(Filter filter, const std::uint8_t* cur, const std::uint8_t* prev,
                     std::size_t n, std::size_t bpp, std::uint8_t* out);

// Whether every fourth byte, from the fourth on, of bytes bytes is 255.
bool AlphaAllOpaqueSse2(const std::uint8_t* rgba, std::size_t bytes);
bool AlphaAllOpaqueAvx2(const std::uint8_t* rgba, std::size_t bytes);

bool DropAlphaSse2(const std::uint8_t* rgba, std::size_t width, std::uint8_t* out);
bool DropAlphaAvx2(const std::uint8_t* rgba, std::size_t width, std::uint8_t* out);

}  // namespace png::fast
