#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace png {

// The room the fast row steps may read and write around a row: they read
// whole vectors from before its start and past its end, and store whole
// vectors past its end.
inline constexpr std::size_t kRowPadding = 64;

// n bytes of row with kRowPadding zero bytes in front and kRowPadding bytes
// behind. The bytes in front stay zero: they are the pixels left of the first.
class RowBuffer {
 public:
  explicit RowBuffer(std::size_t n) : bytes_(n + 2 * kRowPadding, 0) {}
  // Named as the standard containers name it, since callers use it alike.
  // NOLINTNEXTLINE(readability-identifier-naming)
  std::uint8_t* data() { return bytes_.data() + kRowPadding; }
  // NOLINTNEXTLINE(readability-identifier-naming)
  const std::uint8_t* data() const { return bytes_.data() + kRowPadding; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace png
