#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/error.h"
#include "base/owner.h"
#include "base/sink.h"
#include "winapi/winapi.h"

namespace file {

// The file a screenshot is written to. Created, or truncated when present,
// for reading and writing; others may read and write it meanwhile but not
// delete or rename it; the handle is not inherited. Closed when the owner goes
// out of scope, without a flush; never deleted.
class TargetFile final : public base::Sink {
 public:
  // Errors read "open PATH: TEXT" with the path exactly as given: TEXT is the
  // system's text for the failure, or "is a directory" when the target is an
  // existing folder. An empty path fails with code 2 before any system call.
  [[nodiscard]] static base::Result<TargetFile> Create(const std::string& path);

  // Writes all bytes, continuing short writes. Errors read "write PATH: TEXT".
  base::Error Write(std::span<const std::uint8_t> bytes) override;

 private:
  static void Close(winapi::File file) { winapi::CloseHandle(file); }

  TargetFile(std::string path, winapi::File file) : path_(std::move(path)), file_(file) {}

  std::string path_;
  base::Owner<winapi::File, &TargetFile::Close, &winapi::NoFile> file_;
};

}  // namespace file
