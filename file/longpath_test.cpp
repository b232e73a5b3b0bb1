#include "file/longpath.h"

#include <gtest/gtest.h>

#include <string>

namespace file {
namespace {

TEST(ExtendedLengthPathTest, OnlyLongAbsoluteDrivePathsWithoutParentElementsChange) {
  const std::string name(250, 'n');  // over the limit with any drive in front
  struct Row {
    const char* name;
    std::string path;
    std::string expected;
  } rows[] = {
      {"short absolute", "C:\\shots\\a.png", "C:\\shots\\a.png"},
      {"247 bytes", "C:\\" + std::string(244, 'a'), "C:\\" + std::string(244, 'a')},
      {"248 bytes", "C:\\" + std::string(245, 'a'), "\\\\?\\C:\\" + std::string(245, 'a')},
      {"forward slashes, dots and repeated separators", "c:/x//./" + name + "/./y.png",
       "\\\\?\\c:\\x\\" + name + "\\y.png"},
      {"trailing separator", "C:\\" + name + "\\\\", "\\\\?\\C:\\" + name + "\\"},
      {"parent element", "C:\\a\\..\\" + name, "C:\\a\\..\\" + name},
      {"dots inside a name are no parent element", "C:\\a..b\\" + name, "\\\\?\\C:\\a..b\\" + name},
      {"relative", std::string(300, 'r'), std::string(300, 'r')},
      {"drive-relative", "C:" + name + name, "C:" + name + name},
      {"UNC", "\\\\server\\share\\" + name, "\\\\server\\share\\" + name},
      {"already extended", "\\\\?\\C:\\" + name, "\\\\?\\C:\\" + name},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ExtendedLengthPath(row.path), row.expected);
  }
}

// The system cleans up a path in the plain form before it opens it, and skips
// that for the extended form: the extended form must arrive cleaned up as the
// system would have, so that a long path names what its short form names.
// Each case in a short folder (which goes as given) and a long one.
TEST(ExtendedLengthPathTest, TheLongFormNamesWhatTheSystemMakesOfTheShortForm) {
  const std::string shortFolder = "C:\\shots";
  const std::string longFolder = "C:\\" + std::string(250, 'l');
  struct Row {
    const char* name;
    std::string tail;
    std::string cleaned;  // the tail as the system reads it
  } rows[] = {
      {"trailing dot", "\\a.png.", "\\a.png"},
      {"trailing space", "\\a.png ", "\\a.png"},
      {"trailing dots and spaces", "\\a.png. .. ", "\\a.png"},
      {"folder with a trailing dot", "\\dir.\\b.png", "\\dir\\b.png"},
      {"folder with two trailing dots loses one", "\\dir..\\b.png", "\\dir.\\b.png"},
      {"folder with a trailing space keeps it", "\\dir \\b.png", "\\dir \\b.png"},
      {"folder of three dots is a name", "\\...\\b.png", "\\...\\b.png"},
      {"dot element after the last", "\\a.png. \\.", "\\a.png"},
      {"last element of dots and spaces names its folder", "\\dir.\\. .", "\\dir\\"},
      {"after a trailing separator the last element is a folder", "\\dir. \\", "\\dir. \\"},
      {"a device name as a folder", "\\NUL\\a.png", "\\NUL\\a.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ExtendedLengthPath(shortFolder + row.tail), shortFolder + row.tail);
    EXPECT_EQ(ExtendedLengthPath(longFolder + row.tail), "\\\\?\\" + longFolder + row.cleaned);
  }
}

// The system opens the device for such a name in the plain form; the
// extended form would make a file of that name, which most tools can neither
// open nor delete. So the path goes to the system as given, long or short.
TEST(ExtendedLengthPathTest, APathEndingInADeviceNameGoesAsGiven) {
  const std::string longFolder = "C:\\" + std::string(250, 'l');
  for (const char* tail :
       {"\\NUL", "\\CON", "\\con.png", "\\LPT1.tar.gz", "\\NUL.", "\\NUL\\", "\\NUL\\.", "/aux"}) {
    SCOPED_TRACE(tail);
    EXPECT_EQ(ExtendedLengthPath("C:\\shots" + std::string(tail)), "C:\\shots" + std::string(tail));
    EXPECT_EQ(ExtendedLengthPath(longFolder + tail), longFolder + tail);
  }
}

TEST(IsDeviceNameTest, TheDosDeviceNamesWithOrWithoutExtensionInAnyCase) {
  for (const char* name :
       {"CON",  "PRN",  "AUX",       "NUL",       "nul",       "Con",     "COM1",
        "com9", "LPT1", "LPT9",      "COM\u00B9", "LPT\u00B3", "NUL.png", "nul.tar.gz",
        "NUL.", "NUL ", "NUL  .png", "CON:",      "COM1:.txt", "CONIN$",  "conout$.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsDeviceName(name));
  }
  for (const char* name : {"", "NU", "NULL", "NUL_", " NUL", "xNUL.png", "NUL x", "COM", "COM0",
                           "COM10", "LPTA", "COM\u2074", "CONIN", "CLOCK$", "nul\u00E9"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsDeviceName(name));
  }
}

TEST(ExtendedLengthPathTest, ALongPathOfOnlyDotElementsKeepsTheDrivesRoot) {
  std::string path = "C:";
  while (path.size() < 260) path += "\\.";
  EXPECT_EQ(ExtendedLengthPath(path), "\\\\?\\C:\\");
}

TEST(ExtendedLengthPathTest, LengthIsCountedInUtf8Bytes) {
  std::string path = "C:\\";
  for (int i = 0; i < 83; ++i) path += "日";  // 3 bytes each: 252 bytes, 86 characters
  EXPECT_EQ(ExtendedLengthPath(path), "\\\\?\\" + path);
}

}  // namespace
}  // namespace file
