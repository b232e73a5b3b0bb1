/*
 * Runs whole buffers through zlib and hands the results back in standard containers. Inflate and
 * BlockEnds share InflateRest, which drains a stream that they set up before and end after; only
 * BlockEnds has it stop between blocks. On the compressing side, Deflate sizes a buffer with
 * DeflateBound and fills it with DeflateInto, so those two must keep the same deflateInit2
 * settings for the bound to hold.
 */
#include "deflate/testing/zlib_reference.h"

#include <zlib.h>

namespace zlibref {

namespace {

// Inflates the rest of the stream into out, a buffer at a time. With ends,
// it stops at each block's end, where bit 7 of data_type says so, and notes
// the bytes that came before it. Returns inflate's last code.
int InflateRest(z_stream& z, std::vector<std::uint8_t>& out, std::vector<std::size_t>* ends) {
  std::uint8_t buffer[65536];
  int rc = Z_OK;
  // A stream cut short gives Z_OK while zlib still makes progress, then Z_BUF_ERROR on the call
  // that makes none, which ends the loop.
  while (rc == Z_OK) {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    rc = inflate(&z, ends != nullptr ? Z_BLOCK : Z_NO_FLUSH);
    // This runs whatever rc is, so the bytes decoded before a fault are kept.
    out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    if (ends != nullptr && (z.data_type & 128) != 0 &&
        (ends->empty() || ends->back() != z.total_out)) {
      ends->push_back(z.total_out);
    }
  }
  return rc;
}

}  // namespace

bool Inflate(std::span<const std::uint8_t> stream, std::vector<std::uint8_t>& out,
             std::string& why) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    why = "inflateInit failed";
    return false;
  }
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  out.clear();
  const int rc = InflateRest(z, out, nullptr);
  const bool ended = rc == Z_STREAM_END && z.avail_in == 0;
  if (!ended) {
    // The message is read from z, so this comes before inflateEnd.
    why = rc == Z_STREAM_END  ? "bytes after the stream's end"
          : rc == Z_BUF_ERROR ? "the stream ends early"
                              : "inflate error " + std::to_string(rc) + ": " + (z.msg ? z.msg : "");
  }
  inflateEnd(&z);
  return ended;
}

std::vector<std::size_t> BlockEnds(std::span<const std::uint8_t> stream) {
  std::vector<std::size_t> ends;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return ends;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  std::vector<std::uint8_t> out;
  InflateRest(z, out, &ends);
  inflateEnd(&z);
  return ends;
}

std::size_t DeflateBound(std::size_t size) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  const std::size_t bound = deflateBound(&z, static_cast<uLong>(size));
  deflateEnd(&z);
  return bound;
}

std::size_t DeflateInto(std::span<const std::uint8_t> input, std::span<std::uint8_t> out) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // One call finishes the stream, because out has room for the bound.
  deflate(&z, Z_FINISH);
  const std::size_t size = z.total_out;
  deflateEnd(&z);
  return size;
}

std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> input) {
  std::vector<std::uint8_t> out(DeflateBound(input.size()));
  out.resize(DeflateInto(input, out));
  return out;
}

// adler is the sum so far, 1 for a new one, so that bytes can be summed in pieces.
std::uint32_t Adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(adler32(adler, bytes.data(), static_cast<uInt>(bytes.size())));
}

}  // namespace zlibref
