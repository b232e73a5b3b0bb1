// Encoder benchmarks on real screenshots and on made-up screens of text.
//
//   bench_png [IMAGE.png ...] [--out DIR] [benchmark flags]
//
// Without images, every PNG in the shared bench-images folder and the
// made-up screens of text_screens.h and photo_screens.h. Each image is made opaque and said to be
// so, as a capture is. Per image, one benchmark times, interleaved: our whole encoder; zlib level
// 6, libdeflate levels 1 to 12 and our deflate, each alone on the rows our encoder filtered (zlib's
// is the old floor, libdeflate the fastest one-thread peer at a similar ratio, built as its own
// build makes it; it has no streaming interface, so it compresses all rows in one call, its
// compressor's allocation included as our encoder's is); libpng at its defaults on RGB rows.
// Further: BgraToRgba against memcpy of the same bytes, and the memory an
// encode allocates at two heights of the same width. A summary table follows
// on standard error, so that standard output holds only the benchmark
// library's report (JSON, say). --out DIR writes each image as our encoder
// makes it. Times are the thread's CPU time (see Clock), the reported ratios
// medians of per-iteration ratios.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/libpng_codec.h"
#include "bench/photo_screens.h"
#include "bench/text_screens.h"
#include "capture/image.h"
#include "deflate/deflate.h"
#include "deflate/testing/zlib_reference.h"
#include "png/png.h"
#include "tests/support/png_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The thread's CPU time, user and system: other load on the machine does not
// count, page faults do.
struct Clock {
  using time_point = double;
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
};

struct BenchImage {
  std::string name;
  bench::RgbaPixels pixels;  // opaque
  Bytes rgb;                 // libpng's input
  Bytes filtered;            // the rows our encoder filtered, type bytes included
  Bytes ours;                // our encoding
  Bytes libpng;              // libpng's encoding

  png::ImageView View() const {
    return {.pixels = pixels.rgba.data(),
            .width = pixels.width,
            .height = pixels.height,
            .stride = static_cast<std::size_t>(pixels.width) * 4,
            .knownOpaque = true};
  }
};

class VectorSink : public png::Sink {
 public:
  explicit VectorSink(Bytes& out) : out_(out) { out_.clear(); }
  base::Error Write(std::span<const std::uint8_t> bytes) override {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return {};
  }

 private:
  Bytes& out_;
};

class DiscardSink : public png::Sink {
 public:
  base::Error Write(std::span<const std::uint8_t> bytes) override {
    size += bytes.size();
    return {};
  }
  std::size_t size = 0;
};

// Our deflate's output into a buffer that has room for all of it, as zlib's
// goes into one for the floor.
class BufferConsumer : public deflate::Consumer {
 public:
  explicit BufferConsumer(Bytes& out) : out_(out) {}
  base::Error Consume(std::span<const std::uint8_t> bytes) override {
    if (bytes.size() > out_.size() - size) return "bench: deflate output buffer full";
    std::memcpy(out_.data() + size, bytes.data(), bytes.size());
    size += bytes.size();
    return {};
  }
  std::size_t size = 0;

 private:
  Bytes& out_;
};

double Seconds(double start) { return Clock::now() - start; }

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double TimeOurs(const BenchImage& image, Bytes& out) {
  const auto start = Clock::now();
  VectorSink sink(out);
  const base::Error error = png::Encode(image.View(), sink);
  const double seconds = Seconds(start);
  if (error.Failed()) {
    std::fprintf(stderr, "%s: %s\n", image.name.c_str(), error.Message().c_str());
  }
  return seconds;
}

// out must have room for DeflateBound of the input.
double TimeZlib(const Bytes& filtered, Bytes& out, std::size_t& size) {
  const auto start = Clock::now();
  size = zlibref::DeflateInto(filtered, out);
  return Seconds(start);
}

double TimeDeflate(const Bytes& filtered, Bytes& out, std::size_t& size) {
  const auto start = Clock::now();
  BufferConsumer consumer(out);
  deflate::Encoder encoder(consumer);
  base::Error error = encoder.Write(filtered);
  if (!error.Failed()) error = encoder.Finish();
  const double seconds = Seconds(start);
  if (error.Failed()) std::fprintf(stderr, "%s\n", error.Message().c_str());
  size = consumer.size;
  return seconds;
}

// libdeflate's levels in the comparison, all of them: our settings search
// deeper than its level 6, so a level on either side may beat ours on both
// time and size, and its curve at our size may lie anywhere along them (on
// text, between its near-optimal levels 10 to 12).
constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 12;
constexpr int kLevels = kLastLevel - kFirstLevel + 1;
constexpr int kLevel6 = 6 - kFirstLevel;
// Levels 10 to 12 take 5 to 50 times our time: timed in every iteration,
// they would make the run an hour long. They are timed in the first of each
// repetition's iterations and every kSlowEvery-th after it.
constexpr int kFirstSlowLevel = 10;
constexpr int kSlowEvery = 8;

// Whether the level (an index into the levels) is timed in the iteration of
// a repetition counted from 0.
bool LevelTimed(int i, std::int64_t iteration) {
  return kFirstLevel + i < kFirstSlowLevel || iteration % kSlowEvery == 0;
}
// How many times it is timed in a repetition of that many iterations.
std::ptrdiff_t TimesLevelTimed(int i, std::int64_t iterations) {
  return static_cast<std::ptrdiff_t>(
      kFirstLevel + i < kFirstSlowLevel ? iterations : (iterations + kSlowEvery - 1) / kSlowEvery);
}

// out must have room for libdeflate's bound of the input at every level.
double TimeLibdeflate(int level, const Bytes& filtered, Bytes& out, std::size_t& size) {
  const auto start = Clock::now();
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  size = libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(), out.data(),
                                  out.size());
  libdeflate_free_compressor(compressor);
  return Seconds(start);
}

std::size_t LibdeflateBound(std::size_t n) {
  std::size_t bound = 0;
  for (int level = kFirstLevel; level <= kLastLevel; ++level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    bound = std::max(bound, libdeflate_zlib_compress_bound(compressor, n));
    libdeflate_free_compressor(compressor);
  }
  return bound;
}

// libdeflate's levels against our deflate, from their median times and
// sizes: which levels are both faster and at most our size, and libdeflate's
// curve at our size: the time interpolated geometrically, by size, between
// the fastest level whose output is at least ours and the fastest whose
// output is at most ours (0 where no level is on one side).
struct Frontier {
  std::string dominating;  // "-" for none, else the levels, as "5,6"
  int dominatingCount = 0;
  double timeAtOurSize = 0;
};

Frontier CompareWithLevels(double ourTime, std::size_t ourSize,
                           const std::array<double, kLevels>& times,
                           const std::array<std::size_t, kLevels>& sizes) {
  Frontier f;
  int bigger = -1, smaller = -1;  // the fastest level on each side
  for (int i = 0; i < kLevels; ++i) {
    if (times[i] < ourTime && sizes[i] <= ourSize) {
      f.dominating += (f.dominatingCount++ == 0 ? "" : ",") + std::to_string(kFirstLevel + i);
    }
    if (sizes[i] >= ourSize && (bigger < 0 || times[i] < times[bigger])) bigger = i;
    if (sizes[i] <= ourSize && (smaller < 0 || times[i] < times[smaller])) smaller = i;
  }
  if (f.dominatingCount == 0) f.dominating = "-";
  if (bigger < 0 || smaller < 0) return f;
  if (sizes[bigger] == sizes[smaller]) {
    f.timeAtOurSize = std::min(times[bigger], times[smaller]);
    return f;
  }
  const double along =
      std::log(static_cast<double>(sizes[bigger]) / static_cast<double>(ourSize)) /
      std::log(static_cast<double>(sizes[bigger]) / static_cast<double>(sizes[smaller]));
  f.timeAtOurSize = times[bigger] * std::pow(times[smaller] / times[bigger], along);
  return f;
}

double TimeLibpng(const BenchImage& image, Bytes& out) {
  const auto start = Clock::now();
  bench::EncodeWithLibpng(image.rgb.data(), image.pixels.width, image.pixels.height, out);
  return Seconds(start);
}

// Every iteration's times and ratios, over all repetitions, for the summary.
struct EncodeLog {
  std::vector<double> ours, zlib, deflate, libpng;
  std::array<std::vector<double>, kLevels> libdeflate;
  std::vector<double> deflateOverZlib, deflateOverLibdeflate, oursOverZlib, oursOverDeflate,
      oursOverLibpng;
  std::size_t zlibBytes = 0, deflateBytes = 0;
  std::array<std::size_t, kLevels> libdeflateBytes{};
};
std::map<std::string, EncodeLog> encodeLogs;
std::map<std::string, std::vector<double>> copyLogs;
std::map<std::string, std::size_t> memoryPeaks;

void BM_Encode(benchmark::State& state, const BenchImage* image) {
  Bytes ours, zlibOut(zlibref::DeflateBound(image->filtered.size())), deflateOut(zlibOut.size()),
      libdeflateOut(LibdeflateBound(image->filtered.size())), libpng;
  ours.reserve(image->ours.size() * 2);
  libpng.reserve(image->libpng.size() * 2);
  EncodeLog& log = encodeLogs[image->name];
  // The timings that are compared take turns at going first, so that none
  // of them always finds the caches in the state another one left: our
  // encoder, zlib, our deflate, then libdeflate's levels.
  constexpr int kCompared = 3 + kLevels;
  int turn = 0;
  std::int64_t iteration = 0;
  for (auto _ : state) {
    double tOurs = 0, tZlib = 0, tDeflate = 0;
    std::array<double, kLevels> tLevels{};
    for (int k = 0; k < kCompared; ++k) {
      const int which = (turn + k) % kCompared;
      if (which >= 3 && !LevelTimed(which - 3, iteration)) continue;
      switch (which) {
        case 0:
          tOurs = TimeOurs(*image, ours);
          break;
        case 1:
          tZlib = TimeZlib(image->filtered, zlibOut, log.zlibBytes);
          break;
        case 2:
          tDeflate = TimeDeflate(image->filtered, deflateOut, log.deflateBytes);
          break;
        default:
          tLevels[which - 3] = TimeLibdeflate(kFirstLevel + which - 3, image->filtered,
                                              libdeflateOut, log.libdeflateBytes[which - 3]);
          break;
      }
    }
    turn = (turn + 1) % kCompared;
    const double tLibpng = TimeLibpng(*image, libpng);
    state.SetIterationTime(tOurs);
    log.ours.push_back(tOurs);
    log.zlib.push_back(tZlib);
    log.deflate.push_back(tDeflate);
    for (int i = 0; i < kLevels; ++i) {
      if (LevelTimed(i, iteration)) log.libdeflate[i].push_back(tLevels[i]);
    }
    ++iteration;
    log.libpng.push_back(tLibpng);
    log.deflateOverZlib.push_back(tDeflate / tZlib);
    log.deflateOverLibdeflate.push_back(tDeflate / tLevels[kLevel6]);
    log.oursOverZlib.push_back(tOurs / tZlib);
    log.oursOverDeflate.push_back(tOurs / tDeflate);
    log.oursOverLibpng.push_back(tOurs / tLibpng);
  }
  // The counters of this repetition only: the iterations it added.
  const auto n = static_cast<std::ptrdiff_t>(state.iterations());
  const auto recent = [&](const std::vector<double>& all) {
    return Median(
        std::vector<double>(all.end() - std::min<std::ptrdiff_t>(n, all.size()), all.end()));
  };
  std::array<double, kLevels> levelTimes{};
  for (int i = 0; i < kLevels; ++i) {
    const auto& all = log.libdeflate[i];
    levelTimes[i] = Median(std::vector<double>(all.end() - TimesLevelTimed(i, n), all.end()));
  }
  const double deflateTime = recent(log.deflate);
  const Frontier frontier =
      CompareWithLevels(deflateTime, log.deflateBytes, levelTimes, log.libdeflateBytes);
  const auto ratio = [](std::size_t a, std::size_t b) {
    return static_cast<double>(a) / static_cast<double>(b);
  };
  state.counters["deflate_vs_zlib"] = recent(log.deflateOverZlib);
  state.counters["size_vs_zlib"] = ratio(log.deflateBytes, log.zlibBytes);
  state.counters["deflate_vs_libdeflate6"] = recent(log.deflateOverLibdeflate);
  state.counters["size_vs_libdeflate6"] = ratio(log.deflateBytes, log.libdeflateBytes[kLevel6]);
  // Each level's time and size, so that a screen's place on libdeflate's
  // curve can be read off the report (libdeflate6_ms, libdeflate6_bytes...).
  for (int i = 0; i < kLevels; ++i) {
    const std::string level = "libdeflate" + std::to_string(kFirstLevel + i);
    state.counters[level + "_ms"] = levelTimes[i] * 1e3;
    state.counters[level + "_bytes"] = static_cast<double>(log.libdeflateBytes[i]);
  }
  // How many of libdeflate's levels are both faster than our deflate and at
  // most its size: any is a loss, whatever level 6 alone says.
  state.counters["libdeflate_levels_dominating"] = frontier.dominatingCount;
  // libdeflate's time for our size over ours, where its levels bracket it.
  state.counters["libdeflate_curve_vs_deflate"] = frontier.timeAtOurSize / deflateTime;
  state.counters["vs_floor"] = recent(log.oursOverZlib);
  state.counters["vs_deflate"] = recent(log.oursOverDeflate);
  state.counters["vs_libpng"] = recent(log.oursOverLibpng);
  state.counters["zlib_ms"] = recent(log.zlib) * 1e3;
  state.counters["deflate_ms"] = deflateTime * 1e3;
  state.counters["libpng_ms"] = recent(log.libpng) * 1e3;
  state.counters["bytes"] = static_cast<double>(ours.size());
  state.counters["zlib_bytes"] = static_cast<double>(log.zlibBytes);
  state.counters["deflate_bytes"] = static_cast<double>(log.deflateBytes);
  state.counters["libpng_bytes"] = static_cast<double>(libpng.size());
  state.counters["size_vs_libpng"] = ratio(ours.size(), libpng.size());
  state.SetBytesProcessed(state.iterations() * image->pixels.width * image->pixels.height * 4);
}

// BgraToRgba returns a new buffer; the memcpy it is set against copies the
// same bytes into a new buffer of the same kind ("fresh"), and into one that
// is kept ("warm"), which leaves out the allocation and its page faults.
void BM_BgraToRgba(benchmark::State& state, std::int64_t width, std::int64_t height) {
  const std::size_t n = static_cast<std::size_t>(width * height) * 4;
  Bytes bgra(n);
  std::mt19937 rng(1);
  for (auto& b : bgra) b = static_cast<std::uint8_t>(rng());
  capture::PixelBuffer warm(n);
  const std::string name = std::to_string(width) + "x" + std::to_string(height);
  std::vector<double> vsFresh, vsWarm;
  for (auto _ : state) {
    auto start = Clock::now();
    capture::PixelBuffer converted = capture::BgraToRgba(bgra.data(), n);
    const double tConvert = Seconds(start);
    benchmark::DoNotOptimize(converted.data());

    start = Clock::now();
    capture::PixelBuffer copied(n);
    std::memcpy(copied.data(), bgra.data(), n);
    const double tFresh = Seconds(start);
    benchmark::DoNotOptimize(copied.data());

    start = Clock::now();
    std::memcpy(warm.data(), bgra.data(), n);
    const double tWarm = Seconds(start);
    benchmark::DoNotOptimize(warm.data());
    benchmark::ClobberMemory();

    state.SetIterationTime(tConvert);
    vsFresh.push_back(tConvert / tFresh);
    vsWarm.push_back(tConvert / tWarm);
    copyLogs["fresh " + name].push_back(tConvert / tFresh);
    copyLogs["warm " + name].push_back(tConvert / tWarm);
  }
  state.counters["vs_memcpy"] = Median(vsFresh);
  state.counters["vs_memcpy_warm"] = Median(vsWarm);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

// An opaque image of the given size made of copies of source.
bench::RgbaPixels Tile(const bench::RgbaPixels& source, std::int64_t width, std::int64_t height) {
  bench::RgbaPixels out{width, height, Bytes(static_cast<std::size_t>(width * height) * 4)};
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t x = 0; x < width; ++x) {
      const std::uint8_t* p =
          source.rgba.data() +
          static_cast<std::size_t>((y % source.height) * source.width + x % source.width) * 4;
      std::uint8_t* q = out.rgba.data() + static_cast<std::size_t>(y * width + x) * 4;
      std::memcpy(q, p, 3);
      q[3] = 255;
    }
  }
  return out;
}

void BM_Memory(benchmark::State& state, const bench::RgbaPixels* image) {
  const png::ImageView view{.pixels = image->rgba.data(),
                            .width = image->width,
                            .height = image->height,
                            .stride = static_cast<std::size_t>(image->width) * 4,
                            .knownOpaque = true};
  std::size_t peak = 0;
  std::size_t size = 0;
  for (auto _ : state) {
    DiscardSink sink;
    const bench::AllocationScope scope;
    benchmark::DoNotOptimize(png::Encode(view, sink));
    peak = scope.PeakBytes();
    size = sink.size;
  }
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["bytes"] = static_cast<double>(size);
  memoryPeaks[std::to_string(image->width) + "x" + std::to_string(image->height)] = peak;
}

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// One row an image; the last two rows the median and the worst of each ratio
// (the worst being the largest, but for libdeflate's time at our size, where
// it is the smallest), and how many images some level of libdeflate beats.
void PrintSummary(const std::vector<BenchImage>& images) {
  std::fprintf(stderr, "\n%-28s %7s %7s %7s %6s %6s %9s %7s %7s %7s %-11s %6s %7s %6s %6s %6s\n",
               "image", "zlib", "ours", "ldefl6", "o/zlib", "o/ld6", "ours B", "sz/zlib", "ld6/zl",
               "sz/ld6", "beaten by", "curve", "encode", "/floor", "/defl", "/lpng");
  constexpr std::size_t kColumns = 9;
  constexpr std::size_t kCurve = 5;
  std::array<std::vector<double>, kColumns> columns;
  auto put = [&](std::size_t column, double value) {
    if (value != 0) columns[column].push_back(value);
    return value;
  };
  int beaten = 0;
  for (const BenchImage& image : images) {
    const EncodeLog& log = encodeLogs[image.name];
    if (log.ours.empty()) continue;
    std::array<double, kLevels> levelTimes{};
    for (int i = 0; i < kLevels; ++i) levelTimes[i] = Median(log.libdeflate[i]);
    const double deflateTime = Median(log.deflate);
    const Frontier frontier =
        CompareWithLevels(deflateTime, log.deflateBytes, levelTimes, log.libdeflateBytes);
    if (frontier.dominatingCount > 0) ++beaten;
    const auto zlibBytes = static_cast<double>(log.zlibBytes);
    const auto deflateBytes = static_cast<double>(log.deflateBytes);
    const auto level6Bytes = static_cast<double>(log.libdeflateBytes[kLevel6]);
    std::fprintf(stderr,
                 "%-28s %7.1f %7.1f %7.1f %6.3f %6.3f %9zu %7.4f %7.4f %7.4f %-11s %6.3f %7.1f "
                 "%6.3f %6.3f %6.3f\n",
                 image.name.c_str(), Median(log.zlib) * 1e3, deflateTime * 1e3,
                 levelTimes[kLevel6] * 1e3, put(0, Median(log.deflateOverZlib)),
                 put(1, Median(log.deflateOverLibdeflate)), log.deflateBytes,
                 put(2, deflateBytes / zlibBytes), put(3, level6Bytes / zlibBytes),
                 put(4, deflateBytes / level6Bytes), frontier.dominating.c_str(),
                 put(kCurve, frontier.timeAtOurSize / deflateTime), Median(log.ours) * 1e3,
                 put(6, Median(log.oursOverZlib)), put(7, Median(log.oursOverDeflate)),
                 put(8, Median(log.oursOverLibpng)));
  }
  if (!columns[0].empty()) {
    for (const bool worst : {false, true}) {
      std::array<double, kColumns> v{};
      for (std::size_t c = 0; c < kColumns; ++c) {
        if (columns[c].empty()) continue;
        const auto [low, high] = std::minmax_element(columns[c].begin(), columns[c].end());
        v[c] = !worst ? Median(columns[c]) : c == kCurve ? *low : *high;
      }
      std::fprintf(stderr,
                   "%-28s %7s %7s %7s %6.3f %6.3f %9s %7.4f %7.4f %7.4f %-11s %6.3f %7s %6.3f "
                   "%6.3f %6.3f\n",
                   worst ? "worst image" : "median over the images", "", "", "", v[0], v[1], "",
                   v[2], v[3], v[4], worst ? (std::to_string(beaten) + " beaten").c_str() : "",
                   v[kCurve], "", v[6], v[7], v[8]);
    }
  }
  std::fprintf(stderr,
               "beaten by: libdeflate's levels %d to %d that are both faster than our deflate and "
               "at most its size; curve: libdeflate's time for our size (between its fastest "
               "levels on either side of it) over ours, 0 where no level is on one side\n",
               kFirstLevel, kLastLevel);
  for (const auto& [name, copyRatios] : copyLogs) {
    std::fprintf(stderr, "BgraToRgba / memcpy (%s): %.3f\n", name.c_str(), Median(copyRatios));
  }
  for (const auto& [size, peak] : memoryPeaks) {
    std::fprintf(stderr, "encode allocates at most %zu bytes (%.1f KiB) for %s\n", peak,
                 static_cast<double>(peak) / 1024, size.c_str());
  }
}

// An opaque image, encoded by us and by libpng, and the rows our encoder
// filtered; written to outDir unless that is empty.
bool Prepare(std::string name, bench::RgbaPixels pixels, const std::string& outDir,
             std::vector<BenchImage>& images) {
  BenchImage image;
  image.name = std::move(name);
  image.pixels = std::move(pixels);
  for (std::size_t i = 0; i < image.pixels.rgba.size(); i += 4) {
    image.pixels.rgba[i + 3] = 255;
    image.rgb.insert(image.rgb.end(), &image.pixels.rgba[i], &image.pixels.rgba[i] + 3);
  }
  VectorSink sink(image.ours);
  if (const base::Error error = png::Encode(image.View(), sink); error.Failed()) {
    std::fprintf(stderr, "%s: %s\n", image.name.c_str(), error.Message().c_str());
    return false;
  }
  auto decoded = testsupport::ReadPng(image.ours);
  if (!decoded) {
    std::fprintf(stderr, "%s: our output does not decode: %s\n", image.name.c_str(),
                 decoded.error().Message().c_str());
    return false;
  }
  image.filtered = std::move(decoded->inflated);
  bench::EncodeWithLibpng(image.rgb.data(), image.pixels.width, image.pixels.height, image.libpng);
  if (!outDir.empty() &&
      !WriteFile(std::filesystem::path(outDir) / (image.name + ".png"), image.ours)) {
    std::fprintf(stderr, "cannot write into %s\n", outDir.c_str());
    return false;
  }
  images.push_back(std::move(image));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Repetitions, so that each ratio is reported as a median, unless the
  // command line asks otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5";
  if (std::none_of(args.begin(), args.end(), [](const char* a) {
        return std::strncmp(a, "--benchmark_repetitions", 23) == 0;
      })) {
    args.insert(args.begin() + 1, repetitions.data());
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());

  std::vector<std::string> paths;
  std::string outDir;
  for (int i = 1; i < count; ++i) {
    const std::string arg = args[i];
    if (arg == "--out" && i + 1 < count) {
      outDir = args[++i];
    } else if (arg.starts_with("--")) {
      std::fprintf(stderr, "usage: bench_png [IMAGE.png ...] [--out DIR] [benchmark flags]\n");
      return 2;
    } else {
      paths.push_back(arg);
    }
  }
  const bool defaultSet = paths.empty();
  if (defaultSet) {
    const std::filesystem::path dir = S2P_BENCH_IMAGES;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
      if (entry.path().extension() == ".png") paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) std::fprintf(stderr, "no images in %s\n", dir.string().c_str());
  }

  std::vector<BenchImage> images;
  for (const std::string& path : paths) {
    auto pixels = bench::ReadWithLibpng(path);
    if (!pixels) {
      std::fprintf(stderr, "%s\n", pixels.error().Message().c_str());
      return 2;
    }
    if (!Prepare(std::filesystem::path(path).stem().string(), std::move(*pixels), outDir, images)) {
      return 2;
    }
  }
  if (defaultSet) {
    for (auto make : {bench::MakeTextScreens, bench::MakePhotoScreens}) {
      for (bench::NamedScreen& screen : make()) {
        if (!Prepare(std::move(screen.name), std::move(screen.pixels), outDir, images)) return 2;
      }
    }
  }

  for (const BenchImage& image : images) {
    benchmark::RegisterBenchmark(("encode/" + image.name).c_str(), BM_Encode, &image)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  for (const auto& [w, h] : {std::pair<std::int64_t, std::int64_t>{1920, 1080}, {3840, 2160}}) {
    benchmark::RegisterBenchmark(
        ("bgra_to_rgba/" + std::to_string(w) + "x" + std::to_string(h)).c_str(), BM_BgraToRgba, w,
        h)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  // Two heights of one width: the memory must not grow with the height.
  bench::RgbaPixels pattern;
  if (images.empty()) {
    pattern = {64, 64, Bytes(std::size_t{64} * 64 * 4)};
    std::mt19937 rng(2);
    for (auto& b : pattern.rgba) b = static_cast<std::uint8_t>(rng() % 4 * 60);
  } else {
    pattern = images.front().pixels;
  }
  const bench::RgbaPixels short3840 = Tile(pattern, 3840, 1080);
  const bench::RgbaPixels tall3840 = Tile(pattern, 3840, 4320);
  for (const bench::RgbaPixels* image : {&short3840, &tall3840}) {
    benchmark::RegisterBenchmark(
        ("memory/" + std::to_string(image->width) + "x" + std::to_string(image->height)).c_str(),
        BM_Memory, image)
        ->Iterations(1)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
  }

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary(images);
  return 0;
}
