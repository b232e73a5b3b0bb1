#pragma once

#include <string>

#include "base/error.h"
#include "capture/image.h"

namespace capture {

// The primary display's rectangle, (0, 0) to (width, height), as the screen
// device context reports it. Fails with "Could not Get primary display
// err:N\n" when the screen DC cannot be had.
[[nodiscard]] base::Result<Rect> ScreenRect();

// Copies a rectangle of the screen ((0, 0) is the primary display's top-left
// corner) into a new image with bounds (0, 0) to (width, height). Every GDI
// object is released, in reverse order of acquisition, on every way out.
// Errors: "Could not Get primary display err:N.\n", "Could not Create DIB
// Section err:N.\n", "One or more of the input parameters is invalid while
// calling CreateDIBSection.\n", "GDI_ERROR while calling SelectObject
// err:N.\n". Ends abnormally (base::Panic) with "Create compatible DC failed",
// "SelectObject failed" or "BitBlt failed".
[[nodiscard]] base::Result<RgbaImage> CaptureRect(const Rect& rect);

}  // namespace capture
