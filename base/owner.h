#pragma once

#include <utility>

namespace base {

// Owns one platform handle and hands it to Release exactly once, when the
// owner goes out of scope. A null (value-initialised) handle is not released.
// Non-copyable and movable, so ownership can pass up to a caller.
template <class Handle, auto Release>
class Owner {
 public:
  Owner() = default;
  explicit Owner(Handle handle) : handle_(handle) {}
  ~Owner() { Reset(); }

  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  Owner(Owner&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
  Owner& operator=(Owner&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, Handle{});
    }
    return *this;
  }

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Handle{}; }

  void Reset() {
    if (handle_ != Handle{}) {
      Release(std::exchange(handle_, Handle{}));
    }
  }

 private:
  Handle handle_{};
};

}  // namespace base
