#include "png/idat_stream.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>

namespace png {
namespace {

// zlib's memory comes from operator new, so that everything an encode
// allocates goes through one allocator (the benchmark counts it there).
voidpf ZlibAlloc(voidpf, uInt items, uInt size) {
  return ::operator new(static_cast<std::size_t>(items) * size, std::nothrow);
}

void ZlibFree(voidpf, voidpf address) { ::operator delete(address); }

base::Error ZlibError(const char* what, int code, const char* message) {
  return std::string("png: ") + what +
         " failed: " + (message != nullptr ? message : "zlib error " + std::to_string(code));
}

constexpr std::size_t kDataOffset = ChunkWriter::kHeaderSize;

}  // namespace

IdatStream::IdatStream(ChunkWriter& out)
    : out_(out), frame_(ChunkWriter::kHeaderSize + kIdatSize + ChunkWriter::kTrailerSize) {}

IdatStream::~IdatStream() {
  if (started_) deflateEnd(&z_);
}

base::Error IdatStream::Start() {
  z_.zalloc = ZlibAlloc;
  z_.zfree = ZlibFree;
  z_.opaque = Z_NULL;
  const int rc = deflateInit2(&z_, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) return ZlibError("deflateInit2", rc, z_.msg);
  started_ = true;
  // zlib may fill one byte beyond the chunk's data, into the CRC's place:
  // that byte shows that more output follows a full chunk, so the last chunk
  // is never empty. EmitFullChunk moves it to the front of the next chunk.
  z_.next_out = frame_.data() + kDataOffset;
  z_.avail_out = static_cast<uInt>(kIdatSize + 1);
  return {};
}

base::Error IdatStream::EmitFullChunk() {
  std::uint8_t* data = frame_.data() + kDataOffset;
  const std::uint8_t overflow = data[kIdatSize];
  if (auto error = out_.WriteFramed("IDAT", frame_); error.Failed()) return error;
  data[0] = overflow;
  z_.next_out = data + 1;
  z_.avail_out = static_cast<uInt>(kIdatSize);
  return {};
}

base::Error IdatStream::Deflate(int flush) {
  for (;;) {
    const int rc = deflate(&z_, flush);
    if (rc == Z_STREAM_END) return {};
    // Z_BUF_ERROR only says that no progress was possible this call.
    if (rc != Z_OK && rc != Z_BUF_ERROR) return ZlibError("deflate", rc, z_.msg);
    if (z_.avail_out == 0) {
      if (auto error = EmitFullChunk(); error.Failed()) return error;
      continue;
    }
    if (flush == Z_NO_FLUSH && z_.avail_in == 0) return {};
  }
}

base::Error IdatStream::Write(std::span<const std::uint8_t> bytes) {
  // avail_in is 32 bits wide; a row of a very wide image is fed in parts.
  constexpr std::size_t kMaxPart = std::size_t{1} << 30;
  while (!bytes.empty()) {
    const std::size_t part = std::min(bytes.size(), kMaxPart);
    z_.next_in = const_cast<Bytef*>(bytes.data());
    z_.avail_in = static_cast<uInt>(part);
    if (auto error = Deflate(Z_NO_FLUSH); error.Failed()) return error;
    bytes = bytes.subspan(part);
  }
  return {};
}

base::Error IdatStream::Finish() {
  z_.next_in = Z_NULL;
  z_.avail_in = 0;
  if (auto error = Deflate(Z_FINISH); error.Failed()) return error;
  std::size_t used = static_cast<std::size_t>(z_.next_out - (frame_.data() + kDataOffset));
  if (used > kIdatSize) {
    if (auto error = EmitFullChunk(); error.Failed()) return error;
    used -= kIdatSize;
  }
  std::span<std::uint8_t> frame(frame_.data(), kDataOffset + used + ChunkWriter::kTrailerSize);
  return out_.WriteFramed("IDAT", frame);
}

}  // namespace png
