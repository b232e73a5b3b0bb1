#include "bench/photo_screens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A hash of a lattice point, in [0, 1).
double Lattice(std::int64_t x, std::int64_t y, std::uint64_t seed) {
  std::uint64_t z = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15u ^
                    static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Fu ^
                    seed * 0x165667B19E3779F9u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return static_cast<double>((z ^ (z >> 31)) >> 11) / 9007199254740992.0;
}

// Value noise: the lattice's values, smoothly interpolated; in [0, 1).
double Noise(double x, double y, std::uint64_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
  const double tx = x - fx, ty = y - fy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
  const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
  return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

// Octaves of noise, each half the size and half the weight of the one
// before; in [0, 1).
double Fractal(double x, double y, double scale, int octaves, std::uint64_t seed) {
  double sum = 0, weight = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * Noise(x / scale, y / scale, seed + static_cast<std::uint64_t>(i));
    total += weight;
    weight *= 0.5;
    scale *= 0.5;
  }
  return sum / total;
}

// Roughly normal noise, mean 0 and deviation 1, per pixel.
double Grain(std::int64_t x, std::int64_t y, std::uint64_t seed) {
  return (Lattice(x, y, seed) + Lattice(x, y, seed + 1) + Lattice(x, y, seed + 2) - 1.5) * 2.0;
}

struct Color {
  double r, g, b;
};

Color Mix(Color a, Color b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// t in [0, 1] along the colours of a palette.
template <std::size_t N>
Color Along(const std::array<Color, N>& palette, double t) {
  t = std::clamp(t, 0.0, 1.0) * (N - 1);
  const auto i = std::min(static_cast<std::size_t>(t), N - 2);
  return Mix(palette[i], palette[i + 1], t - static_cast<double>(i));
}

class Image {
 public:
  Image(int width, int height)
      : pixels_{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 255)} {}
  int Width() const { return static_cast<int>(pixels_.width); }
  int Height() const { return static_cast<int>(pixels_.height); }
  void Set(int x, int y, Color c) {
    std::uint8_t* p = pixels_.rgba.data() + (std::size_t(y) * Width() + x) * 4;
    p[0] = Byte(c.r);
    p[1] = Byte(c.g);
    p[2] = Byte(c.b);
  }
  Color Get(int x, int y) const {
    const std::uint8_t* p = pixels_.rgba.data() + (std::size_t(y) * Width() + x) * 4;
    return {double(p[0]), double(p[1]), double(p[2])};
  }
  void Fill(int x0, int y0, int w, int h, Color c) {
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) Set(x, y, c);
    }
  }
  RgbaPixels Take() { return std::move(pixels_); }

 private:
  static std::uint8_t Byte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  }
  RgbaPixels pixels_;
};

// Oil paint on canvas: broad fields of a few colours, strokes that run in
// three directions across them, the weave of the canvas under the paint
// (threads about five pixels apart, each a little lighter or darker), and
// fine noise.
Color CanvasPainting(int x, int y, std::uint64_t seed) {
  static constexpr std::array<Color, 5> kPaint = {Color{38, 52, 88}, Color{70, 112, 140},
                                                  Color{196, 170, 112}, Color{170, 84, 52},
                                                  Color{236, 222, 190}};
  double field = Fractal(x, y, 420, 4, seed);
  // Strokes: noise stretched along a direction, in three layers whose
  // weights change slowly across the picture.
  double strokes = 0, weights = 0;
  for (int layer = 0; layer < 3; ++layer) {
    const double angle = kPi * (0.12 + 0.29 * layer);
    const double u = x * std::cos(angle) + y * std::sin(angle);
    const double v = -x * std::sin(angle) + y * std::cos(angle);
    const double weight = std::pow(Fractal(x, y, 260, 2, seed + 10 + layer), 3);
    strokes += weight * Fractal(u, v * 14, 90, 4, seed + 20 + layer);
    weights += weight;
  }
  strokes /= weights;
  const Color paint = Along(kPaint, 0.15 + 0.7 * field + 0.5 * (strokes - 0.5));
  const double warp = 0.5 + 0.5 * std::sin(2 * kPi * x / 5.0);
  const double weft = 0.5 + 0.5 * std::sin(2 * kPi * y / 5.0);
  const double thread = Lattice(x / 5, 0, seed + 30) * warp + Lattice(0, y / 5, seed + 31) * weft;
  const double light = 0.86 + 0.1 * thread + 0.04 * Grain(x, y, seed + 40);
  const double fine = 1.5 * Grain(x, y, seed + 50);
  return {paint.r * light + fine, paint.g * light + fine, paint.b * light + fine};
}

// A photograph out of focus: a sky that darkens upwards, hills of soft
// colour, discs of light where highlights were blurred, and the sensor's
// noise.
Color BlurredPhoto(int x, int y, int width, int height, std::uint64_t seed) {
  static constexpr std::array<Color, 4> kLand = {Color{34, 48, 30}, Color{76, 98, 52},
                                                 Color{142, 132, 88}, Color{196, 184, 150}};
  const double fy = double(y) / height;
  const double horizon = 0.45 + 0.12 * (Fractal(x, 0, width / 3.0, 3, seed) - 0.5);
  Color c = fy < horizon ? Mix(Color{92, 132, 190}, Color{214, 220, 226}, fy / horizon)
                         : Along(kLand, Fractal(x, y, height / 4.0, 4, seed + 1) * 1.2 - 0.1 +
                                            0.3 * (fy - horizon));
  // Highlights: soft discs on a coarse grid, most cells empty.
  const double cell = height / 9.0;
  const auto cx = static_cast<std::int64_t>(x / cell), cy = static_cast<std::int64_t>(y / cell);
  for (std::int64_t j = cy - 1; j <= cy + 1; ++j) {
    for (std::int64_t i = cx - 1; i <= cx + 1; ++i) {
      if (Lattice(i, j, seed + 2) > 0.3) continue;
      const double px = (static_cast<double>(i) + Lattice(i, j, seed + 3)) * cell,
                   py = (static_cast<double>(j) + Lattice(i, j, seed + 4)) * cell;
      const double radius = cell * (0.4 + 0.5 * Lattice(i, j, seed + 5));
      const double d = std::hypot(x - px, y - py) / radius;
      if (d < 1) c = Mix(c, Color{250, 236, 200}, 0.35 * (1 - d * d));
    }
  }
  const double noise = 1.8 * Grain(x, y, seed + 6);
  return {c.r + noise + 0.6 * Grain(x, y, seed + 7), c.g + noise,
          c.b + noise + 0.6 * Grain(x, y, seed + 8)};
}

// A smooth gradient between two colours, darker towards the corners, under
// film grain of about four levels.
Color GrainedGradient(int x, int y, int width, int height, std::uint64_t seed) {
  const double t = (double(x) / width * 0.7 + double(y) / height * 0.3);
  const Color c = Mix(Color{46, 38, 86}, Color{232, 128, 92}, t);
  const double dx = double(x) / width - 0.5, dy = double(y) / height - 0.5;
  const double vignette = 1 - 0.8 * (dx * dx + dy * dy);
  const double grain = 4 * Grain(x, y, seed) + 2 * Grain(x / 2, y / 2, seed + 3);
  return {c.r * vignette + grain, c.g * vignette + grain, c.b * vignette + grain * 0.8};
}

template <class Paint>
RgbaPixels Draw(int width, int height, Paint paint) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.Set(x, y, paint(x, y));
  }
  return image.Take();
}

// A 4K desktop: the painting as wallpaper at 1:1, an editor window of
// coloured lines of code, and a photo viewer showing a blurred photograph.
RgbaPixels PaintedDesktop() {
  constexpr int kWidth = 3840, kHeight = 2160;
  Image image(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) image.Set(x, y, CanvasPainting(x, y, 7));
  }
  // A top bar.
  image.Fill(0, 0, kWidth, 40, Color{24, 24, 28});
  // The editor: a title bar, a gutter, and lines of words in a few colours.
  constexpr int kEditorX = 160, kEditorY = 180, kEditorW = 1700, kEditorH = 1500;
  image.Fill(kEditorX, kEditorY, kEditorW, 44, Color{52, 52, 58});
  image.Fill(kEditorX, kEditorY + 44, kEditorW, kEditorH - 44, Color{30, 30, 34});
  image.Fill(kEditorX, kEditorY + 44, 90, kEditorH - 44, Color{38, 38, 44});
  static constexpr std::array<Color, 4> kInk = {Color{212, 212, 212}, Color{86, 156, 214},
                                                Color{206, 145, 120}, Color{106, 153, 85}};
  Rng rng(11);
  for (int line = kEditorY + 64; line + 22 < kEditorY + kEditorH; line += 30) {
    int x = kEditorX + 110 + 24 * static_cast<int>(rng.Below(5));
    const int end = kEditorX + 200 + static_cast<int>(rng.Below(kEditorW - 300));
    while (x < end) {
      const int word = 12 * (2 + static_cast<int>(rng.Below(9)));
      const Color ink = kInk[rng.Below(4)];
      // Letters as columns of strokes, two pixels wide, of varied height.
      for (int cx = x; cx < std::min(x + word, end); cx += 12) {
        const int top = line + 4 + static_cast<int>(rng.Below(6));
        image.Fill(cx + 2, top, 2, line + 20 - top, ink);
        image.Fill(cx + 6, line + 10, 3, 2 + static_cast<int>(rng.Below(10)), ink);
      }
      x += word + 12;
    }
  }
  // The photo viewer.
  constexpr int kViewerX = 2050, kViewerY = 420, kViewerW = 1600, kViewerH = 1100;
  image.Fill(kViewerX, kViewerY, kViewerW, 44, Color{52, 52, 58});
  for (int y = 0; y < kViewerH - 44; ++y) {
    for (int x = 0; x < kViewerW; ++x) {
      image.Set(kViewerX + x, kViewerY + 44 + y, BlurredPhoto(x, y, kViewerW, kViewerH - 44, 13));
    }
  }
  return image.Take();
}

}  // namespace

std::vector<NamedScreen> MakePhotoScreens() {
  struct Size {
    int width, height;
    const char* tag;
  };
  std::vector<NamedScreen> screens;
  for (const Size size : {Size{1920, 1080, "1080p"}, Size{3840, 2160, "2160p"}}) {
    const int width = size.width, height = size.height;
    const std::string tag = size.tag;
    screens.push_back({"texture-canvas-" + tag,
                       Draw(width, height, [&](int x, int y) { return CanvasPainting(x, y, 1); })});
    screens.push_back({"photo-blurred-" + tag, Draw(width, height, [&](int x, int y) {
                         return BlurredPhoto(x, y, width, height, 3);
                       })});
    if (height == 1080) {
      screens.push_back({"grain-gradient-" + tag, Draw(width, height, [&](int x, int y) {
                           return GrainedGradient(x, y, width, height, 5);
                         })});
    }
  }
  screens.push_back({"desktop-painted-2160p", PaintedDesktop()});
  return screens;
}

}  // namespace bench
