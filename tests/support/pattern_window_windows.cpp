#include "tests/support/pattern_window_windows.h"

#include <windows.h>

#include <chrono>
#include <string>

namespace testsupport {

using namespace std::chrono_literals;

void PatternOnScreen::SetUp() {
  // Brings Wine's desktop up in this process first: a child started while it
  // is still coming up can hang for good.
  GetSystemMetrics(SM_CXSCREEN);
  const std::wstring name = L"s2p-pattern-" + std::to_wstring(GetCurrentProcessId());
  ready_ = CreateEventW(nullptr, TRUE, FALSE, (name + L".ready").c_str());
  quit_ = CreateEventW(nullptr, TRUE, FALSE, (name + L".quit").c_str());
  auto child = ChildProcess::Start(PatternWindowPath(),
                                   u"pattern_window " + std::u16string(name.begin(), name.end()));
  ASSERT_TRUE(child.has_value()) << child.error();
  child_.emplace(std::move(*child));
  HANDLE waitFor[] = {ready_, static_cast<HANDLE>(child_->Handle())};
  ASSERT_EQ(WaitForMultipleObjects(2, waitFor, FALSE, 60'000), WAIT_OBJECT_0)
      << "the pattern window did not appear on the screen"
      << (child_->Wait(0ms) ? "; its exit status: " + std::to_string(child_->ExitCode()) : "");
}

void PatternOnScreen::TearDown() {
  SetEvent(quit_);
  if (child_) child_->Wait(10s);
  CloseHandle(ready_);
  CloseHandle(quit_);
}

}  // namespace testsupport
