#pragma once

#include <windows.h>

#include "base/owner.h"

// Owners of the kernel handles the Windows tests open.
namespace testsupport {

inline void CloseKernelHandle(HANDLE handle) { CloseHandle(handle); }
inline HANDLE NoFileHandle() { return INVALID_HANDLE_VALUE; }

// Processes, threads, events and pipes from CreatePipe: null when empty.
using KernelHandle = base::Owner<HANDLE, &CloseKernelHandle>;
// Files and named pipes, from CreateFileW and CreateNamedPipeW:
// INVALID_HANDLE_VALUE when empty.
using FileHandle = base::Owner<HANDLE, &CloseKernelHandle, &NoFileHandle>;

}  // namespace testsupport
