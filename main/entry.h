#pragma once

#include <functional>

#include "main/console.h"

namespace app {

// Runs the whole program, start-up included, and returns its exit status.
// An exception that escapes it (out of memory while the command line is
// split or the options are parsed, say) becomes the abnormal end: its report
// goes to console's standard error and the status is 2, never the runtime's
// own abort.
int GuardedEntry(Console& console, const std::function<int()>& program);

// The abnormal end of the exception being handled, for a catch block only:
// writes its report (a base::Panic's, or one made from any other exception)
// to console's standard error and returns the status 2. A report that cannot
// be made or written, out of memory again, is left out: the status still
// tells the failure.
int ReportAbnormalEnd(Console& console) noexcept;

}  // namespace app
