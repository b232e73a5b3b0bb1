#pragma once

#include <cstdint>
#include <span>

#include "base/error.h"

namespace base {

// Where a stream of bytes goes: a file, a buffer in memory. Write takes all
// of bytes and returns success, or the failure's complete text, which the
// writer hands up unchanged.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual Error Write(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace base
