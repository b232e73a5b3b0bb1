#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/error.h"
#include "deflate/deflate.h"
#include "png/chunk_writer.h"

namespace png {

// Cuts a compressed stream, arriving in pieces of any size, into IDAT chunks
// of exactly kIdatSize data bytes; Finish writes the rest as the last chunk,
// which is never empty and never longer. It holds one chunk's worth of data,
// whatever the length of the stream. Failures are the ChunkWriter's: the first
// one is returned by this and every later call, and nothing more is written.
class IdatChunker final : public deflate::Consumer {
 public:
  static constexpr std::size_t kIdatSize = 32768;

  explicit IdatChunker(ChunkWriter& out);

  base::Error Consume(std::span<const std::uint8_t> bytes) override;
  // Writes the bytes still held. A stream of no bytes at all gives no chunk.
  base::Error Finish();

 private:
  ChunkWriter& out_;
  // A chunk frame: header, kIdatSize data bytes, CRC.
  std::vector<std::uint8_t> frame_;
  std::size_t held_ = 0;  // data bytes in frame_ not yet written
};

}  // namespace png
