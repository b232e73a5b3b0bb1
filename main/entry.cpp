/*
 * Turns whatever escapes the program into a report and a failure status: GuardedEntry catches it,
 * and ReportAbnormalEnd sorts it by type.
 */
#include "main/entry.h"

#include <exception>
#include <string>

#include "base/panic.h"
#include "main/status.h"

namespace app {

int ReportAbnormalEnd(Console& console) noexcept {
  try {
    try {
      // Rethrows the exception being handled to learn its type; with none in flight this would
      // call std::terminate.
      throw;
    } catch (const base::Panic& panic) {
      console.Err(base::PanicReport(panic));
    } catch (const std::exception& failure) {
      console.Err(base::PanicReport(base::Panic(failure.what())));
    } catch (...) {
      console.Err(base::PanicReport(base::Panic("unknown exception")));
    }
  } catch (...) {
  }
  return kExitFailure;
}

int GuardedEntry(Console& console, const std::function<int()>& program) {
  try {
    return program();
  } catch (...) {
    return ReportAbnormalEnd(console);
  }
}

}  // namespace app
