#include "main/startup.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "winapi/winapi_fake.h"

namespace app {
namespace {

using winapi::fake::Fake;

TEST(StartUpTest, AddsTheErrorModeFlagsAndSplitsTheCommandLine) {
  winapi::fake::Reset();
  Fake().errorMode = 0x0004;  // SEM_NOALIGNMENTFAULTEXCEPT, already in force
  Fake().commandLine = u"\"C:\\my tools\\shot.exe\" -version";
  EXPECT_EQ(StartUp(), (std::vector<std::string>{"C:\\my tools\\shot.exe", "-version"}));
  EXPECT_EQ(Fake().errorMode, 0x8007u);
  EXPECT_NE(Fake().ctrlHandler, nullptr);
}

TEST(StartUpTest, ABlankCommandLineGivesTheExecutablesPath) {
  for (const char16_t* line : {u"", u" \t "}) {
    winapi::fake::Reset();
    Fake().commandLine = line;
    EXPECT_EQ(StartUp(), std::vector<std::string>{"C:\\tools\\screen2png.exe"});
  }
}

TEST(StartUpTest, CtrlCAndCtrlBreakEndTheProcessWithStatusTwo) {
  // The stand-in's ExitProcess throws instead of ending the test.
  for (std::uint32_t event : {0u, 1u}) {
    SCOPED_TRACE(event);
    try {
      OnConsoleControl(event);
      FAIL() << "the process went on";
    } catch (const std::runtime_error& exit) {
      EXPECT_STREQ(exit.what(), "ExitProcess(2) on the stand-in");
    }
  }
  EXPECT_EQ(OnConsoleControl(2), 0);  // closing the console is left to the system
}

}  // namespace
}  // namespace app
