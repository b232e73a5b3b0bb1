/*
 * Builds PNG chunks in memory and sends them to the sink. WriteChunk copies its data into a new
 * frame for WriteFramed, which fills in the rest; both end in WriteBytes, which keeps the first
 * error.
 */
#include "png/chunk_writer.h"

#include <cstring>
#include <vector>

#include "png/crc32.h"

namespace png {
namespace {

void PutBigEndian32(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v >> 24);
  out[1] = static_cast<std::uint8_t>(v >> 16);
  out[2] = static_cast<std::uint8_t>(v >> 8);
  out[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

base::Error ChunkWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
  if (!error_.Failed()) error_ = sink_.Write(bytes);
  return error_;
}

base::Error ChunkWriter::WriteChunk(const char (&type)[5], std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> frame(kHeaderSize + data.size() + kTrailerSize);
  // Empty data may have a null pointer, which memcpy must not get.
  if (!data.empty()) std::memcpy(frame.data() + kHeaderSize, data.data(), data.size());
  return WriteFramed(type, frame);
}

base::Error ChunkWriter::WriteFramed(const char (&type)[5], std::span<std::uint8_t> frame) {
  // The frame needs at least 12 bytes, or this unsigned subtraction wraps.
  const std::size_t length = frame.size() - kHeaderSize - kTrailerSize;
  std::uint8_t* p = frame.data();
  PutBigEndian32(p, static_cast<std::uint32_t>(length));
  // Leaves out the terminating null.
  std::memcpy(p + 4, type, 4);
  // The CRC covers the type and the data, which lie next to each other.
  PutBigEndian32(p + kHeaderSize + length, Crc32({p + 4, 4 + length}));
  return WriteBytes(frame);
}

}  // namespace png
