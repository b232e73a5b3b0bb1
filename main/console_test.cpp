#include "main/console.h"

#include <gtest/gtest.h>

#include "winapi/testing/winapi_fake.h"

namespace app {
namespace {

using winapi::fake::Fake;

TEST(StandardConsoleTest, PipesGetUtf8BytesAndConsolesUtf16) {
  winapi::fake::Reset();
  Fake().stderrIsConsole = true;
  StandardConsole console;
  console.Out("Usage: C:\\Größe\\日本.exe <target filepath>\n");
  console.Err("panic: é\n");
  EXPECT_EQ(Fake().stdoutBytes, "Usage: C:\\Größe\\日本.exe <target filepath>\n");
  EXPECT_EQ(Fake().consoleErr, u"panic: é\n");  // no carriage return added
  // Neither stream's text may also turn up in its other form.
  EXPECT_EQ(Fake().stderrBytes, "");
  EXPECT_EQ(Fake().consoleOut, u"");
}

}  // namespace
}  // namespace app
