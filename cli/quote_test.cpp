/*
 * Checks Quote against tables of inputs and their exact quoted forms. ExpectQuotes runs each row,
 * and the tests follow the branches an input can take: quotes and backslashes, ASCII controls,
 * bytes that do not decode, and decoded code points that are kept or escaped. Expected escapes are
 * mostly raw strings, so they read as the message shows them; where the output holds raw bytes,
 * ordinary literals are used.
 */
#include "cli/quote.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace cli {
namespace {

using namespace std::string_view_literals;

// Views carry their own length, so a value may contain a NUL. They own nothing: the rows point at
// string literals, which outlive the table.
struct QuoteCase {
  const char* name;
  std::string_view value;
  std::string_view quoted;
};

void ExpectQuotes(const std::vector<QuoteCase>& cases) {
  for (const QuoteCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Quote(row.value), row.quoted);
  }
}

TEST(QuoteTest, EscapesQuotesAndBackslashes) {
  ExpectQuotes({
      {"empty", "", R"("")"},
      {"plain", "yes", R"("yes")"},
      {"printable ASCII", " ~!#$%&'()*+,-./:;<=>?@[]^_`{|}",
       R"(" ~!#$%&'()*+,-./:;<=>?@[]^_`{|}")"},
      {"double quote", "a\"b", R"("a\"b")"},
      {"backslash", R"(C:\dir\)", R"("C:\\dir\\")"},
      {"escaped quote stays visible", R"(\")", R"("\\\"")"},
      {"only quotes", R"("")", R"("\"\"")"},
  });
}

// The NUL row needs the sv suffix, as a view made from a plain literal would end at the NUL and
// hold just "a". Controls without a short name get two hex digits: 0x1f gives \x1f.
TEST(QuoteTest, EscapesAsciiControls) {
  ExpectQuotes({
      {"named escapes", "\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"NUL", "a\0b"sv, R"("a\x00b")"},
      {"escape character", "\x1b[0m", R"("\x1b[0m")"},
      {"unit separator", "\x1f", R"("\x1f")"},
      {"delete", "\x7f", R"("\x7f")"},
  });
}

// After a failed decode one byte is escaped and decoding starts again at the next. So in e6 e6 97
// a5 the first byte becomes \xe6 and the other three are kept as a character. The split literal
// keeps the letter a from being read as a further hex digit of \x97.
TEST(QuoteTest, EscapesEachByteThatIsNotValidUtf8) {
  ExpectQuotes({
      {"lone continuation byte", "a\x80z", R"("a\x80z")"},
      {"byte never used", "\xff", R"("\xff")"},
      {"lead byte past U+10FFFF", "\xf5\x80\x80\x80", R"("\xf5\x80\x80\x80")"},
      {"overlong slash", "\xc0\xaf", R"("\xc0\xaf")"},
      {"overlong three bytes", "\xe0\x80\xaf", R"("\xe0\x80\xaf")"},
      {"encoded surrogate", "\xed\xa0\x80", R"("\xed\xa0\x80")"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
      {"truncated at the end", "\xe6\x97", R"("\xe6\x97")"},
      {"truncated before ASCII",
       "\xe6\x97"
       "a",
       R"("\xe6\x97a")"},
      {"truncated before a valid one", "\xe6\xe6\x97\xa5", "\"\\xe6\xe6\x97\xa5\""},
      {"Latin-1 text", "caf\xe9", R"("caf\xe9")"},
  });
}

TEST(QuoteTest, KeepsPrintableTextAndEscapesInvisibleCodePoints) {
  ExpectQuotes({
      {"accented", "é.png", "\"é.png\""},
      {"CJK", "日本", "\"日本\""},
      {"emoji", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
      {"replacement character", "\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
      {"combining mark", "e\xcc\x81", "\"e\xcc\x81\""},
      {"other number", "\xc2\xb2", "\"\xc2\xb2\""},
      {"currency symbol", "\xe2\x82\xac", "\"\xe2\x82\xac\""},
      {"ideographic punctuation", "\xe3\x80\x81", "\"\xe3\x80\x81\""},
      {"highest code point that prints", "\xf3\xa0\x87\xaf", "\"\xf3\xa0\x87\xaf\""},
      {"no-break space", "\xc2\xa0", R"("\u00a0")"},
      {"ideographic space", "\xe3\x80\x80", R"("\u3000")"},
      {"Arabic letter mark", "\xd8\x9c", R"("\u061c")"},
      {"Mongolian vowel separator", "\xe1\xa0\x8e", R"("\u180e")"},
      {"language tag", "\xf3\xa0\x80\x81", R"("\U000e0001")"},
      {"private use", "\xee\x80\x80", R"("\ue000")"},
      {"private use, plane 16", "\xf4\x8f\xbf\xbd", R"("\U0010fffd")"},
      {"unassigned", "\xcd\xb8", R"("\u0378")"},
      {"unassigned, plane 3 past the ideographs", "\xf0\xb3\x80\x80", R"("\U00033000")"},
      {"C1 control", "\xc2\x85", R"("\u0085")"},
      {"last C1 control", "\xc2\x9f", R"("\u009f")"},
      {"soft hyphen", "\xc2\xad", R"("\u00ad")"},
      {"zero-width space", "\xe2\x80\x8b", R"("\u200b")"},
      {"right-to-left mark", "\xe2\x80\x8f", R"("\u200f")"},
      {"line separator", "\xe2\x80\xa8", R"("\u2028")"},
      {"right-to-left override", "\xe2\x80\xae", R"("\u202e")"},
      {"word joiner", "\xe2\x81\xa0", R"("\u2060")"},
      {"first strong isolate", "\xe2\x81\xa8", R"("\u2068")"},
      {"byte order mark", "\xef\xbb\xbf", R"("\ufeff")"},
      {"annotation anchor", "\xef\xbf\xb9", R"("\ufff9")"},
      {"noncharacter U+FDD0", "\xef\xb7\x90", R"("\ufdd0")"},
      {"noncharacter U+FFFF", "\xef\xbf\xbf", R"("\uffff")"},
      {"noncharacter U+1FFFE", "\xf0\x9f\xbf\xbe", R"("\U0001fffe")"},
      {"noncharacter U+10FFFF", "\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},
      {"mixed",
       "a\xe2\x80\xae"
       "b.png",
       R"("a\u202eb.png")"},
  });
}

}  // namespace
}  // namespace cli
