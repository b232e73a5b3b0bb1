#include "main/entry.h"

#include <exception>
#include <string>

#include "base/panic.h"

namespace app {
namespace {

constexpr int kFailure = 2;

// The report may itself fail to be made or written, out of memory again:
// the status still tells the failure.
template <class MakeReport>
void TryReport(Console& console, MakeReport makeReport) noexcept {
  try {
    console.Err(makeReport());
  } catch (...) {
  }
}

}  // namespace

int GuardedEntry(Console& console, const std::function<int()>& program) {
  try {
    return program();
  } catch (const base::Panic& panic) {
    TryReport(console, [&] { return base::PanicReport(panic); });
  } catch (const std::exception& failure) {
    TryReport(console, [&] { return base::PanicReport(base::Panic(failure.what())); });
  } catch (...) {
    TryReport(console, [] { return base::PanicReport(base::Panic("unknown exception")); });
  }
  return kFailure;
}

}  // namespace app
