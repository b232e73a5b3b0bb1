#pragma once

#include <cstdlib>

namespace png::reference {

// Paeth's predictor as the PNG standard defines it: of the left (a), above
// (b) and upper-left (c) bytes, the one nearest to a + b - c, ties going to
// a, then b. The tests' plain filters and their PNG reader both use this one
// copy; the fast code's own form is checked against it.
inline int PaethPredictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

}  // namespace png::reference
