/*
 * Reads a whole file in binary mode, so that no line-end translation changes the bytes.
 */
#include "tests/support/read_file.h"

#include <fstream>
#include <iterator>

namespace testsupport {

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace testsupport
