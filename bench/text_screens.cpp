/*
 * Draws three made-up screens of text, a terminal, a code editor and a justified page, from fixed
 * seeds. A Font rasterises its glyphs once into coverage masks, Words supplies the vocabulary and
 * the random numbers for the layout, and a Canvas blends the masks into RGBA pixels that are moved
 * out at the end. Within a screen, words and layout choices come from one random stream, so an
 * added, removed or reordered draw changes what follows it. Background fills must come before the
 * text that lies on them, since later drawing covers earlier.
 */
#include "bench/text_screens.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace bench {
namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

class Canvas {
 public:
  Canvas(int width, int height, Rgb fill)
      : pixels_{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)} {
    // The vector starts as zeros, alpha included. Filling the whole area makes each pixel opaque,
    // as NamedScreen requires.
    Fill(0, 0, width, height, fill);
  }
  int Width() const { return static_cast<int>(pixels_.width); }
  int Height() const { return static_cast<int>(pixels_.height); }

  // The rectangle is cut to the canvas before the loops, so one that hangs over an edge is drawn
  // in part and one wholly outside draws nothing.
  void Fill(int x0, int y0, int w, int h, Rgb c) {
    for (int y = std::max(y0, 0); y < std::min(y0 + h, Height()); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x0 + w, Width()); ++x) Blend(x, y, c, 255);
    }
  }

  // c over the pixel at coverage 0..255.
  void Blend(int x, int y, Rgb c, int coverage) {
    // Text relies on this clipping: a log line may start its last word just left of x = 1700 and
    // run past the right edge at 1920.
    if (x < 0 || y < 0 || x >= Width() || y >= Height() || coverage == 0) return;
    std::uint8_t* p = pixels_.rgba.data() + (std::size_t(y) * Width() + x) * 4;
    // The subtraction is done in int, so a darker colour gives a negative step. Going from 255 to
    // 51 at coverage 127 adds -204 * 127 / 255 = -101 and leaves 154; coverage 255 lands exactly
    // on c.
    p[0] = static_cast<std::uint8_t>(p[0] + (c.r - p[0]) * coverage / 255);
    p[1] = static_cast<std::uint8_t>(p[1] + (c.g - p[1]) * coverage / 255);
    p[2] = static_cast<std::uint8_t>(p[2] + (c.b - p[2]) * coverage / 255);
    p[3] = 255;
  }

  // Call this last: the pixels are moved out while width and height stay, so a later Blend would
  // pass its bounds check with no pixels behind it.
  RgbaPixels Take() { return std::move(pixels_); }

 private:
  RgbaPixels pixels_;
};

// A made-up typeface: each printable character a few strokes between points
// of a grid, drawn into coverage masks at a number of sub-pixel offsets.
class Font {
 public:
  struct Glyph {
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage;
  };

  // cell: the advance of a monospaced face, the widest advance otherwise.
  Font(int cellWidth, int cellHeight, double stroke, bool proportional, int offsets,
       std::uint64_t seed)
      : height_(cellHeight), offsets_(offsets) {
    // One stream serves all the characters in code order. A proportional face takes an extra draw
    // for each advance, so the same seed gives it other shapes than a monospaced one.
    Rng rng(seed);
    for (int c = 33; c < 127; ++c) {
      // The factor runs from 0.45 to just under 1 and the product is truncated: a cellWidth of 7
      // gives advances of 3 to 6.
      const int advance =
          proportional ? std::max(3, static_cast<int>(cellWidth * (0.45 + 0.55 * rng.Unit())))
                       : cellWidth;
      advances_[c] = advance;
      // Capitals and digits are tall without a draw, because the || stops early; about a quarter
      // of the other characters join them.
      const bool tall = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || rng.Below(4) == 0;
      const bool descends = c >= 'a' && c <= 'z' && rng.Below(5) == 0;
      // The rows of the grid: cap height or x-height down to the baseline
      // (or below it).
      const double top = (tall ? 0.18 : 0.40) * cellHeight;
      const double bottom = (descends ? 0.95 : 0.78) * cellHeight;
      const double left = 0.12 * advance, right = 0.88 * advance - 1;
      const int strokes = 2 + static_cast<int>(rng.Below(3));
      std::vector<Segment> segments;
      for (int i = 0; i < strokes; ++i) {
        // Picks one of 12 grid points, three across and four down. The braces fix the order of the
        // two draws, x before y. Both ends of a stroke may fall on the same point, which Draw
        // renders as a dot.
        auto point = [&] {
          return std::pair{left + (right - left) * rng.Below(3) / 2.0,
                           top + (bottom - top) * rng.Below(4) / 3.0};
        };
        const auto [x0, y0] = point();
        const auto [x1, y1] = point();
        segments.push_back({x0, y0, x1, y1});
      }
      // One mask for each sub-pixel position: four offsets give shifts of 0, 0.25, 0.5 and 0.75.
      // The extra column of width leaves room for ink shifted to the right.
      for (int k = 0; k < offsets; ++k) {
        glyphs_[c].push_back(Draw(segments, advance + 1, cellHeight, stroke, double(k) / offsets));
      }
    }
  }

  int Height() const { return height_; }
  // In units of 1/offsets of a pixel.
  int Advance(char c) const {
    // char may be signed, so it is converted before it serves as an index. A space, or anything
    // else outside 33 to 126, advances like 'n'.
    const auto i = static_cast<unsigned char>(c);
    return (i > 32 && i < 127 ? advances_[i] : advances_[static_cast<unsigned char>('n')]) *
           offsets_;
  }

  int Measure(std::string_view s) const {
    int x = 0;
    for (const char ch : s) x += Advance(ch);
    return x;
  }

  // Draws s from x (in 1/offsets of a pixel) on the row y; returns the end.
  int Text(Canvas& canvas, int x, int y, std::string_view s, Rgb color) const {
    for (const char ch : s) {
      const auto c = static_cast<unsigned char>(ch);
      if (c > 32 && c < 127) {
        // The remainder picks the mask and the quotient the pixel: with four offsets, x = 3441
        // draws mask 1 at pixel 860. x must not be negative, or the remainder would index before
        // the first mask.
        const Glyph& g = glyphs_[c][static_cast<std::size_t>(x % offsets_)];
        const int px = x / offsets_;
        for (int gy = 0; gy < g.height; ++gy) {
          for (int gx = 0; gx < g.width; ++gx) {
            canvas.Blend(px + gx, y + gy, color, g.coverage[std::size_t(gy) * g.width + gx]);
          }
        }
      }
      x += Advance(ch);
    }
    return x;
  }

 private:
  struct Segment {
    double x0, y0, x1, y1;
  };

  // Coverage from 4x4 samples a pixel: inside where nearer a segment than
  // half the stroke.
  static Glyph Draw(const std::vector<Segment>& segments, int width, int height, double stroke,
                    double shift) {
    Glyph g{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    const double half = stroke / 2;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int inside = 0;
        for (int s = 0; s < 16; ++s) {
          const int column = s % 4, row = s / 4;
          // Taking the shift off the sample point moves the ink right by that much.
          const double px = x + (column + 0.5) / 4 - shift, py = y + (row + 0.5) / 4;
          for (const Segment& seg : segments) {
            const double dx = seg.x1 - seg.x0, dy = seg.y1 - seg.y0;
            const double len2 = dx * dx + dy * dy;
            // Projects the sample onto the segment; the clamp below makes the nearest point an end
            // where the projection falls beyond it, which rounds the stroke's ends. A segment of
            // no length uses t = 0 and avoids dividing by zero.
            double t = len2 > 0 ? ((px - seg.x0) * dx + (py - seg.y0) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = seg.x0 + t * dx - px, ey = seg.y0 + t * dy - py;
            if (ex * ex + ey * ey <= half * half) {
              ++inside;
              // A sample counts once even where strokes overlap, so inside stays at most 16 and
              // the coverage at most 255.
              break;
            }
          }
        }
        g.coverage[std::size_t(y) * width + x] = static_cast<std::uint8_t>(inside * 255 / 16);
      }
    }
    return g;
  }

  int height_;
  int offsets_;
  int advances_[127] = {};
  std::vector<Glyph> glyphs_[127];
};

// Made-up words, a few of them frequent (rank r drawn with weight about 1/r).
class Words {
 public:
  explicit Words(std::uint64_t seed) : rng_(seed) {
    constexpr std::string_view kOnsets[] = {"b", "c", "d", "f", "g", "h",  "l",  "m",  "n",  "p",
                                            "r", "s", "t", "v", "w", "st", "tr", "ch", "sh", "pr"};
    constexpr std::string_view kVowels[] = {"a", "e", "i", "o", "u", "ea", "ou", "io"};
    constexpr std::string_view kCodas[] = {"", "", "", "n", "r", "s", "t", "nd", "ng", "x"};
    for (int i = 0; i < 4000; ++i) {
      std::string w;
      const int syllables = 1 + static_cast<int>(rng_.Below(3)) + (rng_.Below(6) == 0);
      for (int s = 0; s < syllables; ++s) {
        w += kOnsets[rng_.Below(std::size(kOnsets))];
        w += kVowels[rng_.Below(std::size(kVowels))];
        w += kCodas[rng_.Below(std::size(kCodas))];
      }
      words_.push_back(w);
    }
  }
  const std::string& Next() {
    // A uniform exponent gives the 1/r weights: with 4000 words, rank 1 comes up while Unit() is
    // below ln 2 / ln 4000, about one time in 12. The power is at least 1, so rank - 1 cannot
    // wrap, and the min guards the upper end.
    const auto rank = static_cast<std::size_t>(std::pow(double(words_.size()), rng_.Unit()));
    return words_[std::min(rank, words_.size()) - 1];
  }
  std::string Number(int digits) {
    std::string s;
    for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + rng_.Below(10));
    return s;
  }
  // The same generator that picks the words, not a copy, so layout draws and calls to Next()
  // advance each other.
  Rng& Random() { return rng_; }

 private:
  Rng rng_;
  std::vector<std::string> words_;
};

RgbaPixels Terminal() {
  constexpr Rgb kBack{30, 30, 30}, kText{208, 208, 208}, kGreen{106, 200, 90}, kBlue{97, 153, 240},
      kYellow{230, 200, 90}, kRed{235, 90, 80};
  Canvas canvas(1920, 1080, kBack);
  canvas.Fill(0, 0, 1920, 28, {50, 50, 52});
  const Font font(10, 20, 1.3, false, 1, 11);
  const Font title(8, 16, 1.1, true, 4, 12);
  // This face has four offsets, so x is given in quarter pixels; the terminal's own font has one,
  // and its x is in whole pixels.
  title.Text(canvas, 860 * 4, 6, "me@box: ~/src/project", {200, 200, 200});
  Words words(13);
  Rng& rng = words.Random();
  const int cell = font.Advance('n');
  for (int y = 36; y + 20 <= 1080; y += 20) {
    int x = 8;
    // Values 3 to 5 fall to the default, so about half the rows are log lines.
    switch (rng.Below(6)) {
      case 0: {  // a prompt and a command
        x = font.Text(canvas, x, y, "me@box", kGreen);
        x = font.Text(canvas, x, y, ":", kText);
        x = font.Text(canvas, x, y, "~/src/" + words.Next(), kBlue);
        x = font.Text(canvas, x, y, "$ ", kText);
        x = font.Text(canvas, x, y, words.Next() + " -" + words.Next().substr(0, 1) + " ", kText);
        font.Text(canvas, x, y, words.Next() + "/" + words.Next() + ".c", kText);
        break;
      }
      case 1:  // a listing in columns
        // Columns are 24 cells, or 240 pixels, apart, so eight fill the 1920. A longer name is not
        // cut: the next column is drawn over its tail.
        for (int col = 0; col < 8; ++col) {
          const bool dir = rng.Below(3) == 0;
          font.Text(canvas, x + col * 24 * cell, y, words.Next() + (dir ? "" : ".txt"),
                    dir ? kBlue : kText);
        }
        break;
      case 2: {  // a hex dump
        x = font.Text(canvas, x, y, words.Number(8) + ": ", kYellow);
        std::string hex;
        for (int i = 0; i < 16; ++i) {
          const char* digits = "0123456789abcdef";
          hex += digits[rng.Below(16)];
          // The second digit is 0 in at least three pairs of four, so pairs such as "a0 " recur
          // along the dump.
          hex += digits[rng.Below(4) == 0 ? rng.Below(16) : 0];
          hex += ' ';
        }
        font.Text(canvas, x, y, hex, kText);
        break;
      }
      default: {  // a log line
        x = font.Text(canvas, x, y,
                      "2026-12-" + words.Number(2) + " " + words.Number(2) + ":" + words.Number(2) +
                          ":" + words.Number(2) + " ",
                      kText);
        const bool error = rng.Below(8) == 0;
        // Both labels are six characters long, so in this monospaced font the message starts in
        // the same column.
        x = font.Text(canvas, x, y, error ? "ERROR " : "INFO  ", error ? kRed : kGreen);
        while (x < 1700) x = font.Text(canvas, x, y, words.Next() + " ", kText);
        break;
      }
    }
  }
  return canvas.Take();
}

RgbaPixels Editor() {
  constexpr Rgb kBack{255, 255, 255}, kText{51, 51, 51}, kKeyword{0, 0, 255}, kString{163, 21, 21},
      kComment{0, 128, 0}, kNumber{9, 134, 88}, kType{38, 127, 153}, kGutter{140, 140, 140};
  Canvas canvas(2560, 1440, kBack);
  canvas.Fill(0, 0, 2560, 36, {236, 236, 236});    // tabs
  canvas.Fill(0, 36, 300, 1404, {243, 243, 243});  // the file tree
  canvas.Fill(0, 1416, 2560, 24, {0, 122, 204});   // the status bar
  const Font font(9, 18, 1.2, false, 1, 21);
  const Font ui(8, 16, 1.1, true, 4, 22);
  Words words(23);
  Rng& rng = words.Random();
  for (int i = 0, x = 310 * 4; i < 6; ++i) {
    // The gap of 120 is in quarter pixels, 30 pixels between tab titles.
    x = ui.Text(canvas, x, 10, words.Next() + ".cpp", kText) + 120;
  }
  for (int y = 44; y + 16 < 1410; y += 22) {
    ui.Text(canvas, (12 + 12 * static_cast<int>(rng.Below(4))) * 4, y, words.Next() + ".h", kText);
  }
  ui.Text(canvas, 12 * 4, 1420, "Ln 12, Col 4  UTF-8  LF  C++", {255, 255, 255});
  constexpr std::string_view kKeywords[] = {"if", "for", "return", "const", "auto", "while"};
  constexpr std::string_view kTypes[] = {"int", "std::string", "Result", "bool", "std::size_t"};
  const int cell = font.Advance('n');
  // Carried from line to line and kept within 0 to 5. An opening line is drawn at the current
  // depth and indents those after it.
  int depth = 0;
  for (int line = 1, y = 44; y + 18 <= 1410; ++line, y += 18) {
    // Filled before the line's number and text, which it would otherwise cover.
    if (line == 14) canvas.Fill(300, y, 2260, 18, {245, 245, 245});  // the cursor's line
    font.Text(canvas,
              310 + (line < 10    ? 3
                     : line < 100 ? 2
                                  : 1) *
                        cell,
              y, std::to_string(line), kGutter);
    int x = 370 + depth * 4 * cell;
    switch (rng.Below(7)) {
      case 0:
        font.Text(canvas, x, y, "// " + words.Next() + " " + words.Next() + " " + words.Next(),
                  kComment);
        break;
      case 1:
        x = font.Text(canvas, x, y, kTypes[rng.Below(std::size(kTypes))], kType);
        x = font.Text(canvas, x, y, " " + words.Next() + "(", kText);
        x = font.Text(canvas, x, y, "const ", kKeyword);
        font.Text(canvas, x, y, "Options& options) {", kText);
        depth = std::min(depth + 1, 5);
        break;
      case 2:
        x = font.Text(canvas, x, y, kKeywords[rng.Below(std::size(kKeywords))], kKeyword);
        x = font.Text(canvas, x, y, " (" + words.Next() + " == ", kText);
        x = font.Text(canvas, x, y, words.Number(static_cast<int>(1 + rng.Below(3))), kNumber);
        font.Text(canvas, x, y, ") {", kText);
        depth = std::min(depth + 1, 5);
        break;
      case 3:
        // Lowered before drawing, so the brace stands one level out: at depth 2 it goes to 370 +
        // 36 = 406, not to the x computed above.
        if (depth > 0) --depth;
        font.Text(canvas, 370 + depth * 4 * cell, y, "}", kText);
        break;
      case 4:
        x = font.Text(canvas, x, y, words.Next() + "." + words.Next() + "(", kText);
        x = font.Text(canvas, x, y, "\"" + words.Next() + " " + words.Next() + "\"", kString);
        font.Text(canvas, x, y, ");", kText);
        break;
      default:
        x = font.Text(canvas, x, y, "auto ", kKeyword);
        font.Text(canvas, x, y,
                  words.Next() + " = " + words.Next() + "->" + words.Next() + "(" + words.Next() +
                      ", " + words.Next() + ");",
                  kText);
        break;
    }
  }
  return canvas.Take();
}

RgbaPixels Document() {
  constexpr Rgb kDesk{128, 128, 128}, kPage{255, 255, 255}, kInk{32, 32, 32};
  Canvas canvas(1920, 1200, kDesk);
  canvas.Fill(0, 0, 1920, 40, {245, 245, 245});
  canvas.Fill(410, 60, 1100, 1140, kPage);
  constexpr int kOffsets = 4;
  const Font body(7, 13, 1.0, true, kOffsets, 31);
  const Font heading(11, 20, 1.8, true, kOffsets, 32);
  Words words(33);
  Rng& rng = words.Random();
  // Margins in the font's units: 2040 to 5640 quarter pixels, a column 900 pixels wide.
  const int left = 510 * kOffsets, right = 1410 * kOffsets;
  int y = 120;
  while (y + 13 < 1180) {
    if (rng.Below(5) == 0) {
      std::string title = words.Next() + " " + words.Next();
      // Words begin with a lowercase consonant from kOnsets, so this arithmetic yields a capital.
      title[0] = static_cast<char>(title[0] - 'a' + 'A');
      heading.Text(canvas, left, y, title, kInk);
      y += 30;
    }
    const int lines = 3 + static_cast<int>(rng.Below(8));
    for (int i = 0; i < lines && y + 13 < 1180; ++i, y += 15) {
      // Justified: the words of the line, then the spaces spread out.
      std::vector<std::string> line;
      int width = 0;
      for (;;) {
        const std::string& w = words.Next();
        const int extra = body.Advance(' ') + body.Measure(w);
        // The word that does not fit is dropped, not carried to the next line. Each word adds a
        // positive width, so the loop ends.
        if (width + extra > right - left) break;
        line.push_back(w);
        width += extra;
      }
      const bool last = i == lines - 1;
      // Shares the leftover width among the gaps: 100 units over 11 words add 10 to each. The
      // division drops any remainder. A paragraph's last line keeps plain spaces, and the size
      // test keeps the divisor above zero.
      const int gap = body.Advance(' ') +
                      (last || line.size() < 2 ? 0 : (right - left - width) / int(line.size() - 1));
      int x = left;
      // Gaps are in quarter pixels, so the same word can land on different offsets and come out
      // with different edge pixels.
      for (const std::string& w : line) x = body.Text(canvas, x, y, w, kInk) + gap;
    }
    y += 10;
  }
  return canvas.Take();
}

}  // namespace

std::vector<NamedScreen> MakeTextScreens() {
  std::vector<NamedScreen> screens;
  // The names are keys into the size test's table of ceilings; renaming a screen here without its
  // entry there makes that test fail.
  screens.push_back({"text-terminal-dark-1080p", Terminal()});
  screens.push_back({"text-editor-light-1440p", Editor()});
  screens.push_back({"text-document-1200p", Document()});
  return screens;
}

}  // namespace bench
