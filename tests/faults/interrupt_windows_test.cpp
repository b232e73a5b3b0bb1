// Console interrupts of the real program, on a console it shares with this
// test. Mid-run: the program is kept writing to a pipe that nobody reads, then
// gets Ctrl+C or Ctrl+Break. At any other moment, from the start on: a real
// run gets the event after a chosen delay. Either way it ends at once with
// status 2, printing nothing, or, when the event came after its work, as a
// run without one ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/utf.h"
#include "tests/support/handle_windows.h"
#include "tests/support/png_reader.h"
#include "tests/support/process_windows.h"
#include "tests/support/read_file.h"
#include "tests/support/screenshot_windows.h"

namespace {

using namespace std::chrono_literals;
using testsupport::FileHandle;
using testsupport::KernelHandle;

BOOL WINAPI IgnoreInterrupts(DWORD) { return TRUE; }

// What an ended program wrote into a pipe, without waiting for the pipe's
// end: a process that inherited the write end from it (Wine starts its
// desktop process anew at times, from whichever program draws) may keep it
// open. The program prints little, so its pipes never fill while it runs.
std::string ReadWhatIsLeft(HANDLE pipe) {
  std::string bytes;
  char buffer[4096];
  DWORD available = 0;
  DWORD got = 0;
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
         ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &got,
                  nullptr) &&
         got > 0) {
    bytes.append(buffer, got);
  }
  return bytes;
}

// A console of the test's own that the program inherits, so that an event
// generated on it reaches both; the test itself ignores the events.
class SharedConsole : public ::testing::Environment {
 public:
  void SetUp() override {
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    ASSERT_TRUE(SetConsoleCtrlHandler(IgnoreInterrupts, TRUE)) << GetLastError();
  }
};

const auto* const sharedConsole = ::testing::AddGlobalTestEnvironment(new SharedConsole);

// Why a test of event is skipped where the console cannot send it: Wine 8's
// console sends Ctrl+C only. One text for every test that meets it.
std::string CannotSend(DWORD event, DWORD error) {
  return std::string("this console cannot send ") +
         (event == CTRL_C_EVENT ? "Ctrl+C" : "Ctrl+Break") + " (error " + std::to_string(error) +
         ")";
}

void InterruptMidRun(DWORD event) {
  const std::wstring pipe = L"\\\\.\\pipe\\s2p-interrupt-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(event);
  // A pipe that holds one byte: the program's first write waits for a reader.
  // Overlapped on this side only, so that waiting for the program to open it
  // has a limit.
  const FileHandle target(CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1, 1, 0, nullptr));
  ASSERT_TRUE(target) << GetLastError();
  const KernelHandle connectEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(connectEvent) << GetLastError();
  OVERLAPPED connecting{};
  connecting.hEvent = connectEvent.Get();
  if (!ConnectNamedPipe(target.Get(), &connecting)) {
    const DWORD connectError = GetLastError();
    ASSERT_TRUE(connectError == ERROR_IO_PENDING || connectError == ERROR_PIPE_CONNECTED)
        << connectError;
    if (connectError == ERROR_PIPE_CONNECTED) SetEvent(connectEvent.Get());
  }

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE pipeEnds[4] = {};
  ASSERT_TRUE(CreatePipe(&pipeEnds[0], &pipeEnds[1], &inheritable, 0));
  const KernelHandle outRead(pipeEnds[0]);
  KernelHandle outWrite(pipeEnds[1]);
  ASSERT_TRUE(CreatePipe(&pipeEnds[2], &pipeEnds[3], &inheritable, 0));
  const KernelHandle errRead(pipeEnds[2]);
  KernelHandle errWrite(pipeEnds[3]);
  SetHandleInformation(outRead.Get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead.Get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = outWrite.Get();
  startup.hStdError = errWrite.Get();
  const std::u16string exe = testsupport::Screen2pngPath();
  std::wstring line = L"screen2png " + pipe;
  PROCESS_INFORMATION process{};
  // The same console and process group as the test, where Ctrl+C is enabled.
  ASSERT_TRUE(CreateProcessW(reinterpret_cast<const wchar_t*>(exe.c_str()), line.data(), nullptr,
                             nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
      << GetLastError();
  const KernelHandle child(process.hProcess);
  CloseHandle(process.hThread);
  outWrite.Reset();
  errWrite.Reset();

  // The program opens its target after it has measured the screen; on a busy
  // machine that can take a while, but not for ever: if it ends or a minute
  // passes first, the test reports it instead of waiting on.
  const HANDLE connectOrEnd[2] = {connectEvent.Get(), child.Get()};
  const bool connected = WaitForMultipleObjects(2, connectOrEnd, FALSE, 60'000) == WAIT_OBJECT_0;
  if (!connected) CancelIo(target.Get());
  const bool blocked = connected && WaitForSingleObject(child.Get(), 2000) == WAIT_TIMEOUT;
  const bool sent = blocked && GenerateConsoleCtrlEvent(event, 0);
  const DWORD sendError = GetLastError();
  const bool ended = sent && WaitForSingleObject(child.Get(), 10'000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(child.Get(), 99);
  WaitForSingleObject(child.Get(), INFINITE);
  const std::string out = ReadWhatIsLeft(outRead.Get());
  const std::string err = ReadWhatIsLeft(errRead.Get());
  DWORD status = 0;
  GetExitCodeProcess(child.Get(), &status);

  ASSERT_TRUE(connected) << "the program never opened its target: status " << status << ", " << err;
  ASSERT_TRUE(blocked) << "the run ended before the interrupt: status " << status << ", " << err;
  if (!sent) GTEST_SKIP() << CannotSend(event, sendError);
  EXPECT_TRUE(ended) << "the interrupt did not end the run";
  EXPECT_EQ(status, 2u);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}

TEST(Interrupt, CtrlCEndsTheRunWithStatus2AndNoOutput) { InterruptMidRun(CTRL_C_EVENT); }

TEST(Interrupt, CtrlBreakEndsTheRunWithStatus2AndNoOutput) { InterruptMidRun(CTRL_BREAK_EVENT); }

// Whether the system can send this event on a console: Wine 8's console
// server sends Ctrl+C only and refuses Ctrl+Break, so there the handler's
// answer to Ctrl+Break is tested in the native build alone.
bool CanSend(DWORD event) { return GenerateConsoleCtrlEvent(event, 0) != 0; }

// Under Wine, an event that comes while Wine loads the program can break Wine
// itself, before any code of the program has run: its signal handler starts
// the control thread from within the allocator of the C library beneath it,
// and the process aborts in that allocator or waits for ever on its lock
// (about one run in a hundred of those that get the event while loading, with
// or without a handler of the program's). A run that hangs or ends with a
// status the program never gives is therefore tried again at the same delay;
// a delay at which every try breaks down fails the test.
constexpr int kTriesOfABrokenRun = 3;

bool BrokeDown(const testsupport::ProcessResult& run) {
  return run.timedOut || (run.exitCode != 0 && run.exitCode != 2);
}

// Real runs that get the event after a delay from their start: most delays in
// the first 100 ms, which under Wine hold the loading of the program and its
// start-up, the rest in the capture and the writing of the file. Each run ends
// with status 2 and whatever it had written by then, or, when the event came
// after its work, with status 0 and the whole screenshot; none prints
// anything, and none ends 0 without the file, as the system's own answer to an
// event that no handler of the program's takes would.
void InterruptAtDelays(DWORD event) {
  if (!CanSend(event)) GTEST_SKIP() << CannotSend(event, GetLastError());
  std::vector<int> delays;
  for (int ms = 0; ms < 100; ms += 2) delays.push_back(ms);
  for (int ms : {130, 170, 220, 300, 450, 700}) delays.push_back(ms);
  int interrupted = 0;
  for (const int delay : delays) {
    SCOPED_TRACE("the event " + std::to_string(delay) + " ms after the start");
    for (int tries = 1;; ++tries) {
      const testsupport::ScratchFolder folder;
      const auto result = testsupport::RunProcessOnThisConsole(
          testsupport::Screen2pngPath(), u"screen2png shot.png", 20s, folder.Text(), [&] {
            Sleep(static_cast<DWORD>(delay));
            EXPECT_TRUE(GenerateConsoleCtrlEvent(event, 0)) << GetLastError();
          });
      ASSERT_TRUE(result.has_value()) << result.error();
      const testsupport::ProcessResult& run = *result;
      if (BrokeDown(run) && tries < kTriesOfABrokenRun) continue;
      EXPECT_FALSE(run.timedOut);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "");
      const std::filesystem::path target = folder.Path() / "shot.png";
      if (run.exitCode == 0) {
        EXPECT_TRUE(std::filesystem::exists(target)) << "status 0 without the screenshot";
        if (std::filesystem::exists(target)) testsupport::ExpectScreenshot(target);
      } else {
        EXPECT_EQ(run.exitCode, 2u);
        ++interrupted;
        if (std::filesystem::exists(target)) {
          const base::Error start = testsupport::CheckPngStart(testsupport::ReadFileBytes(target));
          EXPECT_FALSE(start.Failed()) << start;
        }
      }
      break;
    }
  }
  EXPECT_GT(interrupted, 0) << "no event reached a run";
}

TEST(Interrupt, CtrlCAtAnyMomentEndsTheRunWithStatus2OrAfterItsWork) {
  InterruptAtDelays(CTRL_C_EVENT);
}

TEST(Interrupt, CtrlBreakAtAnyMomentEndsTheRunWithStatus2OrAfterItsWork) {
  InterruptAtDelays(CTRL_BREAK_EVENT);
}

}  // namespace
