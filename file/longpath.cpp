#include "file/longpath.h"

#include <vector>

namespace file {
namespace {

constexpr std::size_t kLongPathBytes = 248;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::vector<std::string_view> Elements(std::string_view path) {
  std::vector<std::string_view> elements;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) elements.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return elements;
}

}  // namespace

std::string ExtendedLengthPath(std::string_view path) {
  const bool absoluteDrivePath =
      path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2]);
  if (path.size() < kLongPathBytes || !absoluteDrivePath) {
    return std::string(path);
  }
  const std::vector<std::string_view> elements = Elements(path.substr(2));
  for (std::string_view element : elements) {
    if (element == "..") return std::string(path);
  }
  std::string extended = "\\\\?\\";
  extended += path.substr(0, 2);
  for (std::string_view element : elements) {
    if (element == ".") continue;
    extended += '\\';
    extended += element;
  }
  if (extended.size() == 6) extended += '\\';  // a bare drive keeps its root
  return extended;
}

}  // namespace file
