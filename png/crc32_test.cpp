/*
 * Checks Crc32 against fixed values and against the reference test::Crc32, over lengths, start
 * offsets and split points that reach both its 8-byte loop and its byte-wise tail.
 */
#include "png/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "png/testing/test_crc.h"
#include "tests/support/noise.h"

namespace png {
namespace {

using testsupport::Noise;

// The span only points into text, so text has to outlive it.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Crc32, KnownValues) {
  struct Row {
    const char* name;
    // A std::string keeps zero bytes, where a C string would end at the first.
    std::string bytes;
    std::uint32_t crc;
  } rows[] = {
      {"nothing", "", 0},
      {"one zero byte", std::string(1, '\0'), 0xD202EF8D},
      {"the check value", "123456789", 0xCBF43926},
      {"IEND's type", "IEND", 0xAE426082},
      {"32 zero bytes", std::string(32, '\0'), 0x190A55AD},
      {"32 bytes 0xFF", std::string(32, '\xFF'), 0xFF6CAB0B},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Crc32(Bytes(row.bytes)), row.crc);
  }
}

// Every length across several 8-byte steps and the byte-wise tail, at every
// alignment of the start, against zlib's.
TEST(Crc32, EqualsZlibsAtEveryLengthAndAlignment) {
  // The 16 spare bytes leave room for the largest case, offset 15 and length 1100.
  const std::vector<std::uint8_t> noise = Noise(1100 + 16, 1);
  const std::vector<std::uint8_t> ones(1100 + 16, 0xFF);
  for (const auto* buffer : {&noise, &ones}) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      for (std::size_t length = 0; length <= 1100; ++length) {
        const auto bytes = std::span(*buffer).subspan(offset, length);
        // An assertion, so the first mismatch ends the test instead of repeating over some 35,000
        // comparisons.
        ASSERT_EQ(Crc32(bytes), test::Crc32(bytes)) << "offset " << offset << ", length " << length
                                                    << (buffer == &ones ? ", all 0xFF" : ", noise");
      }
    }
  }
  // 2^20 is a multiple of 8 and leaves no tail; 7 more bytes give the longest one.
  for (const std::size_t length : {std::size_t{1} << 20, (std::size_t{1} << 20) + 7}) {
    const std::vector<std::uint8_t> large = Noise(length, 2);
    EXPECT_EQ(Crc32(large), test::Crc32(large)) << length;
  }
}

TEST(Crc32, ContinuesFromTheCrcOfTheBytesBefore) {
  const std::vector<std::uint8_t> bytes = Noise(300, 3);
  const std::uint32_t whole = test::Crc32(bytes);
  // Splits at 0 and 300 make one run empty; its CRC of 0 must act as a fresh start.
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    const auto first = std::span(bytes).first(split);
    const auto rest = std::span(bytes).subspan(split);
    ASSERT_EQ(Crc32(rest, Crc32(first)), whole) << "split at " << split;
  }
  // Three runs, the middle one empty.
  EXPECT_EQ(Crc32(std::span(bytes).subspan(100), Crc32({}, Crc32(std::span(bytes).first(100)))),
            whole);
}

}  // namespace
}  // namespace png
