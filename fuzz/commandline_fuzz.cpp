// Arbitrary UTF-16 text through the splitter and the option parser, and a
// round trip: arguments quoted by the rules the splitter follows must split
// back into the same arguments.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf.h"
#include "cli/commandline.h"
#include "cli/flags.h"
#include "fuzz/check.h"

namespace {

constexpr std::string_view kExecutable = "C:\\fuzz\\screen2png.exe";

using fuzz::Check;

bool IsValidUtf8(const std::string& text) {
  return base::Utf16ToUtf8(base::Utf8ToUtf16(text)) == text;
}

// Writes one argument so that the splitter reads it back unchanged: inside
// quotes, a backslash run is doubled before a quote (which itself gets one
// more backslash) and before the closing quote; elsewhere it stays as is.
std::u16string QuoteArgument(std::u16string_view argument, bool always) {
  const bool plain = !argument.empty() && argument.find_first_of(u" \t\"") == argument.npos;
  if (plain && !always) return std::u16string(argument);
  std::u16string quoted = u"\"";
  std::size_t backslashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      quoted.append(2 * backslashes + 1, u'\\');
    } else {
      quoted.append(backslashes, u'\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, u'\\');
  quoted += u'"';
  return quoted;
}

void SplitAndParse(std::u16string_view text) {
  const std::vector<std::string> arguments = cli::SplitCommandLine(text, kExecutable);
  Check(!arguments.empty(), "argument 0 exists");
  for (const std::string& argument : arguments) Check(IsValidUtf8(argument), "UTF-8 output");

  bool version = false;
  cli::FlagSet flags(arguments[0]);
  flags.Bool("version", &version, "Print version");
  const std::string help = flags.HelpListing();
  const std::string standardError = flags.Parse(std::span<const std::string>(arguments).subspan(1));
  Check(standardError.empty() || standardError.ends_with(help), "errors end in the listing");
}

// The input's code units, split at NUL (which no argument can hold), are the
// arguments; the first byte chooses how they are written.
void RoundTrip(std::uint8_t style, std::u16string_view units) {
  const bool alwaysQuote = style & 1;
  const std::u16string_view separator = (style & 2) ? u"\t" : (style & 4) ? u" \t " : u" ";
  std::vector<std::u16string> arguments;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = units.find(u'\0', start);
    arguments.emplace_back(units.substr(start, end - start));
    if (end == units.npos) break;
    start = end + 1;
  }

  std::u16string commandLine = (style & 8) ? u" " : u"";
  std::vector<std::string> expected;
  for (const std::u16string& argument : arguments) {
    if (!expected.empty()) commandLine += separator;
    commandLine += QuoteArgument(argument, alwaysQuote);
    expected.push_back(base::Utf16ToUtf8(argument));
  }
  if (style & 16) commandLine += separator;
  Check(cli::SplitCommandLine(commandLine, kExecutable) == expected, "round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::u16string units((size - 1) / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
  }
  SplitAndParse(units);
  RoundTrip(data[0], units);
  return 0;
}
