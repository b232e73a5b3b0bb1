#include "cli/commandline.h"

#include <cstddef>

#include "base/utf.h"

namespace cli {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Reads one argument starting at text[pos], which is not blank, and leaves pos
// on the first character after it.
std::u16string ReadArgument(std::u16string_view text, std::size_t& pos) {
  std::u16string argument;
  bool quoted = false;
  while (pos < text.size() && (quoted || !IsBlank(text[pos]))) {
    if (text[pos] != u'\\' && text[pos] != u'"') {
      argument += text[pos++];
      continue;
    }
    std::size_t backslashes = 0;
    while (pos < text.size() && text[pos] == u'\\') {
      ++backslashes;
      ++pos;
    }
    if (pos == text.size() || text[pos] != u'"') {
      // Backslashes that no quote follows are plain characters.
      argument.append(backslashes, u'\\');
      continue;
    }
    argument.append(backslashes / 2, u'\\');
    if (backslashes % 2 == 1) {
      argument += u'"';
      ++pos;
    } else if (quoted && pos + 1 < text.size() && text[pos + 1] == u'"') {
      // A doubled quote inside quotes is a literal one and closes the section.
      argument += u'"';
      quoted = false;
      pos += 2;
    } else {
      quoted = !quoted;
      ++pos;
    }
  }
  return argument;
}

}  // namespace

std::vector<std::u16string> SplitCommandLineUtf16(std::u16string_view commandLine) {
  if (const std::size_t nul = commandLine.find(u'\0'); nul != std::u16string_view::npos) {
    commandLine = commandLine.substr(0, nul);
  }
  std::vector<std::u16string> arguments;
  std::size_t pos = 0;
  for (;;) {
    while (pos < commandLine.size() && IsBlank(commandLine[pos])) ++pos;
    if (pos == commandLine.size()) break;
    arguments.push_back(ReadArgument(commandLine, pos));
  }
  return arguments;
}

std::vector<std::string> SplitCommandLine(std::u16string_view commandLine,
                                          std::string_view executablePath) {
  std::vector<std::string> arguments;
  for (const std::u16string& argument : SplitCommandLineUtf16(commandLine)) {
    arguments.push_back(base::Utf16ToUtf8(argument));
  }
  // Without even a program name the executable's own path stands in for it,
  // so that argument 0 always exists.
  if (arguments.empty()) arguments.emplace_back(executablePath);
  return arguments;
}

}  // namespace cli
