#include "tests/support/process_windows.h"

#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/utf.h"
#include "tests/support/handle_windows.h"
#include "tests/support/text_windows.h"

namespace testsupport {
namespace {

// A killed child normally ends at once; a hung Wine start must not hang the test too.
constexpr DWORD kTerminateWaitMs = 10000;
constexpr int kLaunchAttempts = 3;
constexpr DWORD kRelaunchDelayMs = 200;

base::Error CallFailed(const char* call) {
  const DWORD code = GetLastError();
  return std::string(call) + " failed, error " + std::to_string(code);
}

// A pipe whose write end the child inherits and whose read end stays ours.
struct Pipe {
  KernelHandle read;
  KernelHandle write;
};

base::Error OpenPipe(Pipe& pipe) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inheritable, 0)) return CallFailed("CreatePipe");
  pipe.read = KernelHandle(read);
  pipe.write = KernelHandle(write);
  if (!SetHandleInformation(pipe.read.Get(), HANDLE_FLAG_INHERIT, 0)) {
    return CallFailed("SetHandleInformation");
  }
  return {};
}

base::Error OpenNul(FileHandle& nul, DWORD access) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  nul = FileHandle(CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!nul) return CallFailed("CreateFileW(NUL)");
  return {};
}

// CreateProcessW may write into the command-line buffer, and an empty text
// still needs a buffer of its own: a null pointer would make the system build
// a command line from the application name.
base::Result<PROCESS_INFORMATION> Launch(const std::u16string& applicationPath,
                                         const std::u16string& commandLine, HANDLE input,
                                         HANDLE output, HANDLE error,
                                         const std::u16string& workingDirectory, DWORD flags) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  for (int attempt = 1;; ++attempt) {
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    if (CreateProcessW(Wide(applicationPath), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                       workingDirectory.empty() ? nullptr : Wide(workingDirectory), &startup,
                       &process)) {
      CloseHandle(process.hThread);
      return process;
    }
    // On a loaded machine Wine now and then loses a child while it sets the
    // process up, before any of the child's own code runs, and reports that
    // as an internal error. Such a child did nothing, so it is started again;
    // any other failure, or a third loss, is the test's answer.
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == kLaunchAttempts) {
      return std::unexpected(CallFailed("CreateProcessW"));
    }
    Sleep(kRelaunchDelayMs);
  }
}

base::Result<ProcessResult> Run(const std::u16string& applicationPath,
                                const std::u16string& commandLine,
                                std::chrono::milliseconds timeout,
                                const std::u16string& workingDirectory, DWORD flags,
                                const std::function<void()>& meanwhile) {
  FileHandle input;
  Pipe output;
  Pipe error;
  if (base::Error failure = OpenNul(input, GENERIC_READ); failure.Failed()) {
    return std::unexpected(failure);
  }
  if (base::Error failure = OpenPipe(output); failure.Failed()) return std::unexpected(failure);
  if (base::Error failure = OpenPipe(error); failure.Failed()) return std::unexpected(failure);
  auto launched = Launch(applicationPath, commandLine, input.Get(), output.write.Get(),
                         error.write.Get(), workingDirectory, flags);
  if (!launched) return std::unexpected(launched.error());
  const KernelHandle process(launched->hProcess);
  // Only the child may hold the write ends now, so the reads end with it.
  input.Reset();
  output.write.Reset();
  error.write.Reset();

  ProcessResult result;
  // One reader a pipe: a child that fills one pipe while the parent waits on
  // the other would otherwise block for ever.
  std::thread errorReader([&] { result.err = ReadPipeToEnd(error.read.Get()); });
  std::thread outputReader([&] { result.out = ReadPipeToEnd(output.read.Get()); });
  if (meanwhile) meanwhile();
  if (WaitForSingleObject(process.Get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    result.timedOut = true;
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), kTerminateWaitMs);
  }
  outputReader.join();
  errorReader.join();
  DWORD code = 0;
  GetExitCodeProcess(process.Get(), &code);
  result.exitCode = code;
  return result;
}

}  // namespace

base::Result<ProcessResult> RunProcess(const std::u16string& applicationPath,
                                       const std::u16string& commandLine,
                                       std::chrono::milliseconds timeout,
                                       const std::u16string& workingDirectory) {
  return Run(applicationPath, commandLine, timeout, workingDirectory, CREATE_NO_WINDOW, {});
}

base::Result<ProcessResult> RunProcessOnThisConsole(const std::u16string& applicationPath,
                                                    const std::u16string& commandLine,
                                                    std::chrono::milliseconds timeout,
                                                    const std::u16string& workingDirectory,
                                                    const std::function<void()>& meanwhile) {
  return Run(applicationPath, commandLine, timeout, workingDirectory, 0, meanwhile);
}

base::Result<ChildProcess> ChildProcess::Start(const std::u16string& applicationPath,
                                               const std::u16string& commandLine) {
  FileHandle input;
  FileHandle output;
  if (base::Error failure = OpenNul(input, GENERIC_READ); failure.Failed()) {
    return std::unexpected(failure);
  }
  if (base::Error failure = OpenNul(output, GENERIC_WRITE); failure.Failed()) {
    return std::unexpected(failure);
  }
  auto launched = Launch(applicationPath, commandLine, input.Get(), output.Get(), output.Get(), u"",
                         CREATE_NO_WINDOW);
  if (!launched) return std::unexpected(launched.error());
  return ChildProcess(launched->hProcess);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  std::swap(process_, other.process_);
  return *this;
}

ChildProcess::~ChildProcess() {
  if (process_ == nullptr) return;
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, kTerminateWaitMs);
  }
  CloseHandle(process_);
}

bool ChildProcess::Wait(std::chrono::milliseconds timeout) {
  return WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

std::uint32_t ChildProcess::ExitCode() const {
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

ScratchFolder::ScratchFolder() {
  static int made = 0;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  do {
    path_ =
        base / ("s2p-e2e-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made));
  } while (!std::filesystem::create_directory(path_));
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::u16string ScratchFolder::Text(const std::u16string& name) const {
  const std::filesystem::path full = name.empty() ? path_ : path_ / Wide(name);
  const std::wstring text = full.wstring();
  return std::u16string(text.begin(), text.end());
}

std::u16string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return base::Utf8ToUtf16(path);
  // Wine exports its own mapping of Unix paths; the Z: drive it maps to the
  // root by default is the fallback.
  using DosName = wchar_t* (*)(const char*);
  auto toDos = reinterpret_cast<DosName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (toDos != nullptr) {
    if (wchar_t* dos = toDos(path.c_str()); dos != nullptr) {
      std::u16string result(reinterpret_cast<const char16_t*>(dos));
      HeapFree(GetProcessHeap(), 0, dos);
      return result;
    }
  }
  std::u16string result = u"Z:" + base::Utf8ToUtf16(path);
  for (char16_t& c : result) {
    if (c == u'/') c = u'\\';
  }
  return result;
}

bool RunsUnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::u16string Screen2pngPath() { return WindowsPath(S2P_SCREEN2PNG_EXE); }
std::u16string PatternWindowPath() { return WindowsPath(S2P_PATTERN_WINDOW_EXE); }
std::u16string CommandLineEchoPath() { return WindowsPath(S2P_COMMANDLINE_ECHO_EXE); }
std::u16string EscapingExceptionPath() { return WindowsPath(S2P_ESCAPING_EXCEPTION_EXE); }

}  // namespace testsupport
