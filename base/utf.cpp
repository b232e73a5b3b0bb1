/*
 * Converts between UTF-8 and UTF-16 one code point at a time, replacing malformed input instead of
 * failing. Towards UTF-8, surrogate pairs are joined before encoding. Towards UTF-16, DecodeUtf8
 * validates one sequence and Utf8ToUtf16 decides how far to advance. The append helpers check
 * nothing, so their callers must pass valid code points.
 */
#include "base/utf.h"

#include <cstdint>

namespace base {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // The remaining 20 bits split into two tens: U+1F600 leaves 0xF600, giving 0xD800 + 0x3D =
    // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // Exact for ASCII; other text grows beyond it, up to three bytes a unit.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // The length is tested before text[i + 1] is read, so a high surrogate at the end falls
    // through to the replacement.
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

bool IsWellFormedUtf16(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      return false;
    }
  }
  return true;
}

Utf8Sequence DecodeUtf8(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<std::uint8_t>(text[0]);
  // The sequence's length, the lead byte's payload and the smallest code
  // point that needs this length (a smaller one is an overlong form).
  struct Lead {
    std::size_t length;
    char32_t payload;
    char32_t min;
  };
  const Lead form = lead < 0x80             ? Lead{1, lead, 0}
                    : (lead & 0xE0) == 0xC0 ? Lead{2, lead & 0x1Fu, 0x80}
                    : (lead & 0xF0) == 0xE0 ? Lead{3, lead & 0x0Fu, 0x800}
                    : (lead & 0xF8) == 0xF0 ? Lead{4, lead & 0x07u, 0x10000}
                                            : Lead{0, 0, 0};
  if (form.length == 0 || form.length > text.size()) return {};
  char32_t c = form.payload;
  for (std::size_t k = 1; k < form.length; ++k) {
    const auto next = static_cast<std::uint8_t>(text[k]);
    if ((next & 0xC0) != 0x80) return {};
    c = (c << 6) | (next & 0x3F);
  }
  // Well-shaped bytes can still be invalid: C0 AF yields 0x2F, below the two-byte minimum of 0x80,
  // and F4 90 80 80 yields 0x110000.
  if (c < form.min || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) return {};
  return {form.length, c};
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input, as no sequence gives more units than it has bytes.
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Sequence sequence = DecodeUtf8(text);
    if (sequence.length == 0) {
      out += static_cast<char16_t>(kReplacement);
      // Dropping one byte keeps the text after a broken sequence: E6 97 61 gives two replacements,
      // then a.
      text.remove_prefix(1);
      continue;
    }
    AppendUtf16(out, sequence.codePoint);
    text.remove_prefix(sequence.length);
  }
  return out;
}

}  // namespace base
