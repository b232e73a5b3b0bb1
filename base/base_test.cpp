/*
 * Checks the base helpers: the single release of an owned handle, the operation chain that errors
 * and panics carry, and the conversions between UTF-8 and UTF-16. The owner tests share one log of
 * releases, so they clear it first and compare it after the owners' inner scope has closed. The
 * error and panic tests open nested Operation scopes, whose nesting gives the expected chain. The
 * UTF tests mostly run tables, tracing the row's name into any failure.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/owner.h"
#include "base/panic.h"
#include "base/utf.h"

namespace base {
namespace {

// Release is a template argument of Owner and carries no state, so it logs to this global.
std::vector<int> released;
void Release(int handle) { released.push_back(handle); }
using IntOwner = Owner<int, &Release>;

TEST(OwnerTest, ReleasesOnceInReverseOrderOfDeclaration) {
  released.clear();
  {
    IntOwner first(1);
    IntOwner second(2);
    IntOwner none;  // a null handle is never released
    // Declared last, moved goes first and releases 2. The emptied second and none release nothing,
    // and first ends the list with 1.
    IntOwner moved(std::move(second));
  }
  EXPECT_EQ(released, (std::vector<int>{2, 1}));
}

// With -1 as the empty value, 0 becomes a handle like any other.
constexpr int NoInt() { return -1; }
using MinusOneEmptyOwner = Owner<int, &Release, &NoInt>;

TEST(OwnerTest, AKindsOwnEmptyValueIsNeverReleasedAndZeroIsAHandle) {
  released.clear();
  {
    MinusOneEmptyOwner none;
    MinusOneEmptyOwner invalid(-1);
    MinusOneEmptyOwner zero(0);
    // The move leaves -1 in zero, so moved alone releases 0 and the log holds it once.
    MinusOneEmptyOwner moved(std::move(zero));
    EXPECT_FALSE(none);
    EXPECT_FALSE(invalid);
    // The moved-from state is the point here.
    EXPECT_FALSE(zero);  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(moved);
    EXPECT_EQ(zero.Get(), -1);  // NOLINT(clang-analyzer-cplusplus.Move)
  }
  EXPECT_EQ(released, (std::vector<int>{0}));
}

TEST(PanicTest, ReportsTheMessageUnchangedAndTheRunningOperationsInnermostFirst) {
  Operation outer("main.Run");
  try {
    // Unwinding destroys inner before the handler runs. The report can still name it because the
    // Panic copied the chain when it was constructed.
    Operation inner("capture.CaptureRect");
    RaisePanic("Could not Create DIB Section err:8.\n");
  } catch (const Panic& panic) {
    // The message's own line feed stays and the report adds two, hence three in a row.
    EXPECT_EQ(PanicReport(panic),
              "panic: Could not Create DIB Section err:8.\n\n\n"
              "operations running, innermost first:\n\tcapture.CaptureRect\n\tmain.Run\n");
  }
}

Error FailDeepInside() {
  Operation inner("file.TargetFile.Create");
  // The returned Error is built before inner is destroyed, so this operation's name is still in
  // the chain it records.
  return "open a.png: Access is denied.";
}

TEST(ErrorTest, AFailureRecordsTheOperationsRunningWhereItWasMade) {
  Error error;
  {
    Operation outer("capture.CaptureScreen");
    error = FailDeepInside();
  }
  EXPECT_TRUE(error.Failed());
  EXPECT_EQ(error.Operations(),
            (std::vector<std::string>{"file.TargetFile.Create", "capture.CaptureScreen"}));
  const Error copy = error;  // passed up unchanged, chain and all
  EXPECT_EQ(copy.Operations(), error.Operations());
  // Equality is the text's: the same failure made elsewhere is the same.
  EXPECT_EQ(copy, Error("open a.png: Access is denied."));
  Operation running("capture.CaptureScreen");
  // An operation is running here, yet neither value records it: an empty text counts as success.
  EXPECT_TRUE(Error().Operations().empty());
  EXPECT_TRUE(Error("").Operations().empty());
}

TEST(PanicTest, AReturnedErrorIsReportedWithTheChainWhereItWasMade) {
  const Error error = [] {
    Operation outer("capture.CaptureScreen");
    return FailDeepInside();
  }();
  // Running at the raise but not when the error was made, so the report must leave it out.
  Operation run("main.Run");
  try {
    RaiseError(error);
  } catch (const Panic& panic) {
    EXPECT_EQ(PanicReport(panic),
              "panic: open a.png: Access is denied.\n\n"
              "operations running, innermost first:\n"
              "\tfile.TargetFile.Create\n\tcapture.CaptureScreen\n");
  }
}

TEST(UtfTest, ConvertsBothWaysAndReplacesWhatIsNotText) {
  struct Row {
    const char* name;
    std::u16string utf16;
    std::string utf8;
  } rows[] = {
      {"ascii", u"a.png", "a.png"},
      {"two and three bytes", u"Größe 日本", "Größe 日本"},
      {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"unpaired high surrogate", std::u16string{u'a', char16_t(0xD800), u'b'},
       "a\xEF\xBF\xBD"
       "b"},
      {"unpaired low surrogate", std::u16string{char16_t(0xDC00)}, "\xEF\xBF\xBD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Utf16ToUtf8(row.utf16), row.utf8);
  }
  EXPECT_EQ(Utf8ToUtf16("Größe 日本 \xF0\x9F\x98\x80"), u"Größe 日本 \U0001F600");
  // 0xFF can't start a sequence and the final C3 lacks its continuation byte. Both become U+FFFD,
  // while a and b survive.
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b\xC3"),
            u"a\uFFFDb\uFFFD");
  // The three bytes together spell 0xD800, which is refused. The converter then moves on by one
  // byte, and neither A0 nor 80 can start a sequence, so three replacements come out.
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");            // overlong
}

TEST(UtfTest, WellFormedUtf16HasEverySurrogateInAPair) {
  const auto text = [](std::initializer_list<char16_t> units) { return std::u16string(units); };
  struct Row {
    const char* name;
    std::u16string text;
    bool wellFormed;
  } rows[] = {
      {"empty", u"", true},
      {"ascii and more", u"Größe 日本.png \uFFFD", true},
      {"pairs", u"\U0001F600\U0010FFFF", true},
      {"high alone", text({u'a', 0xD800, u'b'}), false},
      {"high at the end", text({u'a', 0xDBFF}), false},
      {"low alone", text({0xDC00}), false},
      {"reversed pair", text({0xDE00, 0xD83D}), false},
      {"two highs then a low", text({0xD800, 0xD800, 0xDC00}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsWellFormedUtf16(row.text), row.wellFormed);
  }
}

TEST(UtfTest, DecodesTheSequenceAtTheStartOrNone) {
  struct Row {
    const char* name;
    std::string_view text;
    std::size_t length;
    char32_t codePoint;
  } rows[] = {
      {"empty", "", 0, 0},
      {"ASCII, rest ignored", "ab", 1, U'a'},
      {"NUL", std::string_view("\0", 1), 1, 0},
      {"two bytes", "\xC3\xA9", 2, U'\u00E9'},
      {"three bytes", "\xE6\x97\xA5x", 3, U'\u65E5'},
      {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"highest", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
      {"lone continuation", "\x80", 0, 0},
      {"truncated", "\xE6\x97", 0, 0},
      {"broken by ASCII",
       "\xE6\x97"
       "a",
       0, 0},
      {"overlong", "\xC0\xAF", 0, 0},
      {"overlong three bytes", "\xE0\x80\xAF", 0, 0},
      {"surrogate", "\xED\xA0\x80", 0, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"never a lead byte", "\xFF", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Utf8Sequence sequence = DecodeUtf8(row.text);
    EXPECT_EQ(sequence.length, row.length);
    // A length of 0 means there is no code point to compare.
    if (row.length != 0) {
      EXPECT_EQ(sequence.codePoint, row.codePoint);
    }
  }
}

}  // namespace
}  // namespace base
