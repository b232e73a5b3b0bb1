#include "capture/targetfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/panic.h"
#include "capture/capture.h"
#include "tests/support/png_reader.h"
#include "winapi/winapi_fake.h"

namespace capture {
namespace {

using winapi::fake::Fake;
using Log = std::vector<std::string>;

class TargetFileTest : public ::testing::Test {
 protected:
  void SetUp() override { winapi::fake::Reset(); }
  // Runs after the test body has returned, so a TargetFile local to the body is already destroyed
  // when the handles are counted.
  void TearDown() override { EXPECT_EQ(Fake().liveObjects, 0) << "a handle was not closed"; }
};

// The result points into text and copies nothing. A temporary string lives until the end of the
// full expression, which is long enough for a Write call.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The first value of a failure is what the call returns, here all bits set, which is
// INVALID_HANDLE_VALUE; the second is the error code. The NUL row gives its lengths, 7 and 31,
// because a string built from the bare literal would stop at the NUL.
TEST_F(TargetFileTest, OpenErrorsNameThePathAsGivenAndTheSystemsText) {
  Fake().folders.insert(u"C:\\shots");
  struct Row {
    const char* name;
    std::string path;
    const char* failingCall;
    winapi::fake::Failure failure;
    std::string error;
  } rows[] = {
      {"empty path", "", "", {}, "open : The system cannot find the file specified."},
      {"missing folder",
       "C:\\nowhere\\a.png",
       "CreateFileW",
       {~std::uintptr_t{0}, 3},
       "open C:\\nowhere\\a.png: The system cannot find the path specified."},
      {"existing folder", "C:\\shots", "", {}, "open C:\\shots: is a directory"},
      {"code without a message",
       "a.png",
       "CreateFileW",
       {~std::uintptr_t{0}, 4242},
       "open a.png: winapi error #4242"},
      {"NUL inside",
       std::string("a.png\0b", 7),
       "",
       {},
       std::string("open a.png\0b: winapi error #123", 31)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fake().log.clear();
    Fake().failures.clear();
    if (*row.failingCall != '\0') Fake().failures[row.failingCall] = row.failure;
    const auto file = TargetFile::Create(row.path);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), row.error);
  }
}

TEST_F(TargetFileTest, AnEmptyPathMakesNoFileCall) {
  ASSERT_FALSE(TargetFile::Create("").has_value());
  // The log shows the lookup of the error text and no CreateFileW.
  EXPECT_EQ(Fake().log, (Log{"FormatMessageW"}));
}

TEST_F(TargetFileTest, SystemTextIsEnglishFirstThenTheDefaultLanguageWithoutLineEnds) {
  EXPECT_EQ(SystemErrorText(5), "Access is denied.");
  // A single entry shows that the second language is not tried once English has given a text.
  EXPECT_EQ(Fake().formatLanguages, (std::vector<std::uint32_t>{0x0409}));

  Fake().formatLanguages.clear();
  // Neither language has a text for 9999, so both are asked and the number itself is reported.
  EXPECT_EQ(SystemErrorText(9999), "winapi error #9999");
  EXPECT_EQ(Fake().formatLanguages, (std::vector<std::uint32_t>{0x0409, 0}));

  Fake().systemMessages[77] = u"Zugriff verweigert.\r\n\r\n";
  EXPECT_EQ(SystemErrorText(77), "Zugriff verweigert.");
}

TEST_F(TargetFileTest, WritesEverythingAcrossShortWritesAndClosesOnce) {
  Fake().writeChunk = 7;
  {
    // The inner scope destroys the file before the log is read. With 7 bytes a call, the first
    // text of 20 bytes takes writes of 7, 7 and 6.
    auto file = TargetFile::Create("shot.png");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->Write(Bytes("0123456789abcdefghij")), "");
    EXPECT_EQ(file->Write(Bytes("klm")), "");
  }
  EXPECT_EQ(Fake().files[u"shot.png"], "0123456789abcdefghijklm");
  EXPECT_EQ(std::count(Fake().log.begin(), Fake().log.end(), "CloseHandle"), 1);
}

TEST_F(TargetFileTest, AFailedWriteKeepsWhatWasWrittenBefore) {
  // There is room for 10 of the 16 bytes, so the first ten stay in the file although Write reports
  // an error.
  Fake().writeCapacity = 10;
  auto file = TargetFile::Create("D:\\full\\shot.png");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->Write(Bytes("0123456789abcdef")),
            "write D:\\full\\shot.png: There is not enough space on the disk.");
  EXPECT_EQ(Fake().files[u"D:\\full\\shot.png"], "0123456789");
}

TEST_F(TargetFileTest, LongPathsReachTheSystemInExtendedFormAndErrorsShowThemAsGiven) {
  // 9 + 250 + 4 makes 263 characters, more than the 260 of MAX_PATH. Windows does not normalise a
  // path in the extended form, so the slashes must already be backslashes when it is passed on.
  const std::string path = "C:/shots/" + std::string(250, 'x') + ".png";
  Fake().failures["CreateFileW"] = {~std::uintptr_t{0}, 5};
  const auto file = TargetFile::Create(path);
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error(), "open " + path + ": Access is denied.");
  Fake().failures.clear();
  ASSERT_TRUE(TargetFile::Create(path).has_value());
  EXPECT_EQ(Fake().createdPaths.back(),
            u"\\\\?\\C:\\shots\\" + std::u16string(250, u'x') + u".png");
}

TEST_F(TargetFileTest, NonAsciiPathsReachTheSystemAsUtf16) {
  ASSERT_TRUE(TargetFile::Create("C:\\Bilder\\Größe 日本.png").has_value());
  EXPECT_EQ(Fake().createdPaths.back(), u"C:\\Bilder\\Größe 日本.png");
}

// The order of CaptureScreen's steps shows in what the target holds after
// each kind of failure.
class CaptureScreenTest : public TargetFileTest {};

TEST_F(CaptureScreenTest, AFailedMeasurementLeavesTheTargetUntouched) {
  Fake().files[u"old.png"] = "old contents";
  // GetDC returns 0 with last error 5, the number that ends the expected text.
  Fake().failures["GetDC"] = {0, 5};
  EXPECT_EQ(CaptureScreen("old.png"), "Could not Get primary display err:5\n");
  EXPECT_EQ(Fake().files[u"old.png"], "old contents");
  EXPECT_TRUE(Fake().createdPaths.empty());
}

TEST_F(CaptureScreenTest, AFailedCaptureLeavesAnEmptyFile) {
  Fake().files[u"old.png"] = "old contents";
  // The bitmap itself is made but its pixel pointer stays null, which leads CaptureRect to its
  // check after CreateDIBSection.
  Fake().dibWithoutBits = true;
  EXPECT_EQ(CaptureScreen("old.png"),
            "One or more of the input parameters is invalid while calling CreateDIBSection.\n");
  EXPECT_EQ(Fake().files[u"old.png"], "");
}

TEST_F(CaptureScreenTest, AnEmptyDisplayIsRefusedAndLeavesAnEmptyFile) {
  // ScreenRect accepts a height of 0, so the file is already created when the bitmap fails with
  // 87, ERROR_INVALID_PARAMETER.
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
    // Unwinding destroys CaptureRect's handles first and CaptureScreen's file last, so CloseHandle
    // ends the log.
    EXPECT_EQ(Fake().log.back(), "CloseHandle");
    // The innermost operation comes first. ScreenRect is absent because its operation had ended
    // before the panic.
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

TEST_F(CaptureScreenTest, ASuccessfulRunWritesTheScreenAsAnOpaquePng) {
  Fake().screenWidth = 37;
  Fake().screenHeight = 21;
  EXPECT_EQ(CaptureScreen("shot.png"), "");
  const std::string& file = Fake().files[u"shot.png"];
  const auto png = testsupport::ReadPng(Bytes(file));
  ASSERT_TRUE(png.has_value()) << png.error();
  EXPECT_EQ(png->width, 37u);
  // PNG colour type 2 is truecolour without an alpha channel.
  EXPECT_EQ(png->height, 21u);
  // The stand-in's fourth byte is 0 everywhere: a screen is opaque all the same.
  EXPECT_EQ(png->colourType, 2);
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 37; ++x) {
      const auto screen = Fake().screenPixel(x, y);
      // Four bytes a pixel in rows of 37: x 1, y 1 starts at byte (37 + 1) * 4 = 152.
      const std::uint8_t* pixel = &png->rgba[(y * 37 + x) * 4];
      ASSERT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}),
                (std::vector<int>{screen[2], screen[1], screen[0], 255}))
          << "at " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace capture
