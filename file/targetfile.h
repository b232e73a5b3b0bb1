#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/error.h"
#include "base/owner.h"
#include "base/sink.h"

namespace winapi {
enum class File : std::uintptr_t;  // winapi/winapi.h, which includers need not see
}  // namespace winapi

namespace file {

// The file a screenshot is written to. Created, or truncated when present,
// for reading and writing; others may read it meanwhile but not write,
// delete or rename it, and a file that another holds open for writing is not
// opened at all (the system's sharing violation); the handle is not
// inherited. Closed when the owner goes out of scope, without a flush; never
// deleted.
class TargetFile final : public base::Sink {
 public:
  // Errors read "open PATH: TEXT" with the path exactly as given: TEXT is the
  // system's text for the failure, or "is a directory" when the target is an
  // existing folder. An empty path fails with code 2 before any system call,
  // a path holding a NUL with InvalidNameError's text.
  [[nodiscard]] static base::Result<TargetFile> Create(const std::string& path);

  // Writes all bytes, continuing short writes. Errors read "write PATH: TEXT".
  base::Error Write(std::span<const std::uint8_t> bytes) override;

 private:
  static void Close(winapi::File file);
  static winapi::File NoFile();

  TargetFile(std::string path, winapi::File file) : path_(std::move(path)), file_(file) {}

  std::string path_;
  base::Owner<winapi::File, &TargetFile::Close, &TargetFile::NoFile> file_;
};

// The open error of a target that cannot be handed to the system as it was
// named, made without any system call but the text's: "open PATH: " and the
// system's text for an invalid name (ERROR_INVALID_NAME).
[[nodiscard]] base::Error InvalidNameError(const std::string& path);

}  // namespace file
