#include "capture/capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/panic.h"
#include "winapi/winapi_fake.h"

namespace capture {
namespace {

using winapi::fake::Fake;
using Log = std::vector<std::string>;

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { winapi::fake::Reset(); }
  void TearDown() override { EXPECT_EQ(Fake().liveObjects, 0) << "an object was not released"; }
};

// The outcome of one call: the error text or the abnormal end's message.
struct Outcome {
  std::string error;
  std::string panic;
};

Outcome CaptureOutcome(const Rect& rect) {
  try {
    const auto image = CaptureRect(rect);
    return {image ? std::string() : image.error().Message(), {}};
  } catch (const base::Panic& panic) {
    return {{}, panic.Message()};
  }
}

TEST_F(CaptureTest, EveryFailureReportsItsTextAndReleasesInReverseOrder) {
  const Log untilDib = {"GetDC", "CreateCompatibleDC", "CreateDIBSection"};
  auto then = [&](Log tail) {
    Log log = untilDib;
    log.insert(log.end(), tail.begin(), tail.end());
    return log;
  };
  struct Row {
    const char* name;
    const char* failingCall;
    winapi::fake::Failure failure;
    bool dibWithoutBits;
    Outcome expected;
    Log log;
  } rows[] = {
      {"screen DC", "GetDC", {0, 5}, false, {"Could not Get primary display err:5.\n", ""},
       {"GetDC"}},
      {"memory DC", "CreateCompatibleDC", {0, 8}, false, {"", "Create compatible DC failed"},
       {"GetDC", "CreateCompatibleDC", "ReleaseDC"}},
      {"DIB section", "CreateDIBSection", {0, 8}, false,
       {"Could not Create DIB Section err:8.\n", ""}, then({"DeleteDC", "ReleaseDC"})},
      {"DIB section without pixel memory", "", {}, true,
       {"One or more of the input parameters is invalid while calling CreateDIBSection.\n", ""},
       then({"DeleteObject", "DeleteDC", "ReleaseDC"})},
      {"selection null", "SelectObject", {0, 0}, false, {"", "SelectObject failed"},
       then({"SelectObject", "DeleteObject", "DeleteDC", "ReleaseDC"})},
      {"selection HGDI_ERROR", "SelectObject", {~std::uintptr_t{0}, 1400}, false,
       {"GDI_ERROR while calling SelectObject err:1400.\n", ""},
       then({"SelectObject", "DeleteObject", "DeleteDC", "ReleaseDC"})},
      {"transfer", "BitBlt", {0, 6}, false, {"", "BitBlt failed"},
       then({"SelectObject", "BitBlt", "SelectObject(displaced)", "DeleteObject", "DeleteDC",
             "ReleaseDC"})},
      {"success", "", {}, false, {"", ""},
       then({"SelectObject", "BitBlt", "SelectObject(displaced)", "DeleteObject", "DeleteDC",
             "ReleaseDC"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    winapi::fake::Reset();
    if (*row.failingCall != '\0') Fake().failures[row.failingCall] = row.failure;
    Fake().dibWithoutBits = row.dibWithoutBits;
    const Outcome outcome = CaptureOutcome(Rect::FromCorners(0, 0, 4, 3));
    EXPECT_EQ(outcome.error, row.expected.error);
    EXPECT_EQ(outcome.panic, row.expected.panic);
    EXPECT_EQ(Fake().log, row.log);
    EXPECT_EQ(Fake().liveObjects, 0);
  }
}

TEST_F(CaptureTest, ScreenRectReportsTheDisplayOrItsFailure) {
  Fake().screenWidth = 800;
  Fake().screenHeight = 600;
  auto rect = ScreenRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(*rect, Rect::FromCorners(0, 0, 800, 600));
  EXPECT_EQ(Fake().log, (Log{"GetDC", "GetDeviceCaps", "GetDeviceCaps", "ReleaseDC"}));

  // A zero width passes through untested.
  Fake().screenWidth = 0;
  rect = ScreenRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->Width(), 0);
  EXPECT_EQ(rect->Height(), 600);

  // No full stop in this one, unlike the capture's.
  winapi::fake::Reset();
  Fake().failures["GetDC"] = {0, 5};
  rect = ScreenRect();
  ASSERT_FALSE(rect.has_value());
  EXPECT_EQ(rect.error(), "Could not Get primary display err:5\n");
  EXPECT_EQ(Fake().log, (Log{"GetDC"}));
}

TEST_F(CaptureTest, DescribesATopDown32BitBitmapAndCopiesFromTheRectanglesCorner) {
  const auto image = CaptureRect(Rect::FromCorners(100, 50, 110, 60));
  ASSERT_TRUE(image.has_value());
  const auto& header = *Fake().dibHeader;
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 10);
  EXPECT_EQ(header.biHeight, -10);
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biCompression, winapi::kBiRgb);
  EXPECT_EQ(header.biSizeImage + header.biClrUsed + header.biClrImportant, 0u);
  EXPECT_EQ(header.biXPelsPerMeter | header.biYPelsPerMeter, 0);

  const auto& blit = *Fake().blit;
  EXPECT_EQ((std::vector<int>{blit.x, blit.y, blit.width, blit.height, blit.sourceX,
                              blit.sourceY}),
            (std::vector<int>{0, 0, 10, 10, 100, 50}));
  EXPECT_EQ(blit.rop, 0x00CC0020u);  // SRCCOPY alone, no CAPTUREBLT

  EXPECT_EQ(image->bounds, Rect::FromCorners(0, 0, 10, 10));
  EXPECT_EQ(image->stride, 40u);
  ASSERT_EQ(image->pixels.size(), 400u);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const auto screen = Fake().screenPixel(100 + x, 50 + y);
      const std::uint8_t* pixel = &image->pixels[(y * 10 + x) * 4];
      ASSERT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}),
                (std::vector<int>{screen[2], screen[1], screen[0], 255}))
          << "at " << x << "," << y;
    }
  }
}

TEST_F(CaptureTest, SmallAndEmptyRectangles) {
  auto image = CaptureRect(Rect::FromCorners(0, 0, 2, 1));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(Fake().dibHeader->biWidth, 2);
  EXPECT_EQ(Fake().dibHeader->biHeight, -1);
  EXPECT_EQ(image->pixels.size(), 8u);
  EXPECT_EQ(image->stride, 8u);
  EXPECT_EQ(image->bounds, Rect::FromCorners(0, 0, 2, 1));

  // No check guards an empty rectangle: the system's answer decides.
  winapi::fake::Reset();
  image = CaptureRect(Rect::FromCorners(0, 0, 0, 5));
  ASSERT_FALSE(image.has_value());
  EXPECT_EQ(Fake().dibHeader->biWidth, 0);
  EXPECT_EQ(image.error(), "Could not Create DIB Section err:87.\n");
}

TEST_F(CaptureTest, ASideBeyondTheHeaderIsRefusedInsteadOfOverread) {
  const auto image = CaptureRect(Rect::FromCorners(0, 0, (std::int64_t{1} << 32) + 2, 1));
  ASSERT_FALSE(image.has_value());
  EXPECT_EQ(image.error(),
            "One or more of the input parameters is invalid while calling CreateDIBSection.\n");
}

TEST_F(CaptureTest, ThousandsOfCapturesReleaseEverything) {
  Fake().screenWidth = 64;
  Fake().screenHeight = 48;
  for (int i = 0; i < 2000; ++i) {
    const auto rect = ScreenRect();
    ASSERT_TRUE(rect.has_value());
    ASSERT_TRUE(CaptureRect(*rect).has_value());
    ASSERT_EQ(Fake().liveObjects, 0);
    Fake().log.clear();
  }
}

}  // namespace
}  // namespace capture
