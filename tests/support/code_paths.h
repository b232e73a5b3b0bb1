#pragma once

#include <vector>

#include "base/cpu.h"

namespace testsupport {

// One code path of a function that is compiled once for each instruction
// set, named for the test's trace.
template <typename Function>
struct CodePath {
  const char* name;
  Function run;
};

// The paths a test checks: the SSE2 one on every machine, the AVX2 one where
// the processor has it, and, where given, the entry that the program calls,
// which picks one of them. Walking them all checks the SSE2 path on a
// machine with AVX2 too, where the program itself would never take it.
template <typename Function>
std::vector<CodePath<Function>> CodePaths(Function sse2, Function avx2,
                                          Function dispatch = nullptr) {
  std::vector<CodePath<Function>> paths = {{"sse2", sse2}};
  if (base::HasAvx2()) paths.push_back({"avx2", avx2});
  if (dispatch != nullptr) paths.push_back({"dispatch", dispatch});
  return paths;
}

}  // namespace testsupport
