// The screenshot: the screen's capture, encoded into the target file.
#include "main/capture_screen.h"

#include "base/operation.h"
#include "capture/capture.h"
#include "file/targetfile.h"
#include "png/png.h"

namespace app {

base::Error CaptureScreen(const std::string& filename) {
  // Reports have always named it so; its move out of capture/ changes none.
  base::Operation operation("capture.CaptureScreen");
  const auto rect = capture::ScreenRect();
  if (!rect) return rect.error();
  auto target = file::TargetFile::Create(filename);
  if (!target) return target.error();
  const auto image = capture::CaptureRect(*rect);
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

}  // namespace app
