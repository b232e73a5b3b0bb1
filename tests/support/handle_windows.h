#pragma once

#include <windows.h>

#include <string>

#include "base/owner.h"

// Owners of the kernel handles the Windows tests open, and reading a pipe.
namespace testsupport {

inline void CloseKernelHandle(HANDLE handle) { CloseHandle(handle); }
inline HANDLE NoFileHandle() { return INVALID_HANDLE_VALUE; }

// Processes, threads, events and pipes from CreatePipe: null when empty.
using KernelHandle = base::Owner<HANDLE, &CloseKernelHandle>;
// Files and named pipes, from CreateFileW and CreateNamedPipeW:
// INVALID_HANDLE_VALUE when empty.
using FileHandle = base::Owner<HANDLE, &CloseKernelHandle, &NoFileHandle>;

// Every byte from the read end of a pipe, until the last writer closes it.
inline std::string ReadPipeToEnd(HANDLE pipe) {
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

}  // namespace testsupport
