#include "cli/quote.h"

#include <cstddef>
#include <cstdint>

#include "base/utf.h"

namespace cli {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, char32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0xF];
  }
}

// Printable is everything except the control characters, the invisible
// format characters that can hide or reorder text (soft hyphen, zero-width
// and direction marks, embeddings, isolates, the byte order mark, annotation
// marks) and the noncharacters. Other unassigned and private-use code points
// count as printable: the point is to make a message's hidden parts visible,
// not to track the Unicode tables.
bool IsPrintable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c == 0xAD || c == 0xFEFF) return false;
  if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E)) return false;
  if ((c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F)) return false;
  if (c >= 0xFFF9 && c <= 0xFFFB) return false;
  if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return false;
  return true;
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
