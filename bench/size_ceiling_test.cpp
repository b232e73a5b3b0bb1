// The size of every screen the encoder is measured on, held under a ceiling:
// the bench screenshots and the bench's made-up screens of text, photographs
// and paint. Round trips show that a stream is right, not that it is as small
// as it was; a change that makes the search miss matches it used to find
// passes them all, and fails here. A ceiling is the size recorded when it was
// last set, and a screen may come out up to 0.1 % over it. To change one, set
// it to the size this test prints, and say why in the commit message.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "bench/photo_screens.h"
#include "bench/text_screens.h"
#include "png/crc32.h"
#include "png/png.h"
#include "tests/support/libpng_reader.h"
#include "tests/support/read_file.h"

namespace {

// The PNG file's size in bytes, by screen.
const std::map<std::string, std::size_t> kCeilings = {
    // The bench screenshots.
    {"browser-dark-1047p", 560965},
    {"desktop-wallpaper-1080p", 1404746},
    {"game-1080p", 2338909},
    {"ide-1080p", 270232},
    {"spreadsheet-768p", 108720},
    {"terminal-1440p", 1962323},
    {"web-2160p", 438000},
    // The bench's made-up screens.
    {"text-terminal-dark-1080p", 240091},
    {"text-editor-light-1440p", 216978},
    {"text-document-1200p", 205104},
    {"texture-canvas-1080p", 3885658},
    {"photo-blurred-1080p", 2399257},
    {"grain-gradient-1080p", 2538941},
    {"texture-canvas-2160p", 15531282},
    {"photo-blurred-2160p", 9543157},
    {"desktop-painted-2160p", 9699848},
};

class CountingSink final : public png::Sink {
 public:
  base::Error Write(std::span<const std::uint8_t> bytes) override {
    size += bytes.size();
    crc = png::Crc32(bytes, crc);
    return {};
  }
  std::size_t size = 0;
  std::uint32_t crc = 0;
};

// Encodes the screen, as the program does (every pixel opaque), and checks
// its size against its ceiling.
void ExpectUnderCeiling(const std::string& name, bench::RgbaPixels pixels) {
  SCOPED_TRACE(name);
  for (std::size_t i = 3; i < pixels.rgba.size(); i += 4) pixels.rgba[i] = 255;
  const png::ImageView view{.pixels = pixels.rgba.data(),
                            .width = pixels.width,
                            .height = pixels.height,
                            .stride = static_cast<std::size_t>(pixels.width) * 4,
                            .knownOpaque = true};
  CountingSink sink;
  ASSERT_FALSE(png::Encode(view, sink).Failed());
  const auto ceiling = kCeilings.find(name);
  ASSERT_NE(ceiling, kCeilings.end())
      << "no ceiling for " << name << " (" << sink.size << " bytes)";
  // The CRC tells a change that keeps every stream as it was from one that
  // does not.
  std::printf("%-28s %10zu bytes, ceiling %10zu, CRC %08x\n", name.c_str(), sink.size,
              ceiling->second, sink.crc);
  EXPECT_LE(sink.size, ceiling->second + ceiling->second / 1000)
      << name << " is more than 0.1 % over its ceiling";
}

TEST(SizeCeiling, BenchScreenshots) {
  const std::filesystem::path dir = S2P_BENCH_IMAGES;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no " << dir;
  std::size_t screens = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".png") continue;
    testsupport::LibpngImage image =
        testsupport::DecodeWithLibpng(testsupport::ReadFileBytes(entry.path()));
    ASSERT_TRUE(image.error.empty()) << entry.path() << ": " << image.error;
    ExpectUnderCeiling(entry.path().stem().string(),
                       {image.width, image.height, std::move(image.rgba)});
    ++screens;
  }
  EXPECT_GT(screens, 0u);
}

TEST(SizeCeiling, MadeUpScreens) {
  for (auto make : {bench::MakeTextScreens, bench::MakePhotoScreens}) {
    for (bench::NamedScreen& screen : make()) {
      ExpectUnderCeiling(screen.name, std::move(screen.pixels));
    }
  }
}

}  // namespace
