#pragma once

#include <string>

#include "base/error.h"

namespace app {

// The program's use case, which composes the capture, the target file and the
// encoder: captures the whole primary display into a PNG file at filename
// (UTF-8, relative or absolute). The file is created or truncated once the
// display is measured, closed on every way out and never deleted. Errors come
// back unchanged from the measurement, the file, the capture or the encoder.
[[nodiscard]] base::Error CaptureScreen(const std::string& filename);

}  // namespace app
