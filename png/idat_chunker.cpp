#include "png/idat_chunker.h"

#include <algorithm>
#include <cstring>

namespace png {

IdatChunker::IdatChunker(ChunkWriter& out)
    : out_(out), frame_(ChunkWriter::kHeaderSize + kIdatSize + ChunkWriter::kTrailerSize) {}

base::Error IdatChunker::Consume(std::span<const std::uint8_t> bytes) {
  if (out_.FirstFailure().Failed()) return out_.FirstFailure();
  while (!bytes.empty()) {
    // A full chunk waits for the next byte before it goes out: only then is
    // it certain not to be the last one, and the last one is never empty.
    if (held_ == kIdatSize) {
      if (auto error = out_.WriteFramed("IDAT", frame_); error.Failed()) return error;
      held_ = 0;
    }
    const std::size_t n = std::min(bytes.size(), kIdatSize - held_);
    std::memcpy(frame_.data() + ChunkWriter::kHeaderSize + held_, bytes.data(), n);
    held_ += n;
    bytes = bytes.subspan(n);
  }
  return {};
}

base::Error IdatChunker::Finish() {
  if (out_.FirstFailure().Failed()) return out_.FirstFailure();
  if (held_ == 0) return {};
  const std::size_t size = ChunkWriter::kHeaderSize + held_ + ChunkWriter::kTrailerSize;
  held_ = 0;
  return out_.WriteFramed("IDAT", std::span(frame_.data(), size));
}

}  // namespace png
