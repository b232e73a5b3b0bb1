#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/error.h"
#include "png/png.h"

namespace png {

// Frames chunks (length, type, data, CRC-32 over type and data) and passes
// them to the sink. The first failed write is sticky: every later call writes
// nothing and returns that same error.
class ChunkWriter {
 public:
  static constexpr std::size_t kHeaderSize = 8;   // length and type
  static constexpr std::size_t kTrailerSize = 4;  // CRC-32

  explicit ChunkWriter(Sink& sink) : sink_(sink) {}

  // Raw bytes, such as the signature.
  base::Error WriteBytes(std::span<const std::uint8_t> bytes);

  // A chunk whose data is given on its own: one sink write of the whole chunk.
  base::Error WriteChunk(const char (&type)[5], std::span<const std::uint8_t> data);

  // A chunk whose data already sits in frame between kHeaderSize bytes of room
  // in front and kTrailerSize bytes behind: fills in the frame and writes it
  // whole, without copying the data.
  base::Error WriteFramed(const char (&type)[5], std::span<std::uint8_t> frame);

  // The first failure, sticky; success until one happens.
  const base::Error& FirstFailure() const { return error_; }

 private:
  Sink& sink_;
  base::Error error_;
};

}  // namespace png
