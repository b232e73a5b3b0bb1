#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A property of the code under test: a failure is reported and ends the run
// with a crash, which libFuzzer keeps as a finding.
inline void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
