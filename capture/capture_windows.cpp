// The capture through the Windows GDI. It reaches the system only through
// winapi/, so it builds and is tested against the stand-in too.
#include <cstdint>
#include <limits>
#include <string>

#include "base/panic.h"
#include "capture/capture.h"
#include "capture/targetfile.h"
#include "png/png.h"
#include "winapi/gdi.h"

namespace capture {
namespace {

// Gives the code in decimal, the form the error texts below end with.
std::string Code(std::uint32_t lastError) { return std::to_string(lastError); }

// Both ends of the range fit: 2147483647 passes, 2147483648 does not.
bool FitsInt32(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// Measures the display through its device context and puts its top left corner at 0,0, so 1920 by
// 1080 gives the exclusive max 1920,1080. A zero size is not refused here; CaptureRect meets it
// when it makes the bitmap.
base::Result<Rect> ScreenRect() {
  base::Operation operation("capture.ScreenRect");
  const auto screen = winapi::GetDC();
  // Checked before the owner is built, so the owner takes over a real handle.
  if (screen.value == winapi::ScreenDc{}) {
    return std::unexpected("Could not Get primary display err:" + Code(screen.lastError) + "\n");
  }
  const winapi::ScreenDcOwner screenDc(screen.value);
  const int width = winapi::GetDeviceCaps(screenDc.Get(), winapi::kHorzRes);
  const int height = winapi::GetDeviceCaps(screenDc.Get(), winapi::kVertRes);
  return Rect::FromCorners(0, 0, width, height);
}

// Copies the screen area into a bitmap in memory, then converts its pixels into an image with its
// own buffer. Some failures come back as text, others raise a panic. The owners are destroyed in
// reverse order of declaration: selection, bitmap, memory context, screen context.
base::Result<RgbaImage> CaptureRect(const Rect& rect) {
  base::Operation operation("capture.CaptureRect");
  const std::int64_t width = rect.Width();
  const std::int64_t height = rect.Height();

  const auto screen = winapi::GetDC();
  if (screen.value == winapi::ScreenDc{}) {
    return std::unexpected("Could not Get primary display err:" + Code(screen.lastError) +
                           ".\n");
  }
  const winapi::ScreenDcOwner screenDc(screen.value);

  const auto memory = winapi::CreateCompatibleDC(screenDc.Get());
  if (memory.value == winapi::MemoryDc{}) base::RaisePanic("Create compatible DC failed");
  const winapi::MemoryDcOwner memoryDc(memory.value);

  // A negative height makes the bitmap top-down: the first row in memory is
  // the top row of the screen.
  const winapi::BitmapInfoHeader header{
      .biSize = sizeof(winapi::BitmapInfoHeader),
      .biWidth = static_cast<std::int32_t>(width),
      .biHeight = static_cast<std::int32_t>(rect.min.y - rect.max.y),
      .biPlanes = 1,
      .biBitCount = 32,
      .biCompression = winapi::kBiRgb,
      .biSizeImage = 0,
      .biXPelsPerMeter = 0,
      .biYPelsPerMeter = 0,
      .biClrUsed = 0,
      .biClrImportant = 0,
  };
  // CreateDIBSection points this at the bitmap's own pixel memory, which is gone once the bitmap
  // is deleted.
  const void* bits = nullptr;
  const auto dib =
      winapi::CreateDIBSection(memoryDc.Get(), header, winapi::kDibRgbColors, &bits);
  if (dib.value == winapi::Bitmap{}) {
    return std::unexpected("Could not Create DIB Section err:" + Code(dib.lastError) + ".\n");
  }
  const winapi::BitmapOwner bitmap(dib.value);
  // Without pixel memory there is nothing to read; and a side that does not
  // fit the header's 32 bits would make the bitmap smaller than the bytes read.
  if (bits == nullptr || !FitsInt32(width) || !FitsInt32(height)) {
    return std::unexpected(
        "One or more of the input parameters is invalid while calling CreateDIBSection.\n");
  }

  const auto selected = winapi::SelectObject(memoryDc.Get(), bitmap.Get());
  if (selected.value == winapi::GdiObject{}) base::RaisePanic("SelectObject failed");
  if (selected.value == winapi::kHgdiError) {
    return std::unexpected("GDI_ERROR while calling SelectObject err:" +
                           Code(selected.lastError) + ".\n");
  }
  // Declared after the bitmap and so destroyed before it; GDI does not delete a bitmap that is
  // still selected into a device context.
  const winapi::Selection selection(memoryDc.Get(), selected.value);

  if (winapi::BitBlt(memoryDc.Get(), 0, 0, static_cast<int>(width), static_cast<int>(height),
                     screenDc.Get(), static_cast<int>(rect.min.x), static_cast<int>(rect.min.y),
                     winapi::kSrcCopy) == 0) {
    base::RaisePanic("BitBlt failed");
  }

  // Rows have no padding, since four bytes a pixel already meet the DIB's four-byte row alignment:
  // 1920 by 1080 gives 8294400 bytes.
  const auto n = static_cast<std::size_t>(height) * static_cast<std::size_t>(width) * 4;
  return RgbaImage{
      .pixels = BgraToRgba(static_cast<const std::uint8_t*>(bits), n),
      .stride = static_cast<std::size_t>(width) * 4,
      .bounds = Rect::FromCorners(0, 0, width, height),
  };
}

// The order decides what a failure leaves behind: a failed measurement comes before the target is
// created and touches no file, while a failed capture comes after it and leaves the file empty.
base::Error CaptureScreen(const std::string& filename) {
  base::Operation operation("capture.CaptureScreen");
  const auto rect = ScreenRect();
  if (!rect) return rect.error();
  auto file = TargetFile::Create(filename);
  if (!file) return file.error();
  const auto image = CaptureRect(*rect);
  if (!image) return image.error();
  // The view borrows the pixels, so image has to live until Encode returns.
  const png::ImageView view{
      .pixels = image->pixels.data(),
      .width = image->bounds.Width(),
      .height = image->bounds.Height(),
      .stride = image->stride,
      .knownOpaque = true,  // BgraToRgba writes every alpha as 255
  };
  return png::Encode(view, *file);
}

}  // namespace capture
