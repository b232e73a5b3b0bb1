#pragma once

#include <utility>

namespace base {

// The empty value of most handle kinds: null.
template <class Handle>
constexpr Handle NullHandle() {
  return Handle{};
}

// Owns one platform handle and hands it to Release exactly once, when the
// owner goes out of scope. Empty() gives the value that stands for no handle
// at all, which is never released and which an owner holds when default-made
// or moved from: null for most kinds, INVALID_HANDLE_VALUE for a file's.
// Non-copyable and movable, so ownership can pass up to a caller.
template <class Handle, auto Release, auto Empty = &NullHandle<Handle>>
class Owner {
 public:
  Owner() = default;
  explicit Owner(Handle handle) : handle_(handle) {}
  ~Owner() { Reset(); }

  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  Owner(Owner&& other) noexcept : handle_(std::exchange(other.handle_, Empty())) {}
  Owner& operator=(Owner&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, Empty());
    }
    return *this;
  }

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Empty(); }

  void Reset() {
    if (handle_ != Empty()) Release(std::exchange(handle_, Empty()));
  }

 private:
  Handle handle_ = Empty();
};

}  // namespace base
