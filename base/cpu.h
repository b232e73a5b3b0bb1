#pragma once

// The instruction-set dispatch of the vectorised code, in one form for the
// compilers that build it: GCC and clang (MinGW or not) compile an AVX2
// function when it is marked for that target, and ask the processor through
// their built-ins; MSVC compiles any intrinsic anywhere and is asked through
// cpuid.
//
//   S2P_TARGET_AVX2    before a function whose body may use AVX2
//   S2P_ALWAYS_INLINE  for the small vector operations, inlined also in
//                      unoptimised builds, where a call per operation would
//                      make the code many times slower
//   HasAvx2()          whether the processor and the system support AVX2
#if defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#define S2P_TARGET_AVX2
#define S2P_ALWAYS_INLINE __forceinline
#else
#define S2P_TARGET_AVX2 __attribute__((target("avx2")))
#define S2P_ALWAYS_INLINE inline __attribute__((always_inline))
#endif

namespace base {

// Checked once.
inline bool HasAvx2() {
  static const bool has = [] {
#if defined(_MSC_VER) && !defined(__clang__)
    int info[4] = {};
    __cpuid(info, 0);
    if (info[0] < 7) return false;
    __cpuid(info, 1);
    constexpr int kOsSavesState = 1 << 27;
    constexpr int kAvx = 1 << 28;
    if ((info[2] & kOsSavesState) == 0 || (info[2] & kAvx) == 0) return false;
    constexpr unsigned kSseAndAvxState = 0x6;
    if ((_xgetbv(0) & kSseAndAvxState) != kSseAndAvxState) return false;
    __cpuidex(info, 7, 0);
    constexpr int kAvx2 = 1 << 5;
    return (info[1] & kAvx2) != 0;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#endif
  }();
  return has;
}

}  // namespace base
