// Hundreds of screen captures in one process under the real system: the
// process's memory stays where it was after the first few, so no capture
// leaves a bitmap, a device context, a file or a buffer behind.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/utf.h"
#include "main/capture_screen.h"
#include "tests/support/process_windows.h"

namespace {

constexpr int kCaptures = 300;
constexpr int kWarmUp = 10;
// Far below what one leaked screen bitmap a capture would add (3 MiB at
// 1024 x 768), and below even a kilobyte a capture over the whole run.
constexpr std::int64_t kBoundBytes = 256 * 1024;

struct Memory {
  std::int64_t privateBytes = 0;  // 0 where the system does not count it (Wine)
  std::int64_t workingSet = 0;
  std::int64_t pagefile = 0;
  std::int64_t residentKiB = -1;  // the Linux process's, where Wine shows it
};

// The resident size of the process as Linux sees it, read through Wine's
// drive for the root of the Unix file system; -1 elsewhere.
std::int64_t ResidentKiB() {
  std::ifstream status("Z:\\proc\\self\\status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::atoll(line.c_str() + 6);
  }
  return -1;
}

Memory Measure() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  EXPECT_TRUE(GetProcessMemoryInfo(
      GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
      << GetLastError();
  return {static_cast<std::int64_t>(counters.PrivateUsage),
          static_cast<std::int64_t>(counters.WorkingSetSize),
          static_cast<std::int64_t>(counters.PagefileUsage), ResidentKiB()};
}

TEST(Soak, ThreeHundredCapturesKeepTheProcessMemoryFlat) {
  testsupport::ScratchFolder folder;
  const std::string target = base::Utf16ToUtf8(folder.Text(u"soak.png"));
  auto captureOnce = [&](int i) {
    const base::Error error = app::CaptureScreen(target);
    ASSERT_EQ(error, "") << "capture " << i;
  };
  for (int i = 0; i < kWarmUp; ++i) ASSERT_NO_FATAL_FAILURE(captureOnce(i));
  const Memory start = Measure();
  for (int i = kWarmUp; i < kCaptures; ++i) ASSERT_NO_FATAL_FAILURE(captureOnce(i));
  const Memory end = Measure();

  std::printf("%d captures of %dx%d; after %d and after all:\n", kCaptures,
              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), kWarmUp);
  std::printf("  PrivateUsage   %lld -> %lld bytes\n", static_cast<long long>(start.privateBytes),
              static_cast<long long>(end.privateBytes));
  std::printf("  WorkingSetSize %lld -> %lld bytes\n", static_cast<long long>(start.workingSet),
              static_cast<long long>(end.workingSet));
  std::printf("  PagefileUsage  %lld -> %lld bytes\n", static_cast<long long>(start.pagefile),
              static_cast<long long>(end.pagefile));
  std::printf("  Linux VmRSS    %lld -> %lld KiB\n", static_cast<long long>(start.residentKiB),
              static_cast<long long>(end.residentKiB));
  if (start.privateBytes > 0) {
    EXPECT_LE(end.privateBytes - start.privateBytes, kBoundBytes);
  } else {
    // Without a private count the working set stands in for it.
    EXPECT_LE(end.workingSet - start.workingSet, kBoundBytes);
  }
  if (start.residentKiB >= 0 && end.residentKiB >= 0) {
    EXPECT_LE((end.residentKiB - start.residentKiB) * 1024, kBoundBytes);
  }
}

}  // namespace
