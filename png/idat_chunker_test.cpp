#include "png/idat_chunker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "deflate/deflate.h"
#include "deflate/testing/zlib_reference.h"
#include "png/chunk_writer.h"
#include "png/testing/test_crc.h"
#include "tests/support/failing_sink.h"
#include "tests/support/noise.h"
#include "tests/support/test_images.h"

namespace png {
namespace {

using test::MemorySink;
using testsupport::FailingSink;
using testsupport::Noise;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The chunks a sink received, each of which must be a whole IDAT chunk with a
// correct CRC; their data is appended to data.
std::vector<std::uint32_t> ReadChunks(const std::vector<std::uint8_t>& bytes,
                                      std::vector<std::uint8_t>& data) {
  std::vector<std::uint32_t> lengths;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    EXPECT_GE(bytes.size() - pos, 12u) << "a chunk cut short at " << pos;
    if (bytes.size() - pos < 12) break;
    const std::uint32_t length = BigEndian32(&bytes[pos]);
    EXPECT_LE(length, bytes.size() - pos - 12) << "a chunk cut short at " << pos;
    if (length > bytes.size() - pos - 12) break;
    EXPECT_EQ(std::string(bytes.begin() + pos + 4, bytes.begin() + pos + 8), "IDAT");
    EXPECT_EQ(BigEndian32(&bytes[pos + 8 + length]),
              test::Crc32(std::span(bytes).subspan(pos + 4, 4 + length)))
        << "the CRC of the chunk at " << pos;
    const auto chunkData = std::span(bytes).subspan(pos + 8, length);
    data.insert(data.end(), chunkData.begin(), chunkData.end());
    lengths.push_back(length);
    pos += 12 + length;
  }
  return lengths;
}

std::vector<std::size_t> Repeated(std::size_t count, std::size_t size) {
  return std::vector<std::size_t>(count, size);
}

constexpr std::uint32_t kFull = IdatChunker::kIdatSize;

// Chunks of exactly 32768 data bytes, whatever the sizes of the pieces; the
// last one holds the rest, never more than 32768 bytes and never none. Each
// chunk reaches the sink in one write.
TEST(IdatChunker, CutsPiecesOfAnySizeInto32768ByteChunks) {
  struct Case {
    const char* name;
    std::vector<std::size_t> pieces;  // sizes of the spans given, in order
    std::size_t fullChunks;           // chunks of 32768 bytes before the last one
    std::uint32_t last;               // the last chunk's length; 0 for no chunk at all
  };
  const Case cases[] = {
      {"no piece", {}, 0, 0},
      {"only empty pieces", {0, 0, 0}, 0, 0},
      {"one byte", {1}, 0, 1},
      {"one short of a chunk", {32767}, 0, 32767},
      {"exactly one chunk", {32768}, 0, kFull},
      {"one byte over a chunk", {32769}, 1, 1},
      {"empty pieces between", {0, 5, 0, 0, 7, 0}, 0, 12},
      {"a chunk filled by its last byte", {32767, 1}, 0, kFull},
      {"an empty piece after a full chunk", {32768, 0}, 0, kFull},
      {"a piece crossing the boundary", {32760, 16}, 1, 8},
      {"a byte after two full chunks", {65536, 1}, 2, 1},
      {"single bytes up to two chunks exactly", Repeated(65536, 1), 1, kFull},
      {"single bytes one past two chunks", Repeated(65537, 1), 2, 1},
      {"small pieces across boundaries", Repeated(10000, 7), 2, 70000 - 2 * kFull},
      {"pieces of a chunk less one", Repeated(5, 32767), 4, 5 * 32767 - 4 * kFull},
      {"pieces of a chunk and one", Repeated(3, 32769), 3, 3},
      {"one huge piece", {1000000}, 30, 1000000 - 30 * kFull},
      {"one huge piece, exactly five chunks", {std::size_t{5} * 32768}, 4, kFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t total = 0;
    for (const std::size_t n : c.pieces) total += n;
    const std::vector<std::uint8_t> stream = Noise(total, 3);

    MemorySink sink;
    ChunkWriter out(sink);
    IdatChunker chunker(out);
    std::size_t pos = 0;
    for (const std::size_t n : c.pieces) {
      ASSERT_EQ(chunker.Consume(std::span(stream).subspan(pos, n)), "");
      pos += n;
    }
    ASSERT_EQ(chunker.Finish(), "");

    std::vector<std::uint8_t> data;
    const std::vector<std::uint32_t> lengths = ReadChunks(sink.bytes, data);
    std::vector<std::uint32_t> expected(c.fullChunks, kFull);
    if (c.last != 0) expected.push_back(c.last);
    EXPECT_EQ(lengths, expected);
    EXPECT_EQ(data, stream);
    EXPECT_EQ(static_cast<std::size_t>(sink.calls), expected.size());
  }
}

// The first failed write ends the output: the chunker returns that error,
// unchanged, from then on, and writes nothing more, also when the failure
// came from a write before the stream began.
TEST(IdatChunker, FirstFailedWriteIsSticky) {
  struct Case {
    const char* name;
    bool failBeforeStream;  // a write before the stream (the header, say) fails
    int failAt;             // the failing sink write, counting from 1
  };
  const Case cases[] = {
      {"a write before the stream", true, 1},
      {"the first chunk", false, 1},
      {"a middle chunk", false, 3},
      {"the last chunk, from Finish", false, 5},
  };
  const std::vector<std::uint8_t> stream = Noise(4 * 32768 + 100, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = "write out.png: disk full\n";
    auto sink = FailingSink::AtWrite(c.failAt, [](const char* what) { ADD_FAILURE() << what; });
    ChunkWriter out(sink);
    if (c.failBeforeStream) {
      EXPECT_EQ(out.WriteBytes(stream), error);
    }
    IdatChunker chunker(out);

    std::vector<base::Error> results;
    for (std::size_t pos = 0; pos < stream.size(); pos += 1000) {
      results.push_back(chunker.Consume(
          std::span(stream).subspan(pos).first(std::min<std::size_t>(1000, stream.size() - pos))));
    }
    results.push_back(chunker.Finish());
    results.push_back(chunker.Consume(stream));
    results.push_back(chunker.Finish());

    // Successes up to the failure, and that failure ever after.
    std::size_t firstFailure = 0;
    while (firstFailure < results.size() && !results[firstFailure].Failed()) ++firstFailure;
    ASSERT_LT(firstFailure, results.size());
    if (c.failBeforeStream) {
      EXPECT_EQ(firstFailure, 0u);
    }
    for (std::size_t i = firstFailure; i < results.size(); ++i) EXPECT_EQ(results[i], error);
    EXPECT_EQ(sink.Writes(), c.failAt);

    std::vector<std::uint8_t> data;
    const std::vector<std::uint32_t> lengths = ReadChunks(sink.Bytes(), data);
    EXPECT_EQ(lengths, std::vector<std::uint32_t>(c.failBeforeStream ? 0 : c.failAt - 1, kFull));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), stream.begin()));
  }
}

// A compressed stream that ends exactly at a chunk boundary gets no empty
// chunk after it, and one byte more gets a chunk of one byte.
TEST(IdatChunker, CompressedStreamEndingAtAChunkBoundary) {
  const std::vector<std::uint8_t> noise = Noise(70000, 4);
  auto compress = [&noise](std::size_t n, std::vector<std::uint8_t>& data) {
    MemorySink sink;
    ChunkWriter out(sink);
    IdatChunker idat(out);
    deflate::Encoder compressed(idat);
    EXPECT_EQ(compressed.Write(std::span(noise.data(), n)), "");
    EXPECT_EQ(compressed.Finish(), "");
    EXPECT_EQ(idat.Finish(), "");
    return ReadChunks(sink.bytes, data);
  };
  // Noise grows the stream by one byte a byte, so some length ends it at
  // exactly 65536 bytes.
  std::size_t exact = 0;
  for (std::size_t n = 65400; n < 65536 && exact == 0; ++n) {
    std::vector<std::uint8_t> data;
    compress(n, data);
    if (data.size() == 65536) exact = n;
  }
  ASSERT_NE(exact, 0u);
  for (const std::size_t n : {exact, exact + 1}) {
    SCOPED_TRACE(n);
    std::vector<std::uint8_t> data;
    const auto lengths = compress(n, data);
    const std::vector<std::uint32_t> expected = n == exact
                                                    ? std::vector<std::uint32_t>{32768, 32768}
                                                    : std::vector<std::uint32_t>{32768, 32768, 1};
    EXPECT_EQ(lengths, expected);
    std::vector<std::uint8_t> inflated;
    std::string why;
    ASSERT_TRUE(zlibref::Inflate(data, inflated, why)) << why;
    EXPECT_EQ(inflated, std::vector<std::uint8_t>(noise.begin(), noise.begin() + n));
  }
}

}  // namespace
}  // namespace png
