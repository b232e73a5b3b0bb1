#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/owner.h"
#include "base/panic.h"
#include "base/utf.h"

namespace base {
namespace {

std::vector<int> released;
void Release(int handle) { released.push_back(handle); }
using IntOwner = Owner<int, &Release>;

TEST(OwnerTest, ReleasesOnceInReverseOrderOfDeclaration) {
  released.clear();
  {
    IntOwner first(1);
    IntOwner second(2);
    IntOwner none;  // a null handle is never released
    IntOwner moved(std::move(second));
  }
  EXPECT_EQ(released, (std::vector<int>{2, 1}));
}

constexpr int NoInt() { return -1; }
using MinusOneEmptyOwner = Owner<int, &Release, &NoInt>;

TEST(OwnerTest, AKindsOwnEmptyValueIsNeverReleasedAndZeroIsAHandle) {
  released.clear();
  {
    MinusOneEmptyOwner none;
    MinusOneEmptyOwner invalid(-1);
    MinusOneEmptyOwner zero(0);
    MinusOneEmptyOwner moved(std::move(zero));
    EXPECT_FALSE(none);
    EXPECT_FALSE(invalid);
    EXPECT_FALSE(zero);
    EXPECT_TRUE(moved);
    EXPECT_EQ(zero.Get(), -1);
  }
  EXPECT_EQ(released, (std::vector<int>{0}));
}

TEST(PanicTest, ReportsTheMessageUnchangedAndTheRunningOperationsInnermostFirst) {
  Operation outer("main.Run");
  try {
    Operation inner("capture.CaptureRect");
    RaisePanic("Could not Create DIB Section err:8.\n");
  } catch (const Panic& panic) {
    EXPECT_EQ(PanicReport(panic),
              "panic: Could not Create DIB Section err:8.\n\n\n"
              "operations running, innermost first:\n\tcapture.CaptureRect\n\tmain.Run\n");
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
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b\xC3"),
            u"a\uFFFDb\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");            // overlong
}

}  // namespace
}  // namespace base
