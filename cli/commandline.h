#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Splits a Windows command-line text (as GetCommandLineW returns it) into
// UTF-8 arguments by the rules the Microsoft C runtime documents; argument 0
// is the program name, split and unquoted like the others. A text that is
// empty or only spaces and tabs gives one argument, executablePath.
// Unpaired surrogates become U+FFFD.
std::vector<std::string> SplitCommandLine(std::u16string_view commandLine,
                                          std::string_view executablePath);

}  // namespace cli
