#pragma once

#include <vector>

#include "bench/generated_screen.h"

// Screens of photographic and painted content at 1:1, drawn here rather than
// kept as files: a painting on canvas (paint strokes over a woven texture),
// a blurred photograph, film grain over gradients, and a 4K desktop with the
// painting as its wallpaper and windows of text and of the photograph over
// it. Their pixels seldom repeat for more than a few bytes, the kind of
// screen on which a deflate lives on short matches and literals.
namespace bench {

std::vector<NamedScreen> MakePhotoScreens();

}  // namespace bench
