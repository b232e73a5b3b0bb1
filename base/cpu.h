#pragma once

// The instruction-set dispatch of the vectorised code. Beyond the x86-64
// baseline (SSE2) there is one level: AVX2 together with BMI1 and BMI2, whose
// bit operations (andn, blsr, shlx) the compiler uses in that code. Every
// processor with AVX2 has both, but a hypervisor may offer AVX2 alone, so all
// three are checked: the compile target and the run-time check are made from
// the one list below.
//
//   S2P_AVX2_BEGIN ... S2P_AVX2_END  every function defined in between may
//                                    use the level
//   S2P_TARGET_AVX2    before a single function that may use the level
//   S2P_ALWAYS_INLINE  for the small vector operations, inlined also in
//                      unoptimised builds, where a call per operation would
//                      make the code many times slower
//   HasAvx2()          whether the processor and the system support the level
#if defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#define S2P_AVX2_BEGIN
#define S2P_AVX2_END
#define S2P_TARGET_AVX2
#define S2P_ALWAYS_INLINE __forceinline
#else
// The level's features, as the compiler and __builtin_cpu_supports name them.
#define S2P_AVX2_FEATURES avx2, bmi, bmi2

#define S2P_APPLY(macro, ...) macro(__VA_ARGS__)
#define S2P_TARGET_STRING(a, b, c) #a "," #b "," #c
#define S2P_CPU_SUPPORTS(a, b, c) \
  (__builtin_cpu_supports(#a) && __builtin_cpu_supports(#b) && __builtin_cpu_supports(#c))
#define S2P_AVX2_TARGET S2P_APPLY(S2P_TARGET_STRING, S2P_AVX2_FEATURES)

// A pragma whose text is macro-expanded first.
#define S2P_PRAGMA_TEXT(text) _Pragma(#text)
#define S2P_PRAGMA(text) S2P_PRAGMA_TEXT(text)
#if defined(__clang__)
#define S2P_AVX2_BEGIN \
  S2P_PRAGMA(clang attribute push(__attribute__((target(S2P_AVX2_TARGET))), apply_to = function))
#define S2P_AVX2_END _Pragma("clang attribute pop")
#else
#define S2P_AVX2_BEGIN _Pragma("GCC push_options") S2P_PRAGMA(GCC target(S2P_AVX2_TARGET))
#define S2P_AVX2_END _Pragma("GCC pop_options")
#endif
#define S2P_TARGET_AVX2 __attribute__((target(S2P_AVX2_TARGET)))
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
    constexpr int kBmi1 = 1 << 3;
    constexpr int kAvx2 = 1 << 5;
    constexpr int kBmi2 = 1 << 8;
    return (info[1] & (kBmi1 | kAvx2 | kBmi2)) == (kBmi1 | kAvx2 | kBmi2);
#else
    __builtin_cpu_init();
    return S2P_APPLY(S2P_CPU_SUPPORTS, S2P_AVX2_FEATURES);
#endif
  }();
  return has;
}

}  // namespace base
