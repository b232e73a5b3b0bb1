#include "main/capture_screen.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "base/panic.h"
#include "tests/support/png_reader.h"
#include "winapi/testing/winapi_fake.h"

namespace app {
namespace {

using winapi::fake::Fake;

class CaptureScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { winapi::fake::Reset(); }
  void TearDown() override { EXPECT_EQ(Fake().liveObjects, 0) << "a handle was not closed"; }
};

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The order of CaptureScreen's steps shows in what the target holds after
// each kind of failure.
TEST_F(CaptureScreenTest, AFailedMeasurementLeavesTheTargetUntouched) {
  Fake().files[u"old.png"] = "old contents";
  Fake().failures["GetDC"] = {0, 5};
  EXPECT_EQ(CaptureScreen("old.png"), "Could not Get primary display err:5\n");
  EXPECT_EQ(Fake().files[u"old.png"], "old contents");
  EXPECT_TRUE(Fake().createdPaths.empty());
}

TEST_F(CaptureScreenTest, AFailedCaptureLeavesAnEmptyFile) {
  Fake().files[u"old.png"] = "old contents";
  Fake().dibWithoutBits = true;
  EXPECT_EQ(CaptureScreen("old.png"),
            "One or more of the input parameters is invalid while calling CreateDIBSection.\n");
  EXPECT_EQ(Fake().files[u"old.png"], "");
}

TEST_F(CaptureScreenTest, AnEmptyDisplayIsRefusedAndLeavesAnEmptyFile) {
  Fake().screenHeight = 0;
  // The system refuses a bitmap without rows before the encoder sees it.
  EXPECT_EQ(CaptureScreen("shot.png"), "Could not Create DIB Section err:87.\n");
  EXPECT_EQ(Fake().files[u"shot.png"], "");
}

TEST_F(CaptureScreenTest, AnAbnormalEndClosesTheFileBeforeItIsReported) {
  Fake().failures["BitBlt"] = {0, 0};
  try {
    (void)CaptureScreen("shot.png");
    FAIL() << "no abnormal end";
  } catch (const base::Panic& panic) {
    EXPECT_EQ(panic.Message(), "BitBlt failed");
    EXPECT_EQ(Fake().log.back(), "CloseHandle");
    EXPECT_EQ(panic.Operations(),
              (std::vector<std::string>{"capture.CaptureRect", "capture.CaptureScreen"}));
  }
  EXPECT_EQ(Fake().files[u"shot.png"], "");
}

TEST_F(CaptureScreenTest, AFailedWriteReturnsTheWriteErrorAndKeepsWhatWasWritten) {
  Fake().writeCapacity = 100;
  EXPECT_EQ(CaptureScreen("shot.png"), "write shot.png: There is not enough space on the disk.");
  EXPECT_EQ(Fake().files[u"shot.png"].size(), 100u);
}

// What a write stopped anywhere leaves, as a console interrupt stops it, is
// the start of the PNG; the check the Windows tests make of such a target
// tells it from bytes that are not.
TEST_F(CaptureScreenTest, AWriteStoppedAnywhereLeavesTheStartOfThePng) {
  Fake().screenWidth = 37;
  Fake().screenHeight = 21;
  ASSERT_EQ(CaptureScreen("shot.png"), "");
  const std::string whole = Fake().files[u"shot.png"];
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    SCOPED_TRACE(size);
    winapi::fake::Reset();
    Fake().writeCapacity = size;
    Fake().screenWidth = 37;
    Fake().screenHeight = 21;
    EXPECT_EQ(CaptureScreen("shot.png").Failed(), size < whole.size());
    const std::string& cut = Fake().files[u"shot.png"];
    ASSERT_EQ(cut, whole.substr(0, size));
    EXPECT_EQ(testsupport::CheckPngStart(Bytes(cut)), base::Error());
    // A wrong byte in the signature; one in the header's data once the
    // header and its CRC are there (33 bytes).
    const struct {
      std::size_t at;
      std::size_t from;
    } wrongBytes[] = {{0, 1}, {20, 33}};
    for (const auto& wrongByte : wrongBytes) {
      if (size < wrongByte.from) continue;
      std::string wrong = cut;
      wrong[wrongByte.at] = static_cast<char>(wrong[wrongByte.at] ^ 1);
      EXPECT_TRUE(testsupport::CheckPngStart(Bytes(wrong)).Failed()) << "byte " << wrongByte.at;
    }
  }
}

TEST_F(CaptureScreenTest, ASuccessfulRunWritesTheScreenAsAnOpaquePng) {
  Fake().screenWidth = 37;
  Fake().screenHeight = 21;
  EXPECT_EQ(CaptureScreen("shot.png"), "");
  const std::string& file = Fake().files[u"shot.png"];
  const auto png = testsupport::ReadPng(Bytes(file));
  ASSERT_TRUE(png.has_value()) << png.error();
  EXPECT_EQ(png->width, 37u);
  EXPECT_EQ(png->height, 21u);
  // The stand-in's fourth byte is 0 everywhere: a screen is opaque all the same.
  EXPECT_EQ(png->colourType, 2);
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 37; ++x) {
      const auto screen = Fake().screenPixel(x, y);
      const std::uint8_t* pixel = &png->rgba[static_cast<std::size_t>(y * 37 + x) * 4];
      ASSERT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}),
                (std::vector<int>{screen[2], screen[1], screen[0], 255}))
          << "at " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace app
