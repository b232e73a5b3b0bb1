// The real program's answers that need no capture: usage, version, option
// errors and help, byte for byte on its standard output and error, with its
// exit status. Each case starts the program with an exact command-line text.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/utf.h"
#include "tests/support/process_windows.h"
#include "tests/support/text_windows.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ProcessResult;
using testsupport::RunProcess;
using testsupport::ScratchFolder;
using testsupport::Utf8;

// The answer to a command line without a target, expected on standard output with status 0.
std::string Usage(const std::string& program) {
  return "Usage: " + program + " <target filepath>\n";
}

// The option listing expected on standard error with status 2, alone for a help request or below
// the message of an option error. The name in it is argument 0 as the command line gives it.
std::string Help(const std::string& program) {
  return "Usage of " + program + ":\n  -version\n    \tPrint version\n";
}

// One case: the whole command line, argument 0 included, and the exact output, error text and exit
// status it must give.
struct Answer {
  const char* name;
  std::string commandLine;  // UTF-8
  std::string out;
  std::string err;
  std::uint32_t status;
};

// Runs the program in a folder of its own and checks that it wrote no file.
ProcessResult RunInEmptyFolder(const std::u16string& program, const std::string& commandLine) {
  ScratchFolder folder;
  // The scratch folder is the child's working folder, so a file written under a relative name
  // would show in the check below.
  auto result = RunProcess(program, base::Utf8ToUtf16(commandLine), 60s, folder.Text());
  EXPECT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "the program wrote a file";
  return result.value_or(ProcessResult{});
}

// Starts the program once for each row. The checks do not end the test, so a wrong row is reported
// and the rest still run; the two traces tell which row it was.
void ExpectAnswers(const std::u16string& program, const std::vector<Answer>& rows) {
  for (const Answer& row : rows) {
    SCOPED_TRACE(row.name);
    SCOPED_TRACE("command line: " + row.commandLine);
    const ProcessResult result = RunInEmptyFolder(program, row.commandLine);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.exitCode, row.status);
  }
}

// The premise of every other test here: the command line that a test writes
// is the one the program reads.
TEST(CommandLineRig, TheChildReadsTheCommandLineAsWritten) {
  // Blanks, quotes, backslashes, a tab and non-ASCII names: text that a quoting or conversion step
  // between test and child could change.
  const std::string rows[] = {
      "commandline_echo",
      "commandline_echo   ",
      "commandline_echo a \"b  c\" \"\" \\\\\" \t -x",
      "\"C:\\some path\\echo.exe\" \"my shot.png\"",
      "日本\\スクリーン.exe é.png",
  };
  for (const std::string& line : rows) {
    SCOPED_TRACE(line);
    auto result = RunProcess(testsupport::CommandLineEchoPath(), base::Utf8ToUtf16(line), 60s);
    ASSERT_TRUE(result.has_value()) << result.error();
    // The echo must match to the last character, trailing blanks included, so nothing may be added
    // on the way, not even a line end.
    EXPECT_EQ(result->out, line);
    EXPECT_EQ(result->exitCode, 0u);
  }
}

// The rows hold nothing but argument 0, and the usage line repeats it as written, without its
// quotes and without resolving it to a full path. A quoted empty name still counts as a name: the
// line shows it empty and does not fall back to the executable's path.
TEST(Frontend, UsageLineWhenNoTargetIsGiven) {
  ExpectAnswers(
      testsupport::Screen2pngPath(),
      {
          {"bare name", "screen2png", Usage("screen2png"), "", 0},
          {"quoted full path keeps its blank and loses its quotes",
           "\"C:\\some path\\screen2png.exe\"", Usage("C:\\some path\\screen2png.exe"), "", 0},
          {"relative path", ".\\screen2png", Usage(".\\screen2png"), "", 0},
          {"forward slashes", "./bin/screen2png.exe", Usage("./bin/screen2png.exe"), "", 0},
          {"blanks after the name", "screen2png \t ", Usage("screen2png"), "", 0},
          {"non-ASCII name, as UTF-8", "日本\\スクリーン.exe", Usage("日本\\スクリーン.exe"), "",
           0},
          {"empty name", "\"\"", Usage(""), "", 0},
      });
}

// With no name on the command line the program names itself by the path of
// its executable. Wine hands a child started with an empty command line its
// quoted application path instead, so there the empty row reaches the same
// answer through the splitter.
TEST(Frontend, UsageLineNamesTheExecutableWhenTheCommandLineIsEmptyOrBlank) {
  const std::u16string program = testsupport::Screen2pngPath();
  ExpectAnswers(program, {
                             {"empty", "", Usage(Utf8(program)), "", 0},
                             {"blanks only", "  \t  ", Usage(Utf8(program)), "", 0},
                         });

  // The copy has a folder of its own, apart from the empty one each run gets, so it does not upset
  // the check that no file was written.
  ScratchFolder folder;
  const std::u16string copy = folder.Text(u"スクリーン é.exe");
  // TRUE makes the copy fail if the name is already taken.
  ASSERT_TRUE(CopyFileW(reinterpret_cast<const wchar_t*>(program.c_str()),
                        reinterpret_cast<const wchar_t*>(copy.c_str()), TRUE))
      << GetLastError();
  // The second row shows the order of preference: a name on the command line wins over the path of
  // the executable.
  ExpectAnswers(
      copy, {
                {"non-ASCII executable, empty", "", Usage(Utf8(copy)), "", 0},
                {"non-ASCII executable, named", "\"スクリーン é\" -h", "", Help("スクリーン é"), 2},
            });
}

// The line comes once, however often the option is given. A value belongs to the option when
// joined to it by =, so in "-version true" the word true is just another argument. Rows that name
// a target rely on the empty-folder check to show that no picture was written.
TEST(Frontend, VersionLineAndNoCapture) {
  ExpectAnswers(
      testsupport::Screen2pngPath(),
      {
          {"single dash", "screen2png -version", "0.1.0\n", "", 0},
          {"double dash", "screen2png --version", "0.1.0\n", "", 0},
          {"value T", "screen2png -version=T", "0.1.0\n", "", 0},
          {"values 1, t, TRUE, true, True",
           "s -version=1 -version=t -version=TRUE "
           "-version=true -version=True",
           "0.1.0\n", "", 0},
          {"next argument is not its value", "screen2png -version true", "0.1.0\n", "", 0},
          {"target after the option is not captured", "screen2png -version out.png", "0.1.0\n", "",
           0},
          {"last value wins", "screen2png -version=false -version", "0.1.0\n", "", 0},
          {"quoted option", "screen2png \"-version\" \"my shot.png\"", "0.1.0\n", "", 0},
      });
}

// Nothing may reach standard output, not even the version line when -version came before the bad
// option. An undefined option is named with one dash and without its value, so --x=1 is reported
// as -x. A bad boolean is quoted and escaped: the command-line text -version=a\"b\c gives the
// value a"b\c, which the message shows as "a\"b\\c".
TEST(Frontend, OptionErrorsGoToStandardErrorWithTheHelpListing) {
  // The listing is built for the name screen2png, so a row that uses this helper must have that as
  // argument 0.
  auto error = [](const std::string& message) { return message + "\n" + Help("screen2png"); };
  ExpectAnswers(
      testsupport::Screen2pngPath(),
      {
          {"undefined", "screen2png -x", "", error("flag provided but not defined: -x"), 2},
          {"three dashes", "screen2png ---x", "", error("bad flag syntax: ---x"), 2},
          {"empty name before =", "screen2png -=x", "", error("bad flag syntax: -=x"), 2},
          {"two dashes, empty name before =", "screen2png --=", "", error("bad flag syntax: --="),
           2},
          {"bad boolean", "screen2png -version=yes", "",
           error("invalid boolean value \"yes\" for -version: parse error"), 2},
          {"empty boolean", "screen2png -version=", "",
           error("invalid boolean value \"\" for -version: parse error"), 2},
          {"boolean with quote and backslash", "screen2png -version=a\\\"b\\c", "",
           error("invalid boolean value \"a\\\"b\\\\c\" for -version: parse error"), 2},
          {"even backslashes before a closing quote", "screen2png \"-version=C:\\dir\\\\\"", "",
           error("invalid boolean value \"C:\\\\dir\\\\\" for -version: parse error"), 2},
          {"doubled quote inside quotes", "screen2png \"-version=a\"\"b\"", "",
           error("invalid boolean value \"a\\\"b\" for -version: parse error"), 2},
          {"non-ASCII boolean", "screen2png -version=é", "",
           error("invalid boolean value \"é\" for -version: parse error"), 2},
          {"unprintable spaces and format characters are escaped",
           "screen2png \"-version=a\u00a0b\u3000c\u061cd\u180ee\ue000\"", "",
           error("invalid boolean value \"a\\u00a0b\\u3000c\\u061cd\\u180ee\\ue000\" for "
                 "-version: parse error"),
           2},
          {"value dropped from the name", "screen2png --x=1", "",
           error("flag provided but not defined: -x"), 2},
          {"case matters", "screen2png -Version", "",
           error("flag provided but not defined: -Version"), 2},
          {"no abbreviation", "screen2png -ver", "", error("flag provided but not defined: -ver"),
           2},
          {"no version line after an error", "screen2png -version -x", "",
           error("flag provided but not defined: -x"), 2},
          {"error before a target", "screen2png -x out.png", "",
           error("flag provided but not defined: -x"), 2},
          {"non-ASCII name", "screen2png -é", "", error("flag provided but not defined: -é"), 2},
      });
}

// The first help request or bad option decides: "-h -x" gives the listing without an error, while
// "-x -h" gives the error and the listing once. A -version ahead of the help request prints
// nothing.
TEST(Frontend, HelpRequestsWriteTheListingAlone) {
  const std::string help = Help("screen2png");
  ExpectAnswers(
      testsupport::Screen2pngPath(),
      {
          {"-h", "screen2png -h", "", help, 2},
          {"-help", "screen2png -help", "", help, 2},
          {"--help", "screen2png --help", "", help, 2},
          {"--h", "screen2png --h", "", help, 2},
          {"value ignored", "screen2png -help=1", "", help, 2},
          {"no version line after help", "screen2png -version -h", "", help, 2},
          {"help ends the parse", "screen2png -h -x", "", help, 2},
          {"error first", "screen2png -x -h", "", "flag provided but not defined: -x\n" + help, 2},
          {"listing names argument 0", "\"C:\\some path\\s.exe\" -h", "",
           Help("C:\\some path\\s.exe"), 2},
      });
}

// The entry guard of the real program, around a run that throws what
// nothing else catches (out of memory in start-up, say): the abnormal end
// with its report and status 2, not the runtime's abort.
TEST(Frontend, AnExceptionThatEscapesTheRunEndsAbnormallyWithStatusTwo) {
  const ProcessResult result = RunInEmptyFolder(testsupport::EscapingExceptionPath(), "escaping");
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.out, "");
  // The report is pinned up to the heading of the operations; which operations follow is left
  // open.
  const std::string head = "panic: std::bad_alloc\n\noperations running, innermost first:\n";
  EXPECT_EQ(result.err.substr(0, head.size()), head) << result.err;
  EXPECT_EQ(result.exitCode, 2u);
}

}  // namespace
