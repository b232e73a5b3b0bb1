#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/error.h"
#include "png/chunk_writer.h"

namespace png {

// One zlib stream (level 6, 32 KiB window, memory level 8) whose output goes
// out as IDAT chunks of exactly kIdatSize data bytes, except the last one,
// which holds the rest and is never empty. It holds zlib's state and one
// chunk's worth of output, whatever the amount of input.
class IdatStream {
 public:
  static constexpr std::size_t kIdatSize = 32768;

  explicit IdatStream(ChunkWriter& out);
  ~IdatStream();
  IdatStream(const IdatStream&) = delete;
  IdatStream& operator=(const IdatStream&) = delete;

  // Sets up zlib; writes nothing. Call once, before the other calls.
  base::Error Start();
  // Compresses bytes without flushing, emitting every chunk that fills.
  base::Error Write(std::span<const std::uint8_t> bytes);
  // Ends the stream and emits the last chunk.
  base::Error Finish();

 private:
  base::Error Deflate(int flush);
  base::Error EmitFullChunk();

  ChunkWriter& out_;
  z_stream z_{};
  bool started_ = false;
  // A chunk frame: header, kIdatSize data bytes, CRC.
  std::vector<std::uint8_t> frame_;
};

}  // namespace png
