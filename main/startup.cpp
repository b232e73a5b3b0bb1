#include "main/startup.h"

#include "base/utf.h"
#include "cli/commandline.h"
#include "file/targetfile.h"
#include "winapi/winapi.h"

namespace app {
namespace {

constexpr std::uint32_t kCtrlCEvent = 0;
constexpr std::uint32_t kCtrlBreakEvent = 1;

}  // namespace

int OnConsoleControl(std::uint32_t event) {
  if (event == kCtrlCEvent || event == kCtrlBreakEvent) winapi::ExitProcess(2);
  return 0;
}

CommandLine StartUp() {
  // A target on a drive without a medium must give an error code, not a dialog.
  winapi::SetErrorMode(winapi::GetErrorMode() | winapi::kSemFailCriticalErrors |
                       winapi::kSemNoGpFaultErrorBox | winapi::kSemNoOpenFileErrorBox);
  winapi::SetConsoleCtrlHandler(OnConsoleControl, 1);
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
