#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/sink.h"
#include "deflate/deflate.h"

namespace testsupport {

// A sink that keeps what it is given and then fails, as a full disk does: at
// the write of a given number, or at the one that would take the total past
// a number of bytes. The failed write keeps nothing and returns the sink's
// text. A writer must stop at its first failure, so every write after it is
// the writer's fault: it is reported to the fault function (a test failure,
// or a crash in a fuzz target), counted, and answered with the text again.
// It takes the PNG encoder's writes and the deflate encoder's pieces alike.
class FailingSink final : public base::Sink, public deflate::Consumer {
 public:
  using Fault = void (*)(const char* what);
  static constexpr const char* kFullText = "write out.png: disk full\n";
  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

  // Fails the write that would take the total past limit bytes; with
  // kNoLimit, none.
  static FailingSink PastBytes(std::size_t limit, Fault fault) {
    return FailingSink(limit, 0, fault, kFullText);
  }
  // Fails the write number write, counting from 1.
  static FailingSink AtWrite(int write, Fault fault, std::string text = kFullText) {
    return FailingSink(kNoLimit, write, fault, std::move(text));
  }

  base::Error Write(std::span<const std::uint8_t> bytes) override { return Take(bytes); }
  base::Error Consume(std::span<const std::uint8_t> bytes) override { return Take(bytes); }

  bool Failed() const { return failed_; }
  // Every write, the failed one and any after it too.
  int Writes() const { return writes_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  // Writes of no bytes, which neither encoder makes: a sink may well turn
  // each write into a system call.
  int EmptyWrites() const { return emptyWrites_; }

 private:
  FailingSink(std::size_t limit, int failingWrite, Fault fault, std::string text)
      : limit_(limit), failingWrite_(failingWrite), fault_(fault), text_(std::move(text)) {}

  base::Error Take(std::span<const std::uint8_t> bytes) {
    ++writes_;
    if (failed_) {
      fault_("a write after the sink failed");
      return text_;
    }
    if (bytes.empty()) ++emptyWrites_;
    if (writes_ == failingWrite_ || bytes.size() > limit_ - bytes_.size()) {
      failed_ = true;
      return text_;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return {};
  }

  std::size_t limit_;
  int failingWrite_;
  Fault fault_;
  std::string text_;
  std::vector<std::uint8_t> bytes_;
  int writes_ = 0;
  int emptyWrites_ = 0;
  bool failed_ = false;
};

}  // namespace testsupport
