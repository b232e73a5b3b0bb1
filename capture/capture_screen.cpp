// The screenshot: the screen's capture, encoded into the target file.
#include "capture/capture_screen.h"

#include "base/panic.h"
#include "capture/capture.h"
#include "file/targetfile.h"
#include "png/png.h"

namespace capture {

base::Error CaptureScreen(const std::string& filename) {
  base::Operation operation("capture.CaptureScreen");
  const auto rect = ScreenRect();
  if (!rect) return rect.error();
  auto target = file::TargetFile::Create(filename);
  if (!target) return target.error();
  const auto image = CaptureRect(*rect);
  if (!image) return image.error();
  const png::ImageView view{
      .pixels = image->pixels.data(),
      .width = image->bounds.Width(),
      .height = image->bounds.Height(),
      .stride = image->stride,
      .knownOpaque = true,  // BgraToRgba writes every alpha as 255
  };
  return png::Encode(view, *target);
}

}  // namespace capture
