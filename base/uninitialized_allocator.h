#pragma once

#include <memory>
#include <new>
#include <utility>

namespace base {

// Leaves new elements uninitialised, so that a buffer about to be filled
// whole is not first cleared: a pass that fills it is then the only one.
// rebind and construct are the names the standard's allocator protocol asks
// for.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {  // NOLINT(readability-identifier-naming)
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {  // NOLINT(readability-identifier-naming)
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {  // NOLINT(readability-identifier-naming)
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

}  // namespace base
