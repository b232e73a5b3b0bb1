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

// The same split with the arguments exactly as the text holds them, in
// UTF-16, unpaired surrogates included. A text that is empty or only spaces
// and tabs gives none.
std::vector<std::u16string> SplitCommandLineUtf16(std::u16string_view commandLine);

}  // namespace cli
