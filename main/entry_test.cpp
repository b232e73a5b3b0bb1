/*
 * Sends small programs that throw or return through GuardedEntry and compares the status and the
 * console's text. A recording console shows what was reported; a throwing one shows that the
 * status survives a lost report.
 */
#include "main/entry.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "base/panic.h"
#include "main/testing/test_console.h"

namespace app {
namespace {

// Standard error itself fails, as it may when memory is short.
class ThrowingConsole final : public Console {
 public:
  void Out(std::string_view) override { throw std::bad_alloc(); }
  void Err(std::string_view) override { throw std::bad_alloc(); }
};

TEST(GuardedEntryTest, EveryEscapingExceptionEndsAbnormallyWithStatusTwo) {
  struct Row {
    const char* name;
    std::function<int()> program;
    // The message line and the blank line after it; of the operations that follow, only the
    // heading is looked for.
    std::string reportHead;
  } rows[] = {
      {"out of memory", []() -> int { throw std::bad_alloc(); }, "panic: std::bad_alloc\n\n"},
      {"a standard exception", []() -> int { throw std::length_error("vector::reserve"); },
       "panic: vector::reserve\n\n"},
      {"an abnormal end", []() -> int { base::RaisePanic("BitBlt failed"); },
       "panic: BitBlt failed\n\n"},
      {"anything else", []() -> int { throw 42; }, "panic: unknown exception\n\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::RecordingConsole console;
    EXPECT_EQ(GuardedEntry(console, row.program), 2);
    EXPECT_EQ(console.out, "");
    EXPECT_EQ(console.err.substr(0, row.reportHead.size()), row.reportHead);
    EXPECT_NE(console.err.find("operations running, innermost first:\n"), std::string::npos);
  }
}

TEST(GuardedEntryTest, AReportThatCannotBeWrittenStillEndsWithStatusTwo) {
  ThrowingConsole console;
  // Err throws a second bad_alloc while the first is being handled; it must not leave
  // ReportAbnormalEnd, which is noexcept.
  EXPECT_EQ(GuardedEntry(console, []() -> int { throw std::bad_alloc(); }), 2);
}

TEST(GuardedEntryTest, AProgramThatReturnsGivesItsStatusAndNothingMore) {
  // A returned 2 equals the abnormal end's status, so only the empty error output tells the two
  // apart.
  for (int status : {0, 2}) {
    test::RecordingConsole console;
    EXPECT_EQ(GuardedEntry(console, [&] { return status; }), status);
    EXPECT_EQ(console.err, "");
  }
}

}  // namespace
}  // namespace app
