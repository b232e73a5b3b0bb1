// Arbitrary paths through ExtendedLengthPath, each also behind a long absolute
// prefix so that every input reaches the extended form's branch. The result is
// the path unchanged, or the extended form, whose elements are the path's own
// without "." ones and without repeated separators, cleaned up as the system
// cleans up the plain form (a folder's one trailing dot, the last element's
// trailing dots and spaces); exactly the paths the rule names get that form.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "file/longpath.h"
#include "fuzz/check.h"

namespace {

using fuzz::Check;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The non-empty runs between separators.
std::vector<std::string_view> Elements(std::string_view path) {
  std::vector<std::string_view> elements;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    if (i > start) elements.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  return elements;
}

bool WantsExtendedForm(std::string_view path) {
  const bool drive = path.size() >= 3 &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && IsSeparator(path[2]);
  if (path.size() < 248 || !drive) return false;
  std::vector<std::string_view> elements;
  for (std::string_view element : Elements(path.substr(2))) {
    if (element == "..") return false;
    if (element != ".") elements.push_back(element);
  }
  // A device is opened by its name, which the extended form would not do.
  return elements.empty() || !file::IsDeviceName(elements.back());
}

// What the system makes of an element in the plain form: a folder loses one
// trailing dot unless it is all dots; the last element loses all its trailing
// dots and spaces.
std::string_view AsTheSystemReadsIt(std::string_view element, bool last) {
  if (last) {
    while (!element.empty() && (element.back() == '.' || element.back() == ' ')) {
      element.remove_suffix(1);
    }
  } else if (element.back() == '.' && element.find_first_not_of('.') != element.npos) {
    element.remove_suffix(1);
  }
  return element;
}

void CheckPath(std::string_view path) {
  const std::string result = file::ExtendedLengthPath(path);
  if (!WantsExtendedForm(path)) {
    Check(result == path, "other paths stay unchanged");
    return;
  }
  const std::string_view prefix = "\\\\?\\";
  Check(result.starts_with(prefix), "extended prefix");
  const std::string_view rest = std::string_view(result).substr(prefix.size());
  Check(rest.size() >= 3 && rest.substr(0, 2) == path.substr(0, 2) && rest[2] == '\\',
        "the drive, then a backslash");
  Check(rest.find('/') == rest.npos, "only backslashes");
  Check(rest.find("\\\\") == rest.npos, "no repeated separator");

  std::vector<std::string_view> elements;
  for (std::string_view element : Elements(path.substr(2))) {
    if (element != ".") elements.push_back(element);
  }
  // After a trailing separator every element names a folder.
  const bool endsInSeparator = IsSeparator(path.back());
  std::vector<std::string_view> kept;
  bool lastDropped = false;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const std::string_view element =
        AsTheSystemReadsIt(elements[i], i + 1 == elements.size() && !endsInSeparator);
    if (element.empty()) {
      lastDropped = true;
    } else {
      kept.push_back(element);
    }
  }
  Check((rest.back() == '\\') == (rest.size() == 3 || endsInSeparator || lastDropped),
        "a trailing separator only for the root, after one, or where the last element went");
  const std::vector<std::string_view> got = Elements(rest.substr(2));
  for (std::string_view element : got) {
    Check(element != "." && element != "..", "no dot elements");
  }
  Check(got == kept, "the path's elements, in order, without the dot ones, cleaned up");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  CheckPath(path);
  CheckPath("C:\\" + std::string(250, 'x') + "\\" + std::string(path));
  CheckPath("z:/" + std::string(path) + "/" + std::string(250, 'y'));
  return 0;
}
