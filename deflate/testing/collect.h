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
    out.insert(out.end(), bytes.begin(), bytes.end());
    return {};
  }
  std::vector<std::uint8_t> out;
};

}  // namespace deflate::testing
