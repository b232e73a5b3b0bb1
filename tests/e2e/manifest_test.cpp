// The exe's application manifest: that the exe carries it, what it declares,
// and what the system makes of it in a program that carries it too.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/process_windows.h"

namespace {

// The manifest resource (type RT_MANIFEST, id 1) of the exe, as text.
std::string ExeManifest() {
  const std::u16string exe = testsupport::Screen2pngPath();
  HMODULE module = LoadLibraryExW(reinterpret_cast<const wchar_t*>(exe.c_str()), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::string manifest;
  if (HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    if (data != nullptr) manifest.assign(data, SizeofResource(module, resource));
  }
  FreeLibrary(module);
  return manifest;
}

TEST(ManifestTest, TheExeDeclaresDpiAwarenessAndLongPaths) {
  const std::string manifest = ExeManifest();
  ASSERT_FALSE(manifest.empty()) << "the exe carries no manifest";
  const std::string declarations[] = {
      "<dpiAware "
      "xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
      ">PerMonitorV2, PerMonitor</dpiAwareness>",
      "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
      "</longPathAware>",
  };
  for (const std::string& declaration : declarations) {
    SCOPED_TRACE(declaration);
    EXPECT_NE(manifest.find(declaration), std::string::npos);
  }
}

TEST(ManifestTest, TheManifestMakesTheProcessPerMonitorDpiAware) {
  // This test program carries the exe's manifest.
  EXPECT_TRUE(IsProcessDPIAware());
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
  if (testsupport::RunsUnderWine()) {
    GTEST_SKIP() << "Wine makes every process per-monitor DPI aware, manifest or not";
  }
}

}  // namespace
