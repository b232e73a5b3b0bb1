#pragma once

#include <string>
#include <vector>

#include "bench/generated_screen.h"

// Screens where text dominates, drawn here rather than kept as files: a dark
// terminal, a light editor with syntax colours and a document page in small
// type. The glyphs are made up (strokes on a grid, anti-aliased by coverage),
// the words come from a made-up vocabulary with a few frequent ones, as in
// real text; the same seed always gives the same pixels.
namespace bench {

std::vector<NamedScreen> MakeTextScreens();

}  // namespace bench
