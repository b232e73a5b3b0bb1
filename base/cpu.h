#pragma once

// The instruction-set dispatch of the vectorised code, for GCC and clang
// (MinGW or not), the only compilers the project builds with. Beyond the
// x86-64 baseline (SSE2) there is one level: AVX2 together with BMI1 and BMI2, whose
// bit operations (andn, blsr, shlx) the compiler uses in that code. Every
// processor with AVX2 has both, but a hypervisor may offer AVX2 alone, so all
// three are checked: the compile target and the run-time check are made from
// the one list below.
//
//   S2P_AVX2_BEGIN ... S2P_AVX2_END  every function defined in between may
//                                    use the level
//   S2P_TARGET_AVX2    before a single function that may use the level
//   S2P_ALWAYS_INLINE  for the helpers of the hot loops, which the compiler
//                      must not leave as calls whatever its estimate of
//                      their size: the small vector operations, of which an
//                      unoptimised build would otherwise make a call each
//                      (many times slower), and the match search's scalar
//                      steps (the longest match, the run checks), run for
//                      nearly every input byte
//   HasAvx2()          whether the processor and the system support the level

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

namespace base {

// Checked once.
inline bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return S2P_APPLY(S2P_CPU_SUPPORTS, S2P_AVX2_FEATURES);
  }();
  return has;
}

}  // namespace base
