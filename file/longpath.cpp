#include "file/longpath.h"

#include <algorithm>
#include <array>
#include <vector>

namespace file {
namespace {

constexpr std::size_t kLongPathBytes = 248;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringCase(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() &&
         std::equal(text.begin(), text.end(), upper.begin(),
                    [](char a, char b) { return AsciiUpper(a) == b; });
}

// The elements between separators, without the empty ones of repeated or
// trailing separators and without "." elements.
std::vector<std::string_view> Elements(std::string_view path) {
  std::vector<std::string_view> elements;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      const std::string_view element = path.substr(start, i - start);
      if (!element.empty() && element != ".") elements.push_back(element);
      start = i + 1;
    }
  }
  return elements;
}

// A folder element loses one trailing dot, so "dir." names "dir"; an element
// of dots only ("...") is a name of its own and stays.
std::string_view CleanFolder(std::string_view element) {
  if (element.ends_with('.') && element.find_first_not_of('.') != std::string_view::npos) {
    element.remove_suffix(1);
  }
  return element;
}

// The last element loses every trailing dot and space: "a.png. " names "a.png".
std::string_view CleanLast(std::string_view element) {
  const std::size_t end = element.find_last_not_of(". ");
  return end == std::string_view::npos ? std::string_view() : element.substr(0, end + 1);
}

}  // namespace

bool IsDeviceName(std::string_view element) {
  // The system reads the name up to the first dot (an extension) or colon,
  // without the spaces before it.
  std::string_view name = element.substr(0, element.find_first_of(".:"));
  name = name.substr(0, name.find_last_not_of(' ') + 1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (EqualsIgnoringCase(name, device)) return true;
  }
  if (name.size() < 4) return false;
  const std::string_view digit = name.substr(3);
  // The system reads the superscripts of Latin-1 as digits too.
  constexpr std::array<std::string_view, 12> kDigits = {
      "1", "2", "3", "4", "5", "6", "7", "8", "9", "\u00B9", "\u00B2", "\u00B3"};
  return (EqualsIgnoringCase(name.substr(0, 3), "COM") ||
          EqualsIgnoringCase(name.substr(0, 3), "LPT")) &&
         std::find(kDigits.begin(), kDigits.end(), digit) != kDigits.end();
}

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
  if (!elements.empty() && IsDeviceName(elements.back())) return std::string(path);
  // After a trailing separator the last element names a folder, as in the
  // plain form.
  const bool endsInSeparator = IsSeparator(path.back());
  std::string extended = "\\\\?\\";
  extended += path.substr(0, 2);
  bool lastDropped = false;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const bool last = i + 1 == elements.size() && !endsInSeparator;
    const std::string_view element = last ? CleanLast(elements[i]) : CleanFolder(elements[i]);
    if (element.empty()) {  // a last element of dots and spaces only
      lastDropped = true;
      continue;
    }
    extended += '\\';
    extended += element;
  }
  // A bare drive keeps its root; so does the folder a trailing separator or a
  // dropped last element leaves at the end.
  if (extended.size() == 6 || endsInSeparator || lastDropped) extended += '\\';
  return extended;
}

}  // namespace file
