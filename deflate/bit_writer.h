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

  BitWriter(std::uint8_t* buffer, std::size_t capacity, Consumer& consumer)
      : buffer_(buffer), limit_(capacity - kSlack), consumer_(consumer) {}

  // At most kMaxPending bits between two calls of Commit, in all.
  void Put(std::uint64_t value, unsigned count) {
    assert(pending_ + count <= kMaxPending);
    bits_ |= value << count_;
    count_ += count;
#ifndef NDEBUG
    pending_ += count;
#endif
  }

  // Moves the whole bytes of the bit buffer out; drains when nearly full.
  void Commit() {
    std::memcpy(buffer_ + pos_, &bits_, 8);  // little-endian
    pos_ += count_ >> 3;
    bits_ >>= count_ & 56;
    count_ &= 7;
#ifndef NDEBUG
    pending_ = 0;
#endif
    if (pos_ >= limit_) Drain();
  }

  // Pads with zero bits to a byte boundary.
  void AlignToByte() {
    Put(0, (8 - count_) & 7);
    Commit();
  }

  // Bytes at a byte boundary (after AlignToByte).
  void PutBytes(std::span<const std::uint8_t> bytes) {
    Drain();
    Hand(bytes);
  }

  // Everything buffered to the consumer (whole bytes only).
  void Drain() {
    Hand({buffer_, pos_});
    pos_ = 0;
  }

  bool Failed() const { return error_.Failed(); }
  const base::Error& Failure() const { return error_; }

 private:
  void Hand(std::span<const std::uint8_t> bytes) {
    if (error_.Failed() || bytes.empty()) return;
    error_ = consumer_.Consume(bytes);
  }

  std::uint8_t* buffer_;
  std::size_t limit_;
  std::size_t pos_ = 0;
  std::uint64_t bits_ = 0;
  unsigned count_ = 0;
#ifndef NDEBUG
  unsigned pending_ = 0;  // put since the last Commit, for the budget's check
#endif
  Consumer& consumer_;
  base::Error error_;
};

}  // namespace deflate::internal
