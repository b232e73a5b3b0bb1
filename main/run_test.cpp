#include "main/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/owner.h"
#include "base/panic.h"
#include "main/capture_screen.h"
#include "main/testing/test_console.h"
#include "winapi/testing/winapi_fake.h"

namespace app {
namespace {

using winapi::fake::Fake;

struct Answer {
  int status;
  std::string out;
  std::string err;
  std::vector<std::string> captured;  // the targets capture was called with
};

Answer RunWith(
    const std::vector<std::string>& arguments,
    const CaptureFunction& capture = [](const std::string&) { return base::Error(); }) {
  test::RecordingConsole console;
  Answer answer;
  answer.status = app::Run(arguments, console, [&](const std::string& target) {
    // Noted before capture runs, so the target is kept even when capture returns an error or
    // throws.
    answer.captured.push_back(target);
    return capture(target);
  });
  answer.out = console.out;
  answer.err = console.err;
  return answer;
}

// The name after "Usage of" is argument 0, so this text fits only rows whose program is called
// shot.
const std::string kHelp = "Usage of shot:\n  -version\n    \tPrint version\n";

// Run answers these cases itself. The parser goes through the options before Run looks at the
// version flag, so an undefined option after -version wins: status 2 and the help text, with no
// version printed.
TEST(RunTest, AnswersWithoutCapturing) {
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  } rows[] = {
      {"no target", {"shot"}, 0, "Usage: shot <target filepath>\n", ""},
      {"program name with a path",
       {"C:\\my tools\\shot.exe"},
       0,
       "Usage: C:\\my tools\\shot.exe <target filepath>\n",
       ""},
      {"version", {"shot", "-version"}, 0, "0.1.0\n", ""},
      {"version before a target", {"shot", "-version", "out.png"}, 0, "0.1.0\n", ""},
      {"version with a value", {"shot", "--version=T"}, 0, "0.1.0\n", ""},
      {"undefined option", {"shot", "-x"}, 2, "", "flag provided but not defined: -x\n" + kHelp},
      {"error after version",
       {"shot", "-version", "-x"},
       2,
       "",
       "flag provided but not defined: -x\n" + kHelp},
      {"help", {"shot", "-help"}, 2, "", kHelp},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Answer answer = RunWith(row.arguments);
    EXPECT_EQ(answer.status, row.status);
    EXPECT_EQ(answer.out, row.out);
    EXPECT_EQ(answer.err, row.err);
    // The default capture succeeds without printing, so a stray call to it would show only in this
    // list.
    EXPECT_TRUE(answer.captured.empty());
  }
}

// Parsing decides only whether Run goes on to the capture; the target is then taken by position.
// In "-version -version=false" the second option sets the flag back to false, so no version is
// printed and "-version" itself becomes the target. In "out.png -version" the option comes after
// the first plain argument and has no effect.
TEST(RunTest, TheTargetIsArgumentOneWhateverTheParserMadeOfIt) {
  struct Row {
    std::vector<std::string> arguments;
    std::string target;
  } rows[] = {
      {{"shot", "out.png"}, "out.png"},
      {{"shot", "out.png", "-version"}, "out.png"},
      {{"shot", "-version=false", "out.png"}, "-version=false"},
      {{"shot", "--", "out.png"}, "--"},
      {{"shot", "-version", "-version=false"}, "-version"},
      {{"shot", "my shot.png", "extra"}, "my shot.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    const Answer answer = RunWith(row.arguments);
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.out + answer.err, "");
    EXPECT_EQ(answer.captured, std::vector<std::string>{row.target});
  }
}

TEST(RunTest, ACaptureErrorEndsAbnormallyWithTheMessageUnchanged) {
  const Answer answer = RunWith({"shot", "a.png"}, [](const std::string&) {
    return base::Error("Could not Get primary display err:5\n");
  });
  EXPECT_EQ(answer.status, 2);
  EXPECT_EQ(answer.out, "");
  // The message's own line feed, then the report's: two empty lines follow.
  const std::string head = "panic: Could not Get primary display err:5\n\n\noperations";
  EXPECT_EQ(answer.err.substr(0, head.size()), head);
  // The error takes its list of operations where it is made, inside the capture, while main.Run is
  // still open.
  EXPECT_NE(answer.err.find("\tmain.Run\n"), std::string::npos);
}

// The panic unwinds the capture's stack before the catch block in CaptureRun writes the report, so
// Guard's destructor must still find standard error empty. The unwinding also closes test.Acquire,
// yet the report names it, so the list has to be taken when the panic is raised.
TEST(RunTest, AnAbnormalEndReleasesWhatWasArmedBeforeTheReport) {
  std::vector<std::string> events;
  test::RecordingConsole console;
  // The body has no return statement, so the result type is spelt out: a deduced void would not
  // convert to CaptureFunction.
  const int status = app::Run({"shot", "a.png"}, console, [&](const std::string&) -> base::Error {
    base::Operation operation("test.Acquire");
    struct Guard {
      std::vector<std::string>* events;
      test::RecordingConsole* console;
      ~Guard() { events->push_back(console->err.empty() ? "released first" : "released late"); }
    } guard{&events, &console};
    base::RaisePanic("BitBlt failed");
  });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(events, std::vector<std::string>{"released first"});
  EXPECT_EQ(console.err,
            "panic: BitBlt failed\n\noperations running, innermost first:\n"
            "\ttest.Acquire\n\tmain.CaptureRun\n\tmain.Run\n");
}

// A bad_alloc is no base::Panic, but the catch-all in CaptureRun passes it to ReportAbnormalEnd as
// well. Only the seven characters of "panic: " are compared, which leaves the rest of the wording
// open.
TEST(RunTest, OtherFailuresOfTheCaptureAlsoEndWithStatusTwo) {
  const Answer answer =
      RunWith({"shot", "a.png"}, [](const std::string&) -> base::Error { throw std::bad_alloc(); });
  EXPECT_EQ(answer.status, 2);
  EXPECT_EQ(answer.err.substr(0, 7), "panic: ");
}

// The whole run on the stand-in: each report names the operations that were
// running where the failure was made, not only the run's own; after the
// failing call nothing more is acquired or written, and what was acquired
// is released in reverse order (the stand-in's release check).
TEST(RunTest, CaptureFailuresReportWhereTheyWereMade) {
  struct Row {
    const char* name;
    const char* failingCall;
    // The first row gives CreateFileW's invalid handle, all bits set, with error 3, whose system
    // text ends the message; the second gives a null DC with error 5, which shows up as err:5.
    winapi::fake::Failure failure;
    std::string report;
    // A failed create leaves the old contents alone. In the GetDC row the create has already
    // emptied the file by the time the capture fails, so an empty file is expected.
    std::string fileAfter;  // the target held "old contents" before
  } rows[] = {
      {"the target cannot be created",
       "CreateFileW",
       {~std::uintptr_t{0}, 3},
       "panic: open C:\\nowhere\\a.png: The system cannot find the path specified.\n\n"
       "operations running, innermost first:\n"
       "\tfile.TargetFile.Create\n\tcapture.CaptureScreen\n\tmain.CaptureRun\n\tmain.Run\n",
       "old contents"},
      // The display was measured and the file created; then the capture's
      // own screen DC cannot be had.
      {"the capture's GetDC fails after the file was created",
       "GetDC",
       {0, 5, 2},
       "panic: Could not Get primary display err:5.\n\n\n"
       "operations running, innermost first:\n"
       "\tcapture.CaptureRect\n\tcapture.CaptureScreen\n\tmain.CaptureRun\n\tmain.Run\n",
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    winapi::fake::Reset();
    Fake().files[u"C:\\nowhere\\a.png"] = "old contents";
    Fake().failures[row.failingCall] = row.failure;
    test::RecordingConsole console;
    EXPECT_EQ(app::Run({"shot", "C:\\nowhere\\a.png"}, console, app::CaptureScreen), 2);
    EXPECT_EQ(console.out, "");
    EXPECT_EQ(console.err, row.report);
    const std::vector<std::string>& log = Fake().log;
    // Searched from the newest entry back, so earlier calls of the same name that succeeded are
    // passed over.
    const auto failed = std::find(log.rbegin(), log.rend(), row.failingCall);
    ASSERT_NE(failed, log.rend()) << row.failingCall << " was not called";
    // Stops just short of the failing call, which is itself among the names below and would
    // otherwise trip the check.
    for (auto call = log.rbegin(); call != failed; ++call) {
      for (const char* acquireOrWrite : {"GetDC", "CreateCompatibleDC", "CreateDIBSection",
                                         "SelectObject", "BitBlt", "CreateFileW", "WriteFile"}) {
        EXPECT_NE(*call, acquireOrWrite) << "after the failed " << row.failingCall;
      }
    }
    EXPECT_EQ(winapi::fake::ReleaseOrderFault(), "");
    EXPECT_EQ(Fake().liveObjects, 0);
    EXPECT_EQ(Fake().files[u"C:\\nowhere\\a.png"], row.fileAfter);
  }
}

}  // namespace
}  // namespace app
