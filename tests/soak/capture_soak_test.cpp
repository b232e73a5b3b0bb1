// Full-size captures one after another in one process, on the stand-in: each
// one's acquisitions are released in reverse order, nothing stays acquired,
// the file is a valid PNG every time, and the heap ends where it started.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "main/capture_screen.h"
#include "tests/support/png_reader.h"
#include "winapi/testing/winapi_fake.h"

// The program's heap as the C++ allocator sees it: every operator new and
// delete of the process, the encoder's and the deflate's buffers included.
namespace {
std::size_t liveHeapBytes = 0;

void* Allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) liveHeapBytes += malloc_usable_size(p);
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  liveHeapBytes -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

#include "tests/support/replaced_new.inc"

namespace {

using winapi::fake::Fake;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

int SoakCaptures() {
  const char* count = std::getenv("S2P_SOAK_CAPTURES");
  return count != nullptr ? std::atoi(count) : 50;
}

// A screen like a desktop's: flat blocks of colour with a few edges, in 64
// different rows repeated down the screen; opaque, as a screen is.
void ScriptScreen() {
  static const std::vector<std::uint8_t> rows = [] {
    std::vector<std::uint8_t> bytes(std::size_t{64} * kWidth * 4);
    std::uint32_t noise = 1;
    for (std::size_t y = 0; y < 64; ++y) {
      for (std::size_t x = 0; x < kWidth; ++x) {
        if (x % 48 == 0) noise = noise * 1103515245u + 12345u;
        std::uint8_t* pixel = &bytes[(y * kWidth + x) * 4];
        pixel[0] = static_cast<std::uint8_t>(noise >> 24);
        pixel[1] = static_cast<std::uint8_t>(noise >> 16);
        pixel[2] = static_cast<std::uint8_t>(x / 48 + y);
        pixel[3] = 255;
      }
    }
    return bytes;
  }();
  Fake().screenWidth = kWidth;
  Fake().screenHeight = kHeight;
  Fake().screenRow = [](int x, int y, int width, std::uint8_t* bgra) {
    const std::uint8_t* row = rows.data() + std::size_t(y % 64) * kWidth * 4;
    std::memcpy(bgra, row + std::size_t(x) * 4, std::size_t(width) * 4);
  };
}

TEST(Soak, FullScreenCapturesReleaseEverythingInOrderAndKeepTheHeapFlat) {
  const int captures = SoakCaptures();
  ASSERT_GT(captures, 1);
  winapi::fake::Reset();
  ScriptScreen();
  const std::u16string path = u"C:\\soak\\shot.png";

  auto captureOnce = [&](int i) {
    SCOPED_TRACE("capture " + std::to_string(i));
    Fake().log.clear();
    Fake().createdPaths.clear();
    ASSERT_EQ(app::CaptureScreen("C:\\soak\\shot.png"), "");
    EXPECT_EQ(winapi::fake::ReleaseOrderFault(), "");
    ASSERT_EQ(Fake().liveObjects, 0);
  };

  // The first capture may set up what lasts for the process (the stand-in's
  // maps, the file's buffer at its full size); the heap is measured from there.
  captureOnce(0);
  {
    const std::string& file = Fake().files[path];
    const auto png = testsupport::ReadPng(
        std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    ASSERT_TRUE(png.has_value()) << png.error();
    EXPECT_EQ(png->width, std::uint32_t{kWidth});
    EXPECT_EQ(png->height, std::uint32_t{kHeight});
  }
  const std::string first = Fake().files[path];
  const std::size_t heapAtStart = liveHeapBytes;

  for (int i = 1; i < captures && !HasFatalFailure(); ++i) captureOnce(i);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(Fake().files[path] == first) << "the last capture's file differs from the first";

  const std::size_t heapAtEnd = liveHeapBytes;
  std::printf("%d captures of %dx%d: live heap %zu bytes after the first, %zu after the last\n",
              captures, kWidth, kHeight, heapAtStart, heapAtEnd);
  RecordProperty("captures", captures);
  RecordProperty("heap_start", std::to_string(heapAtStart));
  RecordProperty("heap_end", std::to_string(heapAtEnd));
  EXPECT_EQ(heapAtEnd, heapAtStart);
}

}  // namespace
