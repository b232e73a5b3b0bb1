#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "deflate/deflate.h"

// Test-only: a consumer that keeps the whole stream.
namespace deflate::testing {

class Collect final : public Consumer {
 public:
  base::Error Consume(std::span<const std::uint8_t> bytes) override {
    if (bytes.empty()) ++emptyPieces;
    out.insert(out.end(), bytes.begin(), bytes.end());
    return {};
  }
  std::vector<std::uint8_t> out;
  // Pieces of no bytes: the encoder hands over none, since a consumer may
  // well turn each piece into a write of its own.
  int emptyPieces = 0;
};

}  // namespace deflate::testing
