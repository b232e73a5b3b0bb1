#pragma once

#include <span>
#include <string>
#include <vector>

namespace cli {

// The program's option set. Parsing does no I/O: it returns what must go to
// standard error when the process has to end with status 2.
class FlagSet {
 public:
  // name is argument 0; the help listing starts "Usage of NAME:".
  explicit FlagSet(std::string name);

  // Registers a boolean option; *target holds its default until parsed.
  void Bool(std::string name, bool* target, std::string usage);

  // Parses the arguments after the program name. Returns an empty string when
  // the run goes on; otherwise the complete text for standard error (an option
  // error's message, a line feed and the help listing, or the help listing
  // alone for -h and -help), and the process ends with status 2.
  std::string Parse(std::span<const std::string> arguments);

  // "Usage of NAME:\n" and one entry for each option, in name order:
  // "  -OPTION\n    \tUSAGE\n".
  std::string HelpListing() const;

 private:
  struct BoolFlag {
    std::string name;
    bool* target;
    std::string usage;
  };
  // An option error's text for standard error: the message, a line feed and
  // the help listing.
  std::string Failure(const std::string& message) const;

  std::string name_;
  std::vector<BoolFlag> flags_;  // in name order
};

}  // namespace cli
