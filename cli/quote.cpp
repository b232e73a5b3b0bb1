#include "cli/quote.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "base/utf.h"

namespace cli {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, char32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0xF];
  }
}

struct CodePointRange {
  char32_t first;
  char32_t last;
};

constexpr CodePointRange kPrintable[] = {
#include "cli/printable_table.inc"
};

// Printable are exactly the letters, marks, numbers, punctuation, symbols and
// the ASCII space of the Unicode table; every other space, control, format
// character, private-use and unassigned code point would hide or disguise
// part of the message, so it is escaped.
bool IsPrintable(char32_t c) {
  const auto* after = std::upper_bound(
      std::begin(kPrintable), std::end(kPrintable), c,
      [](char32_t value, const CodePointRange& range) { return value < range.first; });
  return after != std::begin(kPrintable) && c <= std::prev(after)->last;
}

struct NamedEscape {
  char32_t character;
  const char* text;
};
constexpr NamedEscape kNamedEscapes[] = {{'\a', "\\a"}, {'\b', "\\b"}, {'\f', "\\f"}, {'\n', "\\n"},
                                         {'\r', "\\r"}, {'\t', "\\t"}, {'\v', "\\v"}};

void AppendEscaped(std::string& out, char32_t c) {
  for (const NamedEscape& named : kNamedEscapes) {
    if (named.character == c) {
      out += named.text;
      return;
    }
  }
  if (c < 0x80) {
    out += "\\x";
    AppendHex(out, c, 2);
  } else if (c < 0x10000) {
    out += "\\u";
    AppendHex(out, c, 4);
  } else {
    out += "\\U";
    AppendHex(out, c, 8);
  }
}

}  // namespace

std::string Quote(std::string_view value) {
  std::string out = "\"";
  while (!value.empty()) {
    const base::Utf8Sequence sequence = base::DecodeUtf8(value);
    const std::size_t length = sequence.length;
    const char32_t c = sequence.codePoint;
    if (length == 0) {
      // Each byte of a broken sequence is shown on its own, so nothing of it
      // is lost or merged with its neighbours.
      out += "\\x";
      AppendHex(out, static_cast<std::uint8_t>(value[0]), 2);
      value.remove_prefix(1);
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (IsPrintable(c)) {
      out += value.substr(0, length);
    } else {
      AppendEscaped(out, c);
    }
    value.remove_prefix(length);
  }
  out += '"';
  return out;
}

}  // namespace cli
