#pragma once

namespace deflate {

// Whether the processor and the system support AVX2; checked once.
inline bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

}  // namespace deflate
