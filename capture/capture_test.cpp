#include "capture/capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/panic.h"
#include "winapi/testing/winapi_fake.h"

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

// Turns both ways of failing into one comparable value: a returned error fills the first text, a
// thrown base::Panic the second, and success leaves both empty.
Outcome CaptureOutcome(const Rect& rect) {
  try {
    const auto image = CaptureRect(rect);
    return {image ? std::string() : image.error().Message(), {}};
  } catch (const base::Panic& panic) {
    return {{}, panic.Message()};
  }
}

// Each row breaks one step and lists the whole call log expected. Once a selection has succeeded,
// the displaced object goes back before DeleteObject, because GDI does not allow deleting a bitmap
// still selected into a DC; where the selection itself failed, there is nothing to put back.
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
    // Holds the value the call returns, then the error code: {0, 5} on GetDC gives a null handle
    // and the text "err:5".
    winapi::fake::Failure failure;
    // The section's handle is created but its pixel pointer is missing, so the bitmap still has to
    // be deleted.
    bool dibWithoutBits;
    Outcome expected;
    Log log;
  } rows[] = {
      {"screen DC",
       "GetDC",
       {0, 5},
       false,
       {"Could not Get primary display err:5.\n", ""},
       {"GetDC"}},
      {"memory DC",
       "CreateCompatibleDC",
       {0, 8},
       false,
       {"", "Create compatible DC failed"},
       {"GetDC", "CreateCompatibleDC", "ReleaseDC"}},
      {"DIB section",
       "CreateDIBSection",
       {0, 8},
       false,
       {"Could not Create DIB Section err:8.\n", ""},
       then({"DeleteDC", "ReleaseDC"})},
      {"DIB section without pixel memory",
       "",
       {},
       true,
       {"One or more of the input parameters is invalid while calling CreateDIBSection.\n", ""},
       then({"DeleteObject", "DeleteDC", "ReleaseDC"})},
      {"selection null",
       "SelectObject",
       {0, 0},
       false,
       {"", "SelectObject failed"},
       then({"SelectObject", "DeleteObject", "DeleteDC", "ReleaseDC"})},
      {"selection HGDI_ERROR",
       "SelectObject",
       {~std::uintptr_t{0}, 1400},
       false,
       {"GDI_ERROR while calling SelectObject err:1400.\n", ""},
       then({"SelectObject", "DeleteObject", "DeleteDC", "ReleaseDC"})},
      {"transfer",
       "BitBlt",
       {0, 6},
       false,
       {"", "BitBlt failed"},
       then({"SelectObject", "BitBlt", "SelectObject(displaced)", "DeleteObject", "DeleteDC",
             "ReleaseDC"})},
      {"success",
       "",
       {},
       false,
       {"", ""},
       then({"SelectObject", "BitBlt", "SelectObject(displaced)", "DeleteObject", "DeleteDC",
             "ReleaseDC"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The log is compared whole, so each row needs a fresh one, without the calls or the scripted
    // failure of the row before.
    winapi::fake::Reset();
    if (*row.failingCall != '\0') Fake().failures[row.failingCall] = row.failure;
    Fake().dibWithoutBits = row.dibWithoutBits;
    const Outcome outcome = CaptureOutcome(Rect::FromCorners(0, 0, 4, 3));
    EXPECT_EQ(outcome.error, row.expected.error);
    EXPECT_EQ(outcome.panic, row.expected.panic);
    EXPECT_EQ(Fake().log, row.log);
    // Checked per row, since TearDown sees the state after the last row alone.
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
  // Nothing was acquired, so no ReleaseDC may follow.
  EXPECT_EQ(Fake().log, (Log{"GetDC"}));
}

TEST_F(CaptureTest, DescribesATopDown32BitBitmapAndCopiesFromTheRectanglesCorner) {
  const auto image = CaptureRect(Rect::FromCorners(100, 50, 110, 60));
  ASSERT_TRUE(image.has_value());
  const auto& dibHeader = Fake().dibHeader;
  // An early return the optional-access check can follow, unlike ASSERT_TRUE.
  if (!dibHeader.has_value()) GTEST_FAIL() << "CreateDIBSection was not called";
  const auto& header = *dibHeader;
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 10);
  // A negative height asks for a top-down bitmap, whose first row in memory is the top of the
  // picture; with +10 the image would come out upside down.
  EXPECT_EQ(header.biHeight, -10);
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biCompression, winapi::kBiRgb);
  // No colour table: with one counted, the system would read it from past
  // the header. The image's size may be left to the system, or given right.
  EXPECT_EQ(header.biClrUsed, 0u);
  EXPECT_TRUE(header.biSizeImage == 0 || header.biSizeImage == 10u * 10u * 4u)
      << header.biSizeImage;

  const auto& blitCall = Fake().blit;
  if (!blitCall.has_value()) GTEST_FAIL() << "BitBlt was not called";
  const auto& blit = *blitCall;
  // The copy lands at (0, 0) of the bitmap and reads from (100, 50) of the screen, 10 by 10.
  EXPECT_EQ((std::vector<int>{blit.x, blit.y, blit.width, blit.height, blit.sourceX, blit.sourceY}),
            (std::vector<int>{0, 0, 10, 10, 100, 50}));
  EXPECT_EQ(blit.rop, 0x00CC0020u);  // SRCCOPY alone, no CAPTUREBLT

  EXPECT_EQ(image->bounds, Rect::FromCorners(0, 0, 10, 10));
  EXPECT_EQ(image->stride, 40u);
  // Fatal on a mismatch, because the loops below index all 400 bytes.
  ASSERT_EQ(image->pixels.size(), 400u);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const auto screen = Fake().screenPixel(100 + x, 50 + y);
      const std::uint8_t* pixel = &image->pixels[static_cast<std::size_t>(y * 10 + x) * 4];
      // The screen's bytes are in the order B, G, R, so index 2 must end up first, and alpha must
      // be 255 whatever the screen held. As ints, the values print as numbers on failure.
      ASSERT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}),
                (std::vector<int>{screen[2], screen[1], screen[0], 255}))
          << "at " << x << "," << y;
    }
  }
}

TEST_F(CaptureTest, SmallAndEmptyRectangles) {
  auto image = CaptureRect(Rect::FromCorners(0, 0, 2, 1));
  ASSERT_TRUE(image.has_value());
  const auto& header = Fake().dibHeader;
  if (!header.has_value()) GTEST_FAIL() << "CreateDIBSection was not called";
  EXPECT_EQ(header->biWidth, 2);
  EXPECT_EQ(header->biHeight, -1);
  EXPECT_EQ(image->pixels.size(), 8u);
  EXPECT_EQ(image->stride, 8u);
  EXPECT_EQ(image->bounds, Rect::FromCorners(0, 0, 2, 1));

  // No check guards an empty rectangle: the system's answer decides.
  winapi::fake::Reset();
  image = CaptureRect(Rect::FromCorners(0, 0, 0, 5));
  ASSERT_FALSE(image.has_value());
  const auto& emptyHeader = Fake().dibHeader;
  if (!emptyHeader.has_value()) GTEST_FAIL() << "CreateDIBSection was not called";
  EXPECT_EQ(emptyHeader->biWidth, 0);
  EXPECT_EQ(image.error(), "Could not Create DIB Section err:87.\n");
}

TEST_F(CaptureTest, ASideBeyondTheHeaderIsRefusedInsteadOfOverread) {
  // Cut to the header's 32 bits, 2^32 + 2 becomes 2: the system would create a bitmap 2 pixels
  // wide while the rectangle still claims over four billion, and reading by the rectangle would
  // run far past its memory.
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
    // Keeps the log from growing over 2000 rounds.
    Fake().log.clear();
  }
}

// The check that runs after every test of the stand-in: it catches a
// release out of order and an acquisition never released.
TEST_F(CaptureTest, TheStandInCatchesReleasesOutOfOrderAndLeaks) {
  const auto screen = winapi::GetDC();
  const auto memory = winapi::CreateCompatibleDC(screen.value);
  // Both DCs are still held here, and the fault names the release due first, that of the DC
  // acquired last.
  EXPECT_EQ(winapi::fake::ReleaseOrderFault(), "DeleteDC never happened");
  winapi::ReleaseDC(screen.value);
  winapi::DeleteDC(memory.value);
  EXPECT_EQ(winapi::fake::ReleaseOrderFault(), "ReleaseDC out of order");
  // The wrong order above was deliberate; without this the check after the test would report it as
  // a failure.
  winapi::fake::ForgetReleaseOrder();
  EXPECT_EQ(winapi::fake::ReleaseOrderFault(), "");
}

// "The Nth call" fails and the others succeed.
TEST_F(CaptureTest, AFailureCanBeScriptedForOneCallOnly) {
  // The third number picks the call that fails, here the second. ScreenRect calls GetDC once, so
  // the second ScreenRect fails and the first and third succeed.
  Fake().failures["GetDC"] = {0, 6, 2};
  ASSERT_TRUE(ScreenRect().has_value());
  const auto second = ScreenRect();
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), "Could not Get primary display err:6\n");
  EXPECT_TRUE(ScreenRect().has_value());
}

}  // namespace
}  // namespace capture
