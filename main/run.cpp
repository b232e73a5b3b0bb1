#include "main/run.h"

#include <span>

#include "base/panic.h"
#include "cli/flags.h"
#include "main/entry.h"
#include "main/status.h"
#include "version/version.h"

namespace app {
namespace {

int CaptureRun(const std::string& target, Console& console, const CaptureFunction& capture) {
  try {
    base::Operation operation("main.CaptureRun");
    const base::Error error = capture(target);
    if (!error.Failed()) return kExitSuccess;
    // The report names the operations that were running where the error
    // was made, not these.
    console.Err(base::PanicReport(base::Panic(error.Message(), error.Operations())));
    return kExitFailure;
  } catch (...) {
    // A panic inside the capture, after its owners have released; or out of
    // memory for a huge display, say: still the abnormal end, not a crash
    // with a status of the runtime's choosing.
    return ReportAbnormalEnd(console);
  }
}

}  // namespace

int Run(const std::vector<std::string>& arguments, Console& console,
        const CaptureFunction& capture) {
  base::Operation operation("main.Run");
  const std::string programName = arguments.empty() ? std::string() : arguments[0];
  bool versionFlag = false;
  cli::FlagSet flags(programName);
  flags.Bool("version", &versionFlag, "Print version");

  const std::span<const std::string> afterName =
      arguments.empty() ? std::span<const std::string>() : std::span(arguments).subspan(1);
  if (const std::string answer = flags.Parse(afterName); !answer.empty()) {
    console.Err(answer);
    return kExitFailure;
  }
  if (versionFlag) {
    console.Out(std::string(version::Version) + "\n");
    return kExitSuccess;
  }
  if (arguments.size() < 2) {
    console.Out("Usage: " + programName + " <target filepath>\n");
    return kExitSuccess;
  }
  // The target is argument 1 whatever the option parser made of it.
  return CaptureRun(arguments[1], console, capture);
}

}  // namespace app
