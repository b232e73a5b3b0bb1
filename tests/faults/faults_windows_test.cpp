// Hostile targets and command lines against the real program under the real
// system: odd and reserved names, the longest command line and path the
// system takes, text that is not valid UTF-16, a read-only file and a reader
// that goes away in the middle of the write. Whatever happens, the run ends
// with status 0 and nothing printed, or with status 2 and a report naming the
// target as given; it never crashes, hangs or reports a failure as success.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/utf.h"
#include "file/system_error.h"
#include "main/capture_screen.h"
#include "tests/support/png_reader.h"
#include "tests/support/process_windows.h"
#include "tests/support/read_file.h"
#include "tests/support/screenshot_windows.h"
#include "tests/support/text_windows.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ExpectScreenshot;
using testsupport::ProcessResult;
using testsupport::ReadFileBytes;
using testsupport::ScratchFolder;
using testsupport::SystemText;
using testsupport::Utf8;
using testsupport::Wide;

// Tells what the system made of a case, in the test's output as it happens.
template <class... Args>
void Note(const char* format, Args... args) {
  std::printf(format, args...);
  std::fflush(stdout);
}

ProcessResult RunProgram(const std::u16string& commandLine, const ScratchFolder& folder) {
  auto result =
      testsupport::RunProcess(testsupport::Screen2pngPath(), commandLine, 60s, folder.Text());
  EXPECT_TRUE(result.has_value()) << result.error();
  const ProcessResult run = result.value_or(ProcessResult{});
  EXPECT_FALSE(run.timedOut) << "the program hung";
  return run;
}

std::vector<std::filesystem::path> Files(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files.push_back(entry.path());
  return files;
}

// Text after the report's "panic: VERB TARGET: " up to its line feed.
std::string ReportedSystemText(const std::string& err, const std::string& head) {
  if (!err.starts_with(head)) return {};
  const std::size_t end = err.find('\n', head.size());
  return err.substr(head.size(), end == std::string::npos ? std::string::npos : end - head.size());
}

// The two clean ends of a run on target: silent success, or the "open" or
// "write" report naming the target as given, with a system text, an empty
// line and the stack report. Returns which it was, for the trace.
std::string ExpectCleanEnd(const ProcessResult& result, const std::string& target) {
  EXPECT_EQ(result.out, "");
  if (result.exitCode == 0) {
    EXPECT_EQ(result.err, "");
    return "status 0";
  }
  EXPECT_EQ(result.exitCode, 2u) << "neither success nor a reported failure: a crash?";
  const std::string open = "panic: open " + target + ": ";
  const std::string write = "panic: write " + target + ": ";
  const std::string& head = result.err.starts_with(write) ? write : open;
  const std::string text = ReportedSystemText(result.err, head);
  EXPECT_FALSE(text.empty()) << "report:\n" << result.err;
  EXPECT_NE(result.err.find("\n\n", head.size()), std::string::npos) << "no stack report";
  return head.substr(7) + text;
}

// Wine starts its desktop process when a program first uses the display; a
// child started while that is under way can hang at its start. So the desktop
// is brought up before any test starts the program.
class DesktopUp : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_GT(GetSystemMetrics(SM_CXSCREEN), 0); }
};

const auto* const desktopUp = ::testing::AddGlobalTestEnvironment(new DesktopUp);

TEST(OddNames, ReservedAndOddNamesEndCleanly) {
  const char16_t* const targets[] = {
      u"CON",
      u"CONIN$",
      u"CONOUT$",
      u"NUL",
      u"nul.png",
      u"\\\\.\\NUL",
      u"shot.png.",
      u"shot.png ",
      u"...",
      u" ",
      u"a*b.png",
      u"a?b.png",
      u"a<b>.png",
      u"a|b.png",
      u"\\\\?\\",
      u"\\\\",
      u"C:",
      u"\\\\.\\pipe\\s2p-no-such-pipe",
      u"\\\\no-such-host\\share\\shot.png",
  };
  for (const char16_t* target : targets) {
    ScratchFolder folder;
    // Backslashes before the closing quote are doubled, or they would escape it.
    std::u16string quoted = std::u16string(u"screen2png \"") + target;
    for (std::size_t i = quoted.size(); i > 0 && quoted[i - 1] == u'\\'; --i) quoted += u'\\';
    quoted += u'"';
    const ProcessResult result = RunProgram(quoted, folder);
    const std::string shown = Utf8(target);
    const std::string outcome = ExpectCleanEnd(result, shown);
    SCOPED_TRACE(shown + " -> " + outcome);
    Note("  [%s] %s\n", shown.c_str(), outcome.c_str());
    for (const auto& file : Files(folder.Path())) {
      EXPECT_EQ(result.exitCode, 0u) << "a failed run left a file";
      ExpectScreenshot(file);
    }
  }
}

// The command line is as long as the system lets a process have: a target of
// some 32,700 characters. The system refuses the name; the program says so.
TEST(LongInputs, TheLongestCommandLineEndsInTheOpenError) {
  ScratchFolder folder;
  const std::u16string head = u"screen2png \"" + folder.Text() + u"\\";
  for (const std::size_t length : {std::size_t{32767}, std::size_t{32766}}) {
    const std::u16string target =
        folder.Text() + u"\\" + std::u16string(length - head.size() - 1, u'n');
    const std::u16string commandLine = u"screen2png \"" + target + u"\"";
    ASSERT_EQ(commandLine.size(), length);
    auto result =
        testsupport::RunProcess(testsupport::Screen2pngPath(), commandLine, 60s, folder.Text());
    if (!result.has_value()) {
      Note("  a command line of %zu characters: %s\n", length, result.error().Message().c_str());
      continue;  // over the system's limit: the next one is 1 shorter
    }
    EXPECT_FALSE(result->timedOut);
    const std::string outcome = ExpectCleanEnd(*result, Utf8(target));
    Note("  a command line of %zu characters: %s\n", length,
         outcome.substr(outcome.rfind(": ") + 2).c_str());
    EXPECT_EQ(result->exitCode, 2u);
    EXPECT_TRUE(Files(folder.Path()).empty());
    return;
  }
  FAIL() << "no command line near the limit could be started";
}

// In the program's own process, past any command line: paths of exactly 32767
// characters, the most a system path can hold, absolute (so handed over in
// the extended-length form, 4 characters longer still) and relative.
TEST(LongInputs, PathsOfThirtyTwoThousandCharactersGiveTheOpenError) {
  ScratchFolder folder;
  const std::string absolute = Utf8(folder.Text()) + "\\";
  const std::string rows[] = {
      absolute + std::string(32767 - absolute.size(), 'p'),
      std::string(32767, 'r'),
      absolute +
          [] {
            std::string elements;
            while (elements.size() < 32767 - 300) elements += "deep\\";
            return elements;
          }(),
  };
  for (std::string path : rows) {
    path.resize(32767, 'q');
    SCOPED_TRACE(path.substr(0, 40) + "...");
    const base::Error error = app::CaptureScreen(path);
    const std::string head = "open " + path + ": ";
    ASSERT_TRUE(error.Message().starts_with(head)) << error.Message().substr(0, 200);
    EXPECT_GT(error.Message().size(), head.size());
    Note("  a path of %zu characters: open ...: %s\n", path.size(),
         error.Message().substr(head.size()).c_str());
  }
  EXPECT_TRUE(Files(folder.Path()).empty());
}

// An unpaired surrogate has no UTF-8 form, and the U+FFFD that stands for it
// in the argument vector would name another file: the target is refused with
// the invalid-name error before anything is created, and a file of that other
// name is left as it was.
TEST(InvalidUtf16, ATargetWithALoneSurrogateIsRefusedAndNoOtherFileIsWritten) {
  const std::u16string targets[] = {
      u"\xD800.png",
      u"shot\xDC00.png",
      u"\xDC00\xD800.png",
      u"end\xDBFF",
  };
  const std::string invalidName = SystemText(ERROR_INVALID_NAME);
  for (const std::u16string& target : targets) {
    ScratchFolder folder;
    const std::string asUtf8 = Utf8(target);
    SCOPED_TRACE(asUtf8);
    ASSERT_NE(asUtf8.find("\xEF\xBF\xBD"), std::string::npos);
    const std::filesystem::path other = folder.Path() / base::Utf8ToUtf16(asUtf8);
    std::ofstream(other, std::ios::binary) << "another file";
    const ProcessResult result = RunProgram(u"screen2png " + target, folder);
    EXPECT_EQ(result.exitCode, 2u);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("panic: open " + asUtf8 + ": " + invalidName + "\n\n"))
        << result.err;
    Note("  %-20s %s\n", asUtf8.c_str(),
         ReportedSystemText(result.err, "panic: open " + asUtf8 + ": ").c_str());
    EXPECT_EQ(Files(folder.Path()), std::vector<std::filesystem::path>{other});
    const std::vector<std::uint8_t> bytes = ReadFileBytes(other);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "another file");
  }
  // A replacement character typed as such is a name like any other, and so
  // is a surrogate pair.
  for (const std::u16string target : {u"\uFFFD.png", u"\U0001F600.png"}) {
    ScratchFolder folder;
    SCOPED_TRACE(Utf8(target));
    const ProcessResult result = RunProgram(u"screen2png " + target, folder);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    const auto files = Files(folder.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().u16string(), target);
    ExpectScreenshot(files[0]);
  }
}

TEST(InvalidUtf16, LoneSurrogatesInOptionsAndTheProgramNameGiveTheUsualAnswers) {
  ScratchFolder folder;
  const std::string listing = "Usage of screen2png:\n  -version\n    \tPrint version\n";
  struct Row {
    const char* name;
    std::u16string commandLine;
    std::uint32_t status;
    std::string out;
    std::string errStart;  // the whole standard error when errEnd is empty
    std::string errEnd;
  };
  const Row rows[] = {
      {"program name", u"scr\xD800", 0, "Usage: scr\xEF\xBF\xBD <target filepath>\n", "", ""},
      {"option name", u"screen2png -\xDC00", 2, "",
       "flag provided but not defined: -\xEF\xBF\xBD\n" + listing, ""},
      {"boolean value", u"screen2png -version=\xD800\xD800", 2, "", "invalid boolean value \"",
       "\" for -version: parse error\n" + listing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ProcessResult result = RunProgram(row.commandLine, folder);
    EXPECT_EQ(result.exitCode, row.status);
    EXPECT_EQ(result.out, row.out);
    if (row.errEnd.empty()) {
      EXPECT_EQ(result.err, row.errStart);
    } else {
      EXPECT_TRUE(result.err.starts_with(row.errStart) && result.err.ends_with(row.errEnd))
          << result.err;
    }
  }
  EXPECT_TRUE(Files(folder.Path()).empty());
}

// Invalid UTF-8 handed to CaptureScreen itself: the system gets U+FFFD for
// each bad byte, and an error shows the bytes as given.
TEST(InvalidUtf16, InvalidBytesInTheTargetReachTheSystemAsReplacementCharacters) {
  ScratchFolder folder;
  const std::string target = Utf8(folder.Text()) + "\\bad\xFF\xC0-\xED\xA0\x80.png";
  const base::Error error = app::CaptureScreen(target);
  if (error.Failed()) {
    EXPECT_TRUE(error.Message().starts_with("open " + target + ": ")) << error;
    return;
  }
  const auto files = Files(folder.Path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(Utf8(files[0].filename().u16string()),
            base::Utf16ToUtf8(base::Utf8ToUtf16("bad\xFF\xC0-\xED\xA0\x80.png")));
  ExpectScreenshot(files[0]);
}

// Another writer holds the target open, sharing reading and writing as runs
// used to: the run is refused with the system's sharing violation and the
// other's bytes stay, for it to go on with. A reader that shares both does
// not stop the run.
TEST(SecondWriter, ATargetThatAnotherHoldsOpenForWritingIsLeftAlone) {
  const std::string violation = SystemText(ERROR_SHARING_VIOLATION);
  Note("  ERROR_SHARING_VIOLATION: %s\n", violation.c_str());
  ScratchFolder folder;
  const std::filesystem::path target = folder.Path() / "held.png";
  const HANDLE writer =
      CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
  const auto put = [&](const std::string& bytes) {
    DWORD written = 0;
    EXPECT_TRUE(
        WriteFile(writer, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    EXPECT_EQ(written, bytes.size());
  };
  put("the other writer's bytes");
  const ProcessResult refused = RunProgram(u"screen2png held.png", folder);
  put(", and more");
  CloseHandle(writer);
  EXPECT_EQ(refused.exitCode, 2u);
  EXPECT_EQ(refused.out, "");
  EXPECT_TRUE(refused.err.starts_with("panic: open held.png: " + violation + "\n\n"))
      << refused.err;
  const std::vector<std::uint8_t> bytes = ReadFileBytes(target);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the other writer's bytes, and more");

  const HANDLE reader =
      CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE) << GetLastError();
  const ProcessResult written = RunProgram(u"screen2png held.png", folder);
  CloseHandle(reader);
  EXPECT_EQ(written.exitCode, 0u) << written.err;
  ExpectScreenshot(target);
}

// Two runs started together on one target: whichever opens it second is
// refused while the first writes, so the file always holds one whole PNG.
TEST(SecondWriter, TwoRunsOnOneTargetNeverLeaveAFileThatDoesNotDecode) {
  ScratchFolder folder;
  const std::string violation = "panic: open twice.png: " + SystemText(ERROR_SHARING_VIOLATION);
  int refusals = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // Started from this thread and another at once; checked here.
    base::Result<ProcessResult> other;
    std::thread second([&] {
      other = testsupport::RunProcess(testsupport::Screen2pngPath(), u"screen2png twice.png", 60s,
                                      folder.Text());
    });
    const ProcessResult first = RunProgram(u"screen2png twice.png", folder);
    second.join();
    ASSERT_TRUE(other.has_value()) << other.error();
    const ProcessResult& secondRun = *other;
    std::string outcomes;
    for (const ProcessResult* run : {&first, &secondRun}) {
      EXPECT_FALSE(run->timedOut);
      EXPECT_EQ(run->out, "");
      if (run->exitCode == 0) {
        EXPECT_EQ(run->err, "");
        outcomes += " status 0";
        continue;
      }
      EXPECT_EQ(run->exitCode, 2u);
      EXPECT_TRUE(run->err.starts_with(violation + "\n\n")) << run->err;
      outcomes += " refused";
      ++refusals;
    }
    EXPECT_TRUE(first.exitCode == 0 || secondRun.exitCode == 0) << "neither run wrote the file";
    Note("  round %d:%s\n", round, outcomes.c_str());
    ExpectScreenshot(folder.Path() / "twice.png");
  }
  Note("  %d of 8 runs refused\n", refusals);
}

// A long absolute path goes to the system in the extended form, which skips
// the system's clean-up of names: the program does that clean-up itself, and
// hands a device name over as given, so that each long path names what its
// short form names. The long folder is long in UTF-8 bytes, not in characters.
TEST(LongPaths, ALongPathNamesWhatItsShortFormNames) {
  struct Case {
    const char16_t* tail;
    const char16_t* folder;  // made before the run, when not null
  } const cases[] = {
      {u"a.png.", nullptr}, {u"a.png ", nullptr}, {u"dir.\\b.png", u"dir"},
      {u"NUL", nullptr},    {u"CON", nullptr},
  };
  // What a run did: its status and report text, and the files it left, by
  // their names below the folder it wrote in.
  const auto runIn = [](const std::u16string& base, const Case& row) {
    ScratchFolder folder;
    std::filesystem::create_directories(folder.Path() / Wide(base));
    if (row.folder != nullptr) {
      std::filesystem::create_directory(folder.Path() / Wide(base) / Wide(row.folder));
    }
    const std::u16string target = folder.Text(base) + u"\\" + row.tail;
    const ProcessResult result = RunProgram(u"screen2png \"" + target + u"\"", folder);
    std::string outcome = ExpectCleanEnd(result, Utf8(target));
    outcome = result.exitCode == 0 ? outcome : outcome.substr(outcome.rfind(": ") + 2);
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(folder.Path() / Wide(base))) {
      if (!entry.is_regular_file()) continue;
      ExpectScreenshot(entry.path());
      outcome += ' ';
      outcome += Utf8(entry.path().lexically_relative(folder.Path() / Wide(base)).u16string());
    }
    return std::make_pair(Utf8(target).size(), outcome);
  };
  // Two folders: the Unix file system below Wine takes at most 255 bytes a name.
  const std::u16string longBase =
      std::u16string(70, u'\u00E9') + u"\\" + std::u16string(70, u'\u00E8');
  for (const Case& row : cases) {
    SCOPED_TRACE(Utf8(row.tail));
    const auto [shortBytes, shortOutcome] = runIn(u"short", row);
    const auto [longBytes, longOutcome] = runIn(longBase, row);
    ASSERT_LT(shortBytes, 248u);
    ASSERT_GE(longBytes, 248u);
    EXPECT_EQ(longOutcome, shortOutcome);
    Note("  [%s] short: %s, long: %s\n", Utf8(row.tail).c_str(), shortOutcome.c_str(),
         longOutcome.c_str());
  }
}

// Where the system honours the read-only attribute, the program cannot open
// the file and leaves it as it was. Wine running as root opens it anyway.
TEST(ReadOnly, AReadOnlyTargetGivesTheOpenErrorAndStaysAsItWas) {
  ScratchFolder folder;
  const std::filesystem::path target = folder.Path() / "kept.png";
  std::ofstream(target, std::ios::binary) << "old bytes";
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY)) << GetLastError();
  const HANDLE probe = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP() << "Wine running as root opens read-only files for writing";
  }
  const ProcessResult result = RunProgram(u"screen2png kept.png", folder);
  EXPECT_EQ(result.exitCode, 2u);
  EXPECT_FALSE(ReportedSystemText(result.err, "panic: open kept.png: ").empty()) << result.err;
  const std::vector<std::uint8_t> bytes = ReadFileBytes(target);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old bytes");
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The target is a pipe that takes one byte at a time and whose reader goes
// away before reading anything: the write fails in the middle of the stream.
TEST(WriteFailure, AReaderThatGoesAwayGivesTheWriteError) {
  ScratchFolder folder;
  const std::u16string name =
      u"\\\\.\\pipe\\s2p-faults-" + base::Utf8ToUtf16(std::to_string(GetCurrentProcessId()));
  const HANDLE server = CreateNamedPipeW(Wide(name), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                         1, 1, 1, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE) << GetLastError();
  std::thread reader([server] {
    // Connected once the program has opened its target; the pipe is full
    // after its first byte, so it is writing or about to when the reader goes.
    ConnectNamedPipe(server, nullptr);
    std::this_thread::sleep_for(200ms);
    DisconnectNamedPipe(server);
    CloseHandle(server);
  });
  const ProcessResult result = RunProgram(u"screen2png " + name, folder);
  reader.join();
  EXPECT_EQ(result.exitCode, 2u);
  const std::string text = ReportedSystemText(result.err, "panic: write " + Utf8(name) + ": ");
  EXPECT_FALSE(text.empty()) << result.err;
  Note("  write %s: %s\n", Utf8(name).c_str(), text.c_str());
  EXPECT_EQ(result.out, "");
}

// A write that reports success but takes nothing leaves no error code; the
// program reports ERROR_WRITE_FAULT then, which must have a text of the
// system's own here, the same in every run.
TEST(WriteFault, TheFixedCodeOfAWriteThatTakesNothingHasTheSystemsText) {
  const std::string text = file::SystemErrorText(ERROR_WRITE_FAULT);
  Note("  ERROR_WRITE_FAULT: %s\n", text.c_str());
  EXPECT_EQ(text, SystemText(ERROR_WRITE_FAULT));
  EXPECT_NE(text, "winapi error #" + std::to_string(ERROR_WRITE_FAULT));
  EXPECT_EQ(file::SystemErrorText(ERROR_WRITE_FAULT), text);
}

}  // namespace
