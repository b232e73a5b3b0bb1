#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

// Every byte of the file; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

}  // namespace testsupport
