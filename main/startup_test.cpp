#include "main/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file/targetfile.h"
#include "winapi/testing/winapi_fake.h"

namespace app {
namespace {

using winapi::fake::Fake;

TEST(StartUpTest, AddsTheErrorModeFlagsAndSplitsTheCommandLine) {
  winapi::fake::Reset();
  Fake().errorMode = 0x0004;  // SEM_NOALIGNMENTFAULTEXCEPT, already in force
  Fake().commandLine = u"\"C:\\my tools\\shot.exe\" -version";
  EXPECT_EQ(StartUp().arguments, (std::vector<std::string>{"C:\\my tools\\shot.exe", "-version"}));
  // The flag already set, 0x0004, must survive: with the added 0x0001, 0x0002 and 0x8000 it makes
  // 0x8007.
  EXPECT_EQ(Fake().errorMode, 0x8007u);
}

TEST(StartUpTest, ABlankCommandLineGivesTheExecutablesPath) {
  for (const char16_t* line : {u"", u" \t "}) {
    winapi::fake::Reset();
    Fake().commandLine = line;
    EXPECT_EQ(StartUp().arguments, std::vector<std::string>{"C:\\tools\\screen2png.exe"});
  }
}

// An unpaired surrogate has no UTF-8 form: the argument shows U+FFFD for it,
// and as a target it would name another file, so only argument 1 matters.
TEST(StartUpTest, ATargetWithAnUnpairedSurrogateIsNotExact) {
  struct Row {
    const char* name;
    std::u16string commandLine;
    bool exactTarget;
  } rows[] = {
      {"plain target", u"shot a.png", true},
      {"no target", u"shot", true},
      {"a pair in the target", u"shot \U0001F600.png", true},
      {"a replacement character typed as such", u"shot \uFFFD.png", true},
      {"high surrogate in the target", u"shot x\xD800.png", false},
      {"low surrogate in the target", u"shot \"x \xDC00.png\"", false},
      {"in the program name only", u"sh\xD800t a.png", true},
      {"in argument 2 only", u"shot a.png \xD800", true},
      {"in an option that is argument 1", u"shot -version=\xD800", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    winapi::fake::Reset();
    Fake().commandLine = row.commandLine;
    EXPECT_EQ(StartUp().exactTarget, row.exactTarget);
  }
}

TEST(StartUpTest, ATargetThatIsNotExactIsRefusedBeforeAnythingIsTouched) {
  winapi::fake::Reset();
  Fake().systemMessages[123] =
      u"The filename, directory name, or volume label syntax is incorrect.\r\n";
  std::vector<std::string> captured;
  const CaptureFunction capture = [&](const std::string& target) {
    captured.push_back(target);
    return base::Error();
  };
  const CaptureFunction exact = TargetCapture({{"shot", "a.png"}, true}, capture);
  EXPECT_FALSE(exact("a.png").Failed());
  EXPECT_EQ(captured, std::vector<std::string>{"a.png"});

  // The bytes EF BF BD are U+FFFD in UTF-8, the form in which StartUp hands on a lone surrogate.
  const CaptureFunction refused = TargetCapture({{"shot", "x\xEF\xBF\xBD.png"}, false}, capture);
  EXPECT_EQ(refused("x\xEF\xBF\xBD.png"),
            "open x\xEF\xBF\xBD.png: The filename, directory name, or volume label syntax is "
            "incorrect.");
  // Still the one call made through exact above; the refusal added none.
  EXPECT_EQ(captured.size(), 1u);
  EXPECT_EQ(Fake().log, std::vector<std::string>{"FormatMessageW"});
}

// The handler runs on a thread of its own, beside a main thread that may be
// anywhere in a run: here one that holds the target file open.
TEST(InterruptTest, CtrlCAndCtrlBreakTerminateTheProcessWithStatusTwoAndReleaseNothing) {
  for (const std::uint32_t event : {0u, 1u}) {
    SCOPED_TRACE(event);
    winapi::fake::Reset();
    InstallInterruptHandler();
    ASSERT_NE(Fake().ctrlHandler, nullptr);
    auto target = file::TargetFile::Create("C:\\shots\\a.png");
    ASSERT_TRUE(target.has_value());
    // Drops the calls made by creating the file, so the log below holds only what the handler
    // does.
    Fake().log.clear();
    try {
      Fake().ctrlHandler(event);
      ADD_FAILURE() << "the process went on";
    } catch (const winapi::fake::Terminated& terminated) {
      EXPECT_EQ(terminated.status, 2u);
    }
    EXPECT_EQ(Fake().log, std::vector<std::string>{"TerminateProcess"});
    // The one live object is the open target, whose owner goes out of scope only after this check.
    EXPECT_EQ(Fake().liveObjects, 1);
    EXPECT_EQ(Fake().stdoutBytes + Fake().stderrBytes, "");
  }
}

TEST(InterruptTest, OtherConsoleEventsAreLeftToTheSystem) {
  winapi::fake::Reset();
  InstallInterruptHandler();
  // Closing the console, logging off, shutting down.
  for (const std::uint32_t event : {2u, 5u, 6u}) {
    SCOPED_TRACE(event);
    // Returning 0 tells Windows that the event was not handled, so it goes on to the next handler.
    EXPECT_EQ(Fake().ctrlHandler(event), 0);
  }
  EXPECT_EQ(Fake().log, std::vector<std::string>{});
}

}  // namespace
}  // namespace app
