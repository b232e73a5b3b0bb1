/*
 * Holds a set of boolean options and sets their targets from the arguments. Bool registers the
 * options first; Parse then walks the arguments in order, writing straight through the registered
 * pointers, and stops at the first one that is not an option. Errors and help requests come back
 * as text built from the same sorted list.
 */
#include "cli/flags.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "cli/quote.h"

namespace cli {
namespace {

// Matches whole spellings only: "True" is accepted, while "tRUE", "yes" and an empty value give
// nullopt.
std::optional<bool> ParseBool(std::string_view value) {
  static constexpr std::array<std::string_view, 6> kTrue = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kFalse = {"0",     "f",     "F",
                                                             "FALSE", "false", "False"};
  if (std::ranges::find(kTrue, value) != kTrue.end()) return true;
  if (std::ranges::find(kFalse, value) != kFalse.end()) return false;
  return std::nullopt;
}

}  // namespace

FlagSet::FlagSet(std::string name) : name_(std::move(name)) {}

// The pointer is stored and written through later, so the target must outlive the calls to Parse.
void FlagSet::Bool(std::string name, bool* target, std::string usage) {
  // Kept in name order, the order of the help listing.
  const auto at = std::ranges::lower_bound(flags_, name, {}, &BoolFlag::name);
  flags_.insert(at, BoolFlag{std::move(name), target, std::move(usage)});
}

// Targets set before an error keep their new values.
std::string FlagSet::Parse(std::span<const std::string> arguments) {
  for (const std::string& argument : arguments) {
    // An empty argument, a lone "-" or plain text such as "out.png" ends the options; what follows
    // is not looked at.
    if (argument.size() < 2 || argument[0] != '-') return {};
    std::size_t dashes = 1;
    if (argument[1] == '-') {
      if (argument.size() == 2) return {};
      dashes = 2;
    }
    std::string_view name = std::string_view(argument).substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return Failure("bad flag syntax: " + argument);
    }
    std::optional<std::string_view> value;
    // The first equals sign splits, so "-x=a=b" gives the name x and the value "a=b".
    if (const std::size_t equals = name.find('=', 1); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const auto flag = std::ranges::find(flags_, name, &BoolFlag::name);
    if (flag == flags_.end()) {
      // Reached only when no option of that name is registered, so a registered "h" or "help"
      // takes precedence.
      if (name == "help" || name == "h") return HelpListing();
      return Failure("flag provided but not defined: -" + std::string(name));
    }
    if (!value) {
      // A boolean never takes the next argument as its value.
      *flag->target = true;
      continue;
    }
    const std::optional<bool> parsed = ParseBool(*value);
    if (!parsed) {
      return Failure("invalid boolean value " + Quote(*value) + " for -" + std::string(name) +
                     ": parse error");
    }
    *flag->target = *parsed;
  }
  return {};
}

std::string FlagSet::HelpListing() const {
  std::string listing = "Usage of " + name_ + ":\n";
  for (const BoolFlag& flag : flags_) {
    listing += "  -" + flag.name + "\n    \t" + flag.usage + "\n";
  }
  return listing;
}

std::string FlagSet::Failure(const std::string& message) const {
  return message + "\n" + HelpListing();
}

}  // namespace cli
