#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"

namespace testsupport {

struct ProcessResult {
  std::string out;  // every byte the child wrote to standard output
  std::string err;  // every byte the child wrote to standard error
  std::uint32_t exitCode = 0;
  bool timedOut = false;  // the child was still running at the deadline and was killed
};

// Starts applicationPath with exactly commandLine as its command-line text:
// the text reaches the child as written, quotes, blanks and all (an empty text
// too, as far as the platform passes it on). Standard input is NUL; standard
// output and error go into pipes that are read to their end. The child runs
// without a console window, in workingDirectory when it is not empty. Waits
// for the child; one still running after timeout is killed. Fails only when
// the child cannot be started, with the failing call and its error code (a
// start that Wine loses before the child runs is tried again, three in all).
[[nodiscard]] base::Result<ProcessResult> RunProcess(const std::u16string& applicationPath,
                                                     const std::u16string& commandLine,
                                                     std::chrono::milliseconds timeout,
                                                     const std::u16string& workingDirectory = u"");

// RunProcess, with the child on this process's console and in its process
// group, so that a console event this process generates reaches the child
// too; meanwhile runs once the child has started, and the timeout counts
// from its end.
[[nodiscard]] base::Result<ProcessResult> RunProcessOnThisConsole(
    const std::u16string& applicationPath, const std::u16string& commandLine,
    std::chrono::milliseconds timeout, const std::u16string& workingDirectory,
    const std::function<void()>& meanwhile);

// A child that runs beside the test, such as a window the test captures.
// Killed, if still running, when the owner goes.
class ChildProcess {
 public:
  // Starts applicationPath with exactly commandLine, all standard streams on NUL.
  [[nodiscard]] static base::Result<ChildProcess> Start(const std::u16string& applicationPath,
                                                        const std::u16string& commandLine);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // True when the child ended within timeout.
  bool Wait(std::chrono::milliseconds timeout);
  // The exit code of a child that has ended.
  std::uint32_t ExitCode() const;
  // The process handle, for waiting on it together with other objects.
  void* Handle() const { return process_; }

 private:
  explicit ChildProcess(void* process) : process_(process) {}
  void* process_ = nullptr;
};

// A new empty folder under the temporary folder, for a child to run in and
// write to; removed with all it holds when the owner goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::filesystem::path& Path() const { return path_; }
  // The folder's path, or that of a name inside it, as command-line text.
  std::u16string Text(const std::u16string& name = u"") const;

 private:
  std::filesystem::path path_;
};

// The Windows path of a Unix path, as the running Wine maps it (a real
// Windows path comes back unchanged).
std::u16string WindowsPath(const std::string& path);

// Whether the test runs under Wine rather than on Windows itself: some of the
// system's answers (DPI awareness, GDI object counts) differ there.
bool RunsUnderWine();

// The Windows paths of the programs under test, which the build passes in.
std::u16string Screen2pngPath();
std::u16string PatternWindowPath();
std::u16string CommandLineEchoPath();
std::u16string EscapingExceptionPath();

}  // namespace testsupport
