#pragma once

#include <cstddef>

// Counts what operator new hands out while a scope is active; the encoder
// routes zlib's allocations through operator new too.
namespace bench {

class AllocationScope {
 public:
  AllocationScope();
  ~AllocationScope();
  AllocationScope(const AllocationScope&) = delete;
  AllocationScope& operator=(const AllocationScope&) = delete;

  // The most bytes live at once since the scope began, counting only
  // allocations made inside it.
  std::size_t PeakBytes() const;
};

}  // namespace bench
