#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/process_windows.h"

namespace testsupport {

// Shows the pattern window for the whole test program, so that every capture
// taken there has known pixels in a known place. Register it with
// ::testing::AddGlobalTestEnvironment(new PatternOnScreen).
class PatternOnScreen : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

 private:
  void* ready_ = nullptr;
  void* quit_ = nullptr;
  std::optional<ChildProcess> child_;
};

}  // namespace testsupport
