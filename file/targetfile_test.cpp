#include "file/targetfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/panic.h"
#include "base/utf.h"
#include "file/system_error.h"
#include "winapi/testing/winapi_fake.h"

namespace file {
namespace {

using winapi::fake::Fake;
using Log = std::vector<std::string>;

class TargetFileTest : public ::testing::Test {
 protected:
  void SetUp() override { winapi::fake::Reset(); }
  // Runs after the test body has returned, so its local TargetFile objects have already closed
  // their handles; what is still counted here has leaked.
  void TearDown() override { EXPECT_EQ(Fake().liveObjects, 0) << "a handle was not closed"; }
};

// The span points into the string and owns nothing. A literal passed inside a call lives until
// that call's full expression ends, which is long enough for Write; a span kept in a variable
// would dangle.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST_F(TargetFileTest, OpenErrorsNameThePathAsGivenAndTheSystemsText) {
  Fake().folders.insert(u"C:\\shots");
  struct Row {
    const char* name;
    std::string path;
    const char* failingCall;
    // The call's return value, then its last error code. All bits set is the invalid file handle
    // that Create compares against.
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
    // An empty name injects nothing: the fake then refuses the folder by itself, and Create
    // refuses the empty path and the NUL before CreateFileW.
    if (*row.failingCall != '\0') Fake().failures[row.failingCall] = row.failure;
    const auto file = TargetFile::Create(row.path);
    // Must be an assertion that ends the test, because error() on a result that holds a file is
    // undefined.
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), row.error);
  }
}

// The system's directory search reads wildcards in the last element, and "*"
// finds any folder there: the folder check must never search for a name that
// holds one.
TEST_F(TargetFileTest, TheFolderCheckLooksUpTheNameItselfNeverAPattern) {
  // Replaces the whole set. "sub" would match "su?" and "*", so a search for either pattern could
  // wrongly report a directory.
  Fake().folders = {u"sub", u"sub\\deeper", u"."};
  struct Row {
    const char* name;
    std::string path;
    const char* failingCall;
    std::string error;
  } rows[] = {
      {"star", "*", "", "open *: winapi error #123"},
      {"question mark", "su?", "", "open su?: winapi error #123"},
      {"star in a folder", "sub\\*", "", "open sub\\*: winapi error #123"},
      {"folder", "sub", "", "open sub: is a directory"},
      {"folder in a folder", "sub\\deeper", "", "open sub\\deeper: is a directory"},
      {"current folder", ".", "", "open .: is a directory"},
      {"folder whose attributes cannot be read", "sub", "GetFileAttributesExW",
       "open sub: is a directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fake().log.clear();
    Fake().failures.clear();
    // Zero is the attribute query's failure value. For "sub" IsExistingFolder then falls through
    // to FindFirstFileW, which still finds the folder; code 5 never shows in the error.
    if (*row.failingCall != '\0') Fake().failures[row.failingCall] = {0, 5};
    const auto file = TargetFile::Create(row.path);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), row.error);
    if (row.path.find_first_of("*?") != std::string::npos) {
      EXPECT_EQ(std::count(Fake().log.begin(), Fake().log.end(), "FindFirstFileW"), 0);
    }
  }
  // The premise: searched for, the pattern would have found the folder.
  std::uint32_t attributes = 0;
  // Without this check the zero counts above would prove little, since a fake that did not
  // understand patterns would also give the right errors.
  const auto found = winapi::FindFirstFileW(u"su?", &attributes);
  ASSERT_NE(found.value, winapi::kInvalidFind);
  EXPECT_EQ(attributes, winapi::kFileAttributeDirectory);
  // No owner holds this handle, so it has to be closed by hand or TearDown fails.
  winapi::FindClose(found.value);
}

TEST_F(TargetFileTest, AnEmptyPathMakesNoFileCall) {
  ASSERT_FALSE(TargetFile::Create("").has_value());
  // The one logged call fetches the message text; a CreateFileW or a folder lookup would add
  // entries.
  EXPECT_EQ(Fake().log, (Log{"FormatMessageW"}));
}

TEST_F(TargetFileTest, SystemTextIsEnglishFirstThenTheDefaultLanguageWithoutLineEnds) {
  EXPECT_EQ(SystemErrorText(5), "Access is denied.");
  EXPECT_EQ(Fake().formatLanguages, (std::vector<std::uint32_t>{0x0409}));

  // The list grows with each lookup, so it is emptied to show only the languages asked for code
  // 9999: English first, then 0 for the default.
  Fake().formatLanguages.clear();
  EXPECT_EQ(SystemErrorText(9999), "winapi error #9999");
  EXPECT_EQ(Fake().formatLanguages, (std::vector<std::uint32_t>{0x0409, 0}));

  Fake().systemMessages[77] = u"Zugriff verweigert.\r\n\r\n";
  EXPECT_EQ(SystemErrorText(77), "Zugriff verweigert.");
}

TEST_F(TargetFileTest, WritesEverythingAcrossShortWritesAndClosesOnce) {
  // With 7 bytes taken per call, the 20 bytes of the first Write go out as 7, 7 and 6, and the
  // second Write must carry on at byte 20.
  Fake().writeChunk = 7;
  {
    auto file = TargetFile::Create("shot.png");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->Write(Bytes("0123456789abcdefghij")), "");
    EXPECT_EQ(file->Write(Bytes("klm")), "");
  }
  EXPECT_EQ(Fake().files[u"shot.png"], "0123456789abcdefghijklm");
  // Create moves the TargetFile into its result, so a moved-from owner that still closed its
  // handle would push this count above one.
  EXPECT_EQ(std::count(Fake().log.begin(), Fake().log.end(), "CloseHandle"), 1);
}

TEST_F(TargetFileTest, AFailedWriteKeepsWhatWasWrittenBefore) {
  // Ten of the sixteen bytes fit. Write reports the failure but neither truncates nor removes the
  // file, so a caller can be left with a partial one.
  Fake().writeCapacity = 10;
  auto file = TargetFile::Create("D:\\full\\shot.png");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->Write(Bytes("0123456789abcdef")),
            "write D:\\full\\shot.png: There is not enough space on the disk.");
  EXPECT_EQ(Fake().files[u"D:\\full\\shot.png"], "0123456789");
}

// A write that reports success but takes nothing sets no error code: the
// report names a fixed one rather than whatever an earlier call left.
TEST_F(TargetFileTest, AWriteThatTakesNothingFailsWithTheWriteFaultText) {
  Fake().systemMessages[29] = u"The system cannot write to the specified device.\r\n";
  // WriteFile now succeeds with a count of 0. Write has to return on that, since its span would
  // never shrink and the loop would not end.
  Fake().writeChunk = 0;
  auto file = TargetFile::Create("shot.png");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->Write(Bytes("0123")),
            "write shot.png: The system cannot write to the specified device.");
  EXPECT_EQ(Fake().files[u"shot.png"], "");
}

// Each error records the operations that were running where it was made.
TEST_F(TargetFileTest, ErrorsRecordTheFileOperationTheyWereMadeIn) {
  Fake().failures["CreateFileW"] = {~std::uintptr_t{0}, 5};
  const auto failed = TargetFile::Create("a.png");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().Operations(), std::vector<std::string>{"file.TargetFile.Create"});
  Fake().failures.clear();
  // Set after the failures are cleared, so that opening works and the first write is what fails.
  Fake().writeCapacity = 0;
  auto file = TargetFile::Create("a.png");
  ASSERT_TRUE(file.has_value());
  const base::Error error = file->Write(Bytes("x"));
  // Create's operation ended when it returned, so it must not appear beside Write's.
  EXPECT_EQ(error.Operations(), std::vector<std::string>{"file.TargetFile.Write"});
  EXPECT_TRUE(base::Error().Operations().empty());
}

TEST_F(TargetFileTest, LongPathsReachTheSystemInExtendedFormAndErrorsShowThemAsGiven) {
  // 9 + 250 + 4 = 263 bytes, over the 248 at which ExtendedLengthPath changes the form and turns
  // the slashes round.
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

// Each beside its short form, which goes as given: the system cleans that up
// itself.
TEST_F(TargetFileTest, LongPathsReachTheSystemAsTheSystemReadsTheirShortForms) {
  // 3 + 120 + 1 + 130 = 254 bytes, so the folder alone is over the limit whatever the tail.
  const std::string longFolder = "C:\\" + std::string(120, 'x') + "\\" + std::string(130, 'y');
  const std::u16string longFolder16 = base::Utf8ToUtf16(longFolder);
  struct Row {
    const char* name;
    std::string tail;
    // The device rows carry no prefix: ExtendedLengthPath returns such a path unchanged even when
    // it is long.
    std::u16string longSystemPath;
  } rows[] = {
      {"trailing dot", "\\a.png.", u"\\\\?\\" + longFolder16 + u"\\a.png"},
      {"trailing space", "\\a.png ", u"\\\\?\\" + longFolder16 + u"\\a.png"},
      {"folder with a trailing dot", "\\dir.\\b.png", u"\\\\?\\" + longFolder16 + u"\\dir\\b.png"},
      {"NUL", "\\NUL", longFolder16 + u"\\NUL"},
      {"CON", "\\CON", longFolder16 + u"\\CON"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(TargetFile::Create("C:\\shots" + row.tail).has_value());
    EXPECT_EQ(Fake().createdPaths.back(), u"C:\\shots" + base::Utf8ToUtf16(row.tail));
    ASSERT_TRUE(TargetFile::Create(longFolder + row.tail).has_value());
    EXPECT_EQ(Fake().createdPaths.back(), row.longSystemPath);
  }
  // Errors still show the path as given.
  Fake().failures["CreateFileW"] = {~std::uintptr_t{0}, 5};
  const auto failed = TargetFile::Create(longFolder + "\\a.png. ");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "open " + longFolder + "\\a.png. : Access is denied.");
}

// A second writer would mix its bytes with ours. The target shares reading
// only, so it is not opened while another holds it for writing or without
// sharing reading and writing, and another cannot open it for writing while
// it is open; the other's file stays as it was.
TEST_F(TargetFileTest, NoOtherWriterWhileTheTargetIsOpenEitherWay) {
  constexpr std::uint32_t kRead = winapi::kGenericRead;
  constexpr std::uint32_t kWrite = winapi::kGenericWrite;
  constexpr std::uint32_t kShareBoth = winapi::kFileShareRead | winapi::kFileShareWrite;
  const std::string violation =
      "open C:\\shots\\a.png: The process cannot access the file because it is being used by "
      "another process.";
  struct Row {
    const char* name;
    // Access held, then sharing granted. Both sides must agree: a holder with write access clashes
    // with Create's read-only sharing, and a holder that does not share writing clashes with the
    // write access Create asks for. Only the reader that shares both passes.
    winapi::fake::OpenMode heldElsewhere;
    bool opens;
  } rows[] = {
      {"a writer that shares both", {kRead | kWrite, kShareBoth}, false},
      {"a writer that shares nothing", {kWrite, 0}, false},
      {"a reader that shares both", {kRead, kShareBoth}, true},
      {"a reader that shares reading only", {kRead, winapi::kFileShareRead}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    winapi::fake::Reset();
    Fake().files[u"C:\\shots\\a.png"] = "the other's bytes";
    Fake().heldElsewhere[u"C:\\shots\\a.png"] = row.heldElsewhere;
    const auto file = TargetFile::Create("C:\\shots\\a.png");
    EXPECT_EQ(file.has_value(), row.opens);
    if (!row.opens) {
      EXPECT_EQ(file.error(), violation);
      // CreateFileW is called with create-always, which empties a file it opens; intact bytes show
      // the refusal came first.
      EXPECT_EQ(Fake().files[u"C:\\shots\\a.png"], "the other's bytes");
    }
  }

  // Drops the last row's holder, which shares reading only and would block the first open below.
  winapi::fake::Reset();
  {
    auto first = TargetFile::Create("C:\\shots\\a.png");
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->Write(Bytes("first")), "");
    const auto second = TargetFile::Create("C:\\shots\\a.png");
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), violation);
    // Sharing both does not help the newcomer, because the first handle grants no writing. 32 is
    // the sharing violation code.
    EXPECT_EQ(winapi::CreateFileW(u"C:\\shots\\a.png", kWrite, kShareBoth, winapi::kCreateAlways,
                                  winapi::kFileAttributeNormal)
                  .lastError,
              32u);
    EXPECT_EQ(Fake().files[u"C:\\shots\\a.png"], "first");
  }
  EXPECT_TRUE(TargetFile::Create("C:\\shots\\a.png").has_value());  // closed, it opens again
}

TEST_F(TargetFileTest, AnInvalidNameIsRefusedWithTheSystemsTextAndNoFileCall) {
  Fake().systemMessages[123] =
      u"The filename, directory name, or volume label syntax is incorrect.\r\n";
  EXPECT_EQ(InvalidNameError("x\xEF\xBF\xBD.png"),
            "open x\xEF\xBF\xBD.png: The filename, directory name, or volume label syntax is "
            "incorrect.");
  // The name is not looked up or opened; only the message is fetched.
  EXPECT_EQ(Fake().log, (Log{"FormatMessageW"}));
}

TEST_F(TargetFileTest, NonAsciiPathsReachTheSystemAsUtf16) {
  ASSERT_TRUE(TargetFile::Create("C:\\Bilder\\Größe 日本.png").has_value());
  // The path is far below 248 bytes, so it gets no prefix and only the conversion from UTF-8 is
  // tested.
  EXPECT_EQ(Fake().createdPaths.back(), u"C:\\Bilder\\Größe 日本.png");
}

}  // namespace
}  // namespace file
