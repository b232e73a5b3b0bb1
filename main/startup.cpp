#include "main/startup.h"

#include "base/utf.h"
#include "cli/commandline.h"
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

std::vector<std::string> StartUp() {
  // A target on a drive without a medium must give an error code, not a dialog.
  winapi::SetErrorMode(winapi::GetErrorMode() | winapi::kSemFailCriticalErrors |
                       winapi::kSemNoGpFaultErrorBox | winapi::kSemNoOpenFileErrorBox);
  winapi::SetConsoleCtrlHandler(OnConsoleControl, 1);
  return cli::SplitCommandLine(winapi::GetCommandLineW(),
                               base::Utf16ToUtf8(winapi::GetModuleFileNameW()));
}

}  // namespace app
