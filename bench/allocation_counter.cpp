#include "bench/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

// One allocation's size is kept in front of it, so that delete knows it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

bool counting = false;
std::size_t live = 0;
std::size_t peak = 0;

void* Allocate(std::size_t size) noexcept {
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  // The top bit marks allocations made while counting.
  *reinterpret_cast<std::size_t*>(block) = counting ? size | ~(~std::size_t{0} >> 1) : size;
  if (counting) {
    live += size;
    if (live > peak) peak = live;
  }
  return block + kHeader;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  const std::size_t word = *reinterpret_cast<std::size_t*>(block);
  const std::size_t topBit = ~(~std::size_t{0} >> 1);
  if ((word & topBit) != 0) live -= word & ~topBit;
  std::free(block);
}

}  // namespace

#include "tests/support/replaced_new.inc"

namespace bench {

AllocationScope::AllocationScope() {
  live = 0;
  peak = 0;
  counting = true;
}

AllocationScope::~AllocationScope() { counting = false; }

std::size_t AllocationScope::PeakBytes() const { return peak; }

}  // namespace bench
