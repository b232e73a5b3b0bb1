/*
 * Pins down the text FlagSet::Parse returns and the boolean it writes, to the exact bytes of
 * messages and help. The table tests hand their rows to one of three expectation helpers, which
 * call ParseProgramOptions with a new set for each row, so no row depends on another. Empty text
 * stands for a run that goes on, the bare listing for a help request, and a message followed by
 * the listing for an error. Two tests build their own sets instead, one for the listing's layout
 * and one for parsing twice with the same set.
 */
#include "cli/flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cli {
namespace {

// Compared byte for byte, so it must change together with the set's name and the option text in
// ParseProgramOptions. The option's text stands on its own line after four blanks and a tab.
constexpr char kHelp[] = "Usage of screen2png:\n  -version\n    \tPrint version\n";

// The program's own option set, parsed from the arguments after the name.
struct Outcome {
  std::string standardError;
  bool version;
};

Outcome ParseProgramOptions(const std::vector<std::string>& arguments) {
  bool version = false;
  FlagSet flags("screen2png");
  // Parse writes through this pointer, so the variable must outlive the call and is copied into
  // the Outcome after it.
  flags.Bool("version", &version, "Print version");
  std::string standardError = flags.Parse(arguments);
  return {standardError, version};
}

struct ValueCase {
  const char* name;
  std::vector<std::string> arguments;
  bool version;
};

// Checks both results, as a value alone would not show that an error was reported as well.
void ExpectRunGoesOn(const std::vector<ValueCase>& cases) {
  for (const ValueCase& row : cases) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = ParseProgramOptions(row.arguments);
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(outcome.version, row.version);
  }
}

struct TextCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string standardError;
};

// Compares the whole text and leaves the boolean unchecked, since the run ends here whatever the
// options before had set.
void ExpectStandardError(const std::vector<TextCase>& cases) {
  for (const TextCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ParseProgramOptions(row.arguments).standardError, row.standardError);
  }
}

// An option error is its message, a line feed and the help listing.
void ExpectOptionError(const std::vector<TextCase>& cases) {
  // Rows hold the bare message: "bad flag syntax: ---" is compared as that text, "\n" and kHelp.
  for (const TextCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ParseProgramOptions(row.arguments).standardError, row.standardError + "\n" + kHelp);
  }
}

TEST(FlagSetTest, HelpListingNamesTheSetAndEachOption) {
  bool version = false;
  FlagSet flags(R"(C:\tools\screen2png.exe)");
  flags.Bool("version", &version, "Print version");
  EXPECT_EQ(flags.HelpListing(),
            "Usage of C:\\tools\\screen2png.exe:\n  -version\n    \tPrint version\n");

  // Registered second but listed first, so the listing does not follow the order of registration;
  // it also picks up options added since the last call.
  bool all = false;
  flags.Bool("all", &all, "Capture all displays");
  EXPECT_EQ(flags.HelpListing(),
            "Usage of C:\\tools\\screen2png.exe:\n"
            "  -all\n    \tCapture all displays\n"
            "  -version\n    \tPrint version\n");

  // Without options the heading line is all that remains.
  EXPECT_EQ(FlagSet("s").HelpListing(), "Usage of s:\n");
}

// A value counts only when joined with '=': in {"-version", "false"} the second word ends the
// parsing and the option stays true. As the variable starts out false, a row such as "-version=0"
// cannot tell a written false from an untouched one; "-version" followed by "-version=false" can.
TEST(FlagSetTest, SetsTheBooleanOption) {
  ExpectRunGoesOn({
      {"no arguments", {}, false},
      {"one dash", {"-version"}, true},
      {"two dashes", {"--version"}, true},
      {"next argument is never its value", {"-version", "false"}, true},
      {"with a target", {"-version", "out.png"}, true},
      {"=1", {"-version=1"}, true},
      {"=t", {"-version=t"}, true},
      {"=T", {"-version=T"}, true},
      {"=TRUE", {"-version=TRUE"}, true},
      {"=true", {"-version=true"}, true},
      {"=True", {"--version=True"}, true},
      {"=0", {"-version=0"}, false},
      {"=f", {"-version=f"}, false},
      {"=F", {"-version=F"}, false},
      {"=FALSE", {"-version=FALSE"}, false},
      {"=false before a target", {"-version=false", "out.png"}, false},
      {"=False", {"--version=False"}, false},
      {"last value wins: false", {"-version", "-version=false"}, false},
      {"last value wins: true", {"-version=0", "--version"}, true},
      {"last value wins: many", {"-version=f", "-version=T", "-version=0", "-version=1"}, true},
  });
}

// What follows the stopping point would change the result if it were read: "-version" would set
// true, "-x" would return an error. "--" also ends the options, so "-version=false" after it
// leaves the earlier true in place.
TEST(FlagSetTest, StopsAtTheFirstArgumentThatIsNoOption) {
  ExpectRunGoesOn({
      {"a target", {"out.png", "-version"}, false},
      {"a target before an undefined option", {"out.png", "-x"}, false},
      {"a lone dash", {"-", "-version"}, false},
      {"an empty argument", {"", "-version"}, false},
      {"one character", {"x", "-version"}, false},
      {"a double dash is consumed", {"--", "-version"}, false},
      {"a double dash before an undefined option", {"--", "-x"}, false},
      {"a double dash after an option", {"-version", "--", "-version=false"}, true},
      {"the word after a boolean", {"-version", "true", "-x"}, true},
      {"a target after an option", {"-version=false", "out.png", "-version"}, false},
  });
}

// The name runs from the dashes to the first '=', and is reported with one dash however many were
// given: "--x=1" and "-x=1=2" both yield "-x". Names must match exactly, in case and length.
TEST(FlagSetTest, ReportsUndefinedOptionsByNameAlone) {
  ExpectOptionError({
      {"one dash", {"-x"}, "flag provided but not defined: -x"},
      {"two dashes and a value", {"--x=1"}, "flag provided but not defined: -x"},
      {"empty value", {"-x="}, "flag provided but not defined: -x"},
      {"value with '='", {"-x=1=2"}, "flag provided but not defined: -x"},
      {"case matters", {"-Version"}, "flag provided but not defined: -Version"},
      {"no abbreviation", {"-ver"}, "flag provided but not defined: -ver"},
      {"no extension", {"-versions"}, "flag provided but not defined: -versions"},
      {"help is exact too", {"-Help"}, "flag provided but not defined: -Help"},
      {"after the option", {"-version", "-x"}, "flag provided but not defined: -x"},
      {"the first error wins", {"-x", "-y"}, "flag provided but not defined: -x"},
      {"before a help request", {"-x", "-help"}, "flag provided but not defined: -x"},
  });
}

// At most two dashes are taken off, and what is left must not begin with '-' or '='. No name can
// be cut out of such an argument, so the message repeats all of it, dashes included.
TEST(FlagSetTest, ReportsBadSyntaxWithTheWholeArgument) {
  ExpectOptionError({
      {"three dashes", {"---x"}, "bad flag syntax: ---x"},
      {"three dashes alone", {"---"}, "bad flag syntax: ---"},
      {"name starts with '='", {"-=x"}, "bad flag syntax: -=x"},
      {"'=' alone", {"-="}, "bad flag syntax: -="},
      {"two dashes and '='", {"--=version"}, "bad flag syntax: --=version"},
      {"after the option", {"-version", "---version"}, "bad flag syntax: ---version"},
  });
}

// The value is everything after the first '=', so "-version=1=1" fails on "1=1", and an empty
// value is an error although "-version" alone is not. Values appear quoted and escaped, which
// keeps a line feed in one from breaking the message's line.
TEST(FlagSetTest, ReportsBadBooleanValuesQuoted) {
  ExpectOptionError({
      {"a word", {"-version=yes"}, R"(invalid boolean value "yes" for -version: parse error)"},
      {"empty", {"-version="}, R"(invalid boolean value "" for -version: parse error)"},
      {"mixed case",
       {"--version=TrUe"},
       R"(invalid boolean value "TrUe" for -version: parse error)"},
      {"a blank", {"-version= 1"}, R"(invalid boolean value " 1" for -version: parse error)"},
      {"after the first '='",
       {"-version=1=1"},
       R"(invalid boolean value "1=1" for -version: parse error)"},
      {"a second '='", {"-version=="}, R"(invalid boolean value "=" for -version: parse error)"},
      {"escaped",
       {"-version=a\"b\\\n"},
       R"(invalid boolean value "a\"b\\\n" for -version: parse error)"},
      {"the first error wins",
       {"-version=no", "-x"},
       R"(invalid boolean value "no" for -version: parse error)"},
  });
}

// The set registers neither name, yet both are answered, and a value after '=' is not parsed as a
// boolean. Whichever comes first decides: "-h" before "-x" gives the listing, while "-x" before
// "-help" gives the error.
TEST(FlagSetTest, AnswersHelpRequestsWithTheListingAlone) {
  ExpectStandardError({
      {"-h", {"-h"}, kHelp},
      {"-help", {"-help"}, kHelp},
      {"--help", {"--help"}, kHelp},
      {"--h", {"--h"}, kHelp},
      {"-help=1", {"-help=1"}, kHelp},
      {"any value is ignored", {"-h=no"}, kHelp},
      {"an empty value is ignored", {"--help="}, kHelp},
      {"after the option", {"-version", "-help"}, kHelp},
      {"before an error", {"-h", "-x"}, kHelp},
      {"before a target", {"-help", "out.png"}, kHelp},
  });
}

// A failed parse must leave nothing behind in the set: the second call reports no old error and
// still reaches the variable registered before the first.
TEST(FlagSetTest, ParsesAgainFromTheStart) {
  bool version = false;
  FlagSet flags("screen2png");
  flags.Bool("version", &version, "Print version");
  const std::vector<std::string> bad = {"-x"};
  const std::vector<std::string> good = {"-version"};
  // One operand has to be a std::string, as two character arrays cannot be joined with '+'.
  EXPECT_EQ(flags.Parse(bad), std::string("flag provided but not defined: -x\n") + kHelp);
  EXPECT_EQ(flags.Parse(good), "");
  EXPECT_TRUE(version);
}

}  // namespace
}  // namespace cli
