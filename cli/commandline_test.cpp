/*
 * Checks how a command-line text is split into arguments, mostly through tables of input and
 * expected UTF-8 output that one helper runs. The groups cover blanks, quotes, backslashes,
 * doubled quotes, the program name, conversion and the cut at a NUL. One test calls the UTF-16
 * form directly, because the conversion to UTF-8 would hide what happens to unpaired surrogates.
 */
#include "cli/commandline.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace cli {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kExecutable = R"(C:\tools\screen2png.exe)";

struct SplitCase {
  const char* name;
  // A literal with a NUL inside needs the sv suffix; converted from a plain pointer, the view
  // would end at the NUL and the row would test less than it shows.
  std::u16string_view commandLine;
  std::vector<std::string> expected;
};

// The executable path is passed in each row but appears in the result only when the split finds no
// argument at all. The trace names the row that failed.
void ExpectSplits(const std::vector<SplitCase>& cases) {
  for (const SplitCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SplitCommandLine(row.commandLine, kExecutable), row.expected);
  }
}

// The text is cut at the first NUL before it is split, so the last two rows are left with nothing
// or with blanks alone.
TEST(SplitCommandLineTest, FallsBackToTheExecutableWithoutAnyArgument) {
  ExpectSplits({
      {"empty", u"", {std::string(kExecutable)}},
      {"one space", u" ", {std::string(kExecutable)}},
      {"spaces and tabs", u" \t \t  ", {std::string(kExecutable)}},
      {"nothing before the first NUL", u"\0prog out.png"sv, {std::string(kExecutable)}},
      {"blanks before the first NUL", u" \t\0prog"sv, {std::string(kExecutable)}},
  });
}

// Only space and tab separate arguments. A quote starts an argument even when nothing stands
// inside it, which is why the empty pairs count, and a section still open at the end keeps its
// trailing blanks.
TEST(SplitCommandLineTest, SplitsAtRunsOfBlanksOutsideQuotes) {
  ExpectSplits({
      {"name alone", u"prog", {"prog"}},
      {"name and target", u"prog out.png", {"prog", "out.png"}},
      {"runs of spaces and tabs", u"prog \t a\t\t b  ", {"prog", "a", "b"}},
      {"leading blanks", u"  \tprog a", {"prog", "a"}},
      {"other whitespace is no separator", u"prog a\nb\rc\vd", {"prog", "a\nb\rc\vd"}},
      {"quoted spaces stay", uR"(prog "my shot.png")", {"prog", "my shot.png"}},
      {"quoted tab stays", u"prog \"a\tb\"", {"prog", "a\tb"}},
      {"quotes join parts", uR"(prog a"b c"d e)", {"prog", "ab cd", "e"}},
      {"empty quoted argument counts", uR"(prog "" b)", {"prog", "", "b"}},
      {"empty quoted argument last", uR"(prog "")", {"prog", ""}},
      {"two empty arguments", uR"(prog "" "")", {"prog", "", ""}},
      {"unclosed quote runs to the end", uR"(prog "a b   )", {"prog", "a b   "}},
      {"quotes outside a section only toggle", uR"(prog a""b)", {"prog", "ab"}},
  });
}

// Backslashes are halved only in front of a quote. Four and a quote give two, and the quote opens
// or closes a section; three and a quote give one and a literal quote, which leaves the section as
// it was.
TEST(SplitCommandLineTest, TreatsBackslashesByWhatFollowsThem) {
  ExpectSplits({
      {"literal without a quote", uR"(prog C:\dir\a.png)", {"prog", R"(C:\dir\a.png)"}},
      {"doubled without a quote", uR"(prog \\server\share)", {"prog", R"(\\server\share)"}},
      {"trailing without a quote", uR"(prog a\\)", {"prog", R"(a\\)"}},
      {"2n then quote: n and the quote toggles", uR"(prog "C:\dir\\")", {"prog", R"(C:\dir\)"}},
      {"2n then quote opens", uR"(prog a\\\\"b c")", {"prog", R"(a\\b c)"}},
      {"1 then quote: a literal quote", uR"(prog \"a)", {"prog", R"("a)"}},
      {"3 then quote: one and a literal quote", uR"(prog \\\"a b)", {"prog", R"(\"a)", "b"}},
      {"odd inside quotes", uR"(prog "a\"b c")", {"prog", R"(a"b c)"}},
      {"escaped quote does not open", uR"(prog \"a b\")", {"prog", R"("a)", R"(b")"}},
  });
}

// With four quotes the first opens, the next two give a literal quote and close, and the fourth
// opens again, so the blank and x join the argument. With six, the last two close the second
// section, and x stands alone.
TEST(SplitCommandLineTest, DoubledQuoteInsideQuotesIsLiteralAndEndsTheSection) {
  ExpectSplits({
      {"section ends at the pair", uR"(prog "a""b c")", {"prog", R"(a"b)", "c"}},
      {"three quotes", uR"(prog """)", {"prog", R"(")"}},
      {"four quotes", uR"(prog """" x)", {"prog", R"(" x)"}},
      {"six quotes", uR"(prog """""" x)", {"prog", R"("")", "x"}},
      {"after 2n backslashes", uR"(prog "a\\""b c)", {"prog", R"(a\"b)", "c"}},
  });
}

// An empty quoted name is still an argument, so it stays empty and the executable path does not
// replace it.
TEST(SplitCommandLineTest, SplitsTheProgramNameByTheSameRules) {
  ExpectSplits({
      {"bare name", u"screen2png out.png", {"screen2png", "out.png"}},
      {"full path", uR"(C:\tools\screen2png.exe)", {R"(C:\tools\screen2png.exe)"}},
      {"quoted path with spaces",
       uR"("C:\Program Files\s2p\screen2png.exe" out.png)",
       {R"(C:\Program Files\s2p\screen2png.exe)", "out.png"}},
      {"quoted part of a path", uR"("C:\Program Files"\s2p.exe)", {R"(C:\Program Files\s2p.exe)"}},
      {"escaped quote", uR"(a\"b c)", {R"(a"b)", "c"}},
      {"empty name", uR"("" out.png)", {"", "out.png"}},
  });
}

// "\xEF\xBF\xBD" is U+FFFD, the replacement character, in UTF-8.
TEST(SplitCommandLineTest, ConvertsToUtf8) {
  // Each unpaired surrogate is replaced on its own, so a reversed pair gives two replacement
  // characters. A blank after a high surrogate still separates.
  ExpectSplits({
      {"non-ASCII", u"prog 日本.png é", {"prog", "日本.png", "é"}},
      {"surrogate pair", u"prog \xD83D\xDE00", {"prog", "\xF0\x9F\x98\x80"}},
      {"unpaired high surrogate", u"prog a\xD800", {"prog", "a\xEF\xBF\xBD"}},
      {"unpaired low surrogate", u"prog \xDC00", {"prog", "\xEF\xBF\xBD"}},
      {"high surrogate before a blank", u"prog \xD800 b", {"prog", "\xEF\xBF\xBD", "b"}},
      {"reversed pair", u"\xDE00\xD83D", {"\xEF\xBF\xBD\xEF\xBF\xBD"}},
  });
}

// The same split, with nothing converted: what the system would be handed.
TEST(SplitCommandLineTest, TheUtf16FormKeepsTheArgumentsExactly) {
  // Builds the expected text from single code units, so an unpaired surrogate can be written as a
  // number.
  const auto text = [](std::initializer_list<char16_t> units) { return std::u16string(units); };
  EXPECT_EQ(SplitCommandLineUtf16(u" \t "), std::vector<std::u16string>{});
  // The second quote closes the section, the backslash makes the third one literal, and c joins
  // the same argument. The NUL cuts off d.
  EXPECT_EQ(SplitCommandLineUtf16(u"prog \"a b\"\\\"c \xD800\0d"sv),
            (std::vector<std::u16string>{u"prog", u"a b\"c", text({0xD800})}));
  EXPECT_EQ(SplitCommandLineUtf16(u"prog \xDC00\xD800 \U0001F600"),
            (std::vector<std::u16string>{u"prog", text({0xDC00, 0xD800}), u"\U0001F600"}));
}

// A NUL inside quotes leaves the section open, and the text so far is kept. After a blank it adds
// no empty argument.
TEST(SplitCommandLineTest, StopsAtTheFirstNul) {
  ExpectSplits({
      {"inside an argument", u"prog a\0b c"sv, {"prog", "a"}},
      {"inside quotes", u"prog \"a b\0c\" d"sv, {"prog", "a b"}},
      {"after a blank", u"prog a \0b"sv, {"prog", "a"}},
  });
}

}  // namespace
}  // namespace cli
