#include "main/startup.h"

#include "base/utf.h"
#include "cli/commandline.h"
#include "file/targetfile.h"
#include "main/status.h"
#include "winapi/winapi.h"

namespace app {
namespace {

constexpr std::uint32_t kCtrlCEvent = 0;
constexpr std::uint32_t kCtrlBreakEvent = 1;

}  // namespace

int OnConsoleControl(std::uint32_t event) {
  // The handler runs on a thread of its own while the main thread may be
  // anywhere, inside the allocator say: ExitProcess would run the libraries'
  // detach code, which takes the locks such a thread can hold, and hang.
  if (event == kCtrlCEvent || event == kCtrlBreakEvent) winapi::TerminateProcess(kExitFailure);
  return 0;
}

void InstallInterruptHandler() { winapi::SetConsoleCtrlHandler(OnConsoleControl, 1); }

CommandLine StartUp() {
  // A target on a drive without a medium must give an error code, not a dialog.
  winapi::SetErrorMode(winapi::GetErrorMode() | winapi::kSemFailCriticalErrors |
                       winapi::kSemNoGpFaultErrorBox | winapi::kSemNoOpenFileErrorBox);
  const std::u16string text = winapi::GetCommandLineW();
  CommandLine commandLine{
      .arguments = cli::SplitCommandLine(text, base::Utf16ToUtf8(winapi::GetModuleFileNameW())),
  };
  const std::vector<std::u16string> exact = cli::SplitCommandLineUtf16(text);
  commandLine.exactTarget = exact.size() < 2 || base::IsWellFormedUtf16(exact[1]);
  return commandLine;
}

CaptureFunction TargetCapture(const CommandLine& commandLine, CaptureFunction capture) {
  if (commandLine.exactTarget) return capture;
  // Refused rather than written to the other name: targets with the lone
  // surrogates U+D800 and U+D801 in one place would both land in one file.
  return [](const std::string& target) { return file::InvalidNameError(target); };
}

}  // namespace app
