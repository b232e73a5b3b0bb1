#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "deflate/deflate.h"

namespace deflate::internal {

// Bits go into a 64-bit buffer, least significant first, and out a word at a
// time into a byte buffer of fixed size, which is handed to the consumer
// whenever it is nearly full. The consumer's first failure is kept; nothing
// is consumed after it.
class BitWriter {
 public:
  // The most bits that may be put between two calls of Commit. Commit leaves
  // up to 7, so the buffer then holds at most 63: a Put's shift stays below
  // 64, and Commit's word holds every whole byte. (The callers put at most
  // 51: a block's 3 header bits, then a match's 48.)
  static constexpr unsigned kMaxPending = 56;
  static_assert(7 + kMaxPending <= 63);

  // Room for the bytes of the biggest symbol past the drain threshold.
  static constexpr std::size_t kSlack = 64;

  // The bit buffer and where its bytes go, as a value: a loop that puts
  // many symbols keeps it in registers (Take, then Give back), where the
  // writer's own members would be loaded again after every store of bytes,
  // which may alias anything.
  struct Cursor {
    std::uint8_t* buffer;
    std::size_t limit;
    std::size_t pos = 0;
    std::uint64_t bits = 0;
    unsigned count = 0;
    // Put since the last Commit, for the budget's check. Kept and counted
    // with and without NDEBUG: one layout and one meaning in every
    // translation unit, so that a test built with assertions may share
    // cursors with the library built without.
    unsigned pending = 0;

    // At most kMaxPending bits between two calls of Commit, in all.
    void Put(std::uint64_t value, unsigned n) {
      assert(pending + n <= kMaxPending);
      bits |= value << count;
      count += n;
      pending += n;
    }
    // Moves the whole bytes of the bit buffer out; true when the byte
    // buffer is nearly full and must be drained.
    bool Commit() {
      std::memcpy(buffer + pos, &bits, 8);  // little-endian
      pos += count >> 3;
      bits >>= count & 56;
      count &= 7;
      pending = 0;
      return pos >= limit;
    }
  };

  BitWriter(std::uint8_t* buffer, std::size_t capacity, Consumer& consumer)
      : cursor_{.buffer = buffer, .limit = capacity - kSlack}, consumer_(consumer) {}

  void Put(std::uint64_t value, unsigned count) { cursor_.Put(value, count); }
  void Commit() {
    if (cursor_.Commit()) Drain();
  }

  Cursor Take() const { return cursor_; }
  void Give(const Cursor& cursor) { cursor_ = cursor; }

  // Pads with zero bits to a byte boundary.
  void AlignToByte() {
    Put(0, (8 - cursor_.count) & 7);
    Commit();
  }

  // Bytes at a byte boundary (after AlignToByte).
  void PutBytes(std::span<const std::uint8_t> bytes) {
    Drain();
    Hand(bytes);
  }

  // Everything buffered to the consumer (whole bytes only).
  void Drain() {
    Hand({cursor_.buffer, cursor_.pos});
    cursor_.pos = 0;
  }

  bool Failed() const { return error_.Failed(); }
  const base::Error& Failure() const { return error_; }

 private:
  void Hand(std::span<const std::uint8_t> bytes) {
    if (error_.Failed() || bytes.empty()) return;
    error_ = consumer_.Consume(bytes);
  }

  Cursor cursor_;
  Consumer& consumer_;
  base::Error error_;
};

}  // namespace deflate::internal
