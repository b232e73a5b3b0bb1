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
      {"trailing separator", "C:\\" + name + "\\\\", "\\\\?\\C:\\" + name},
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
