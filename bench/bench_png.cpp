// Encoder benchmarks on real screenshots.
//
//   bench_png [IMAGE.png ...] [--out DIR] [benchmark flags]
//
// Without images, every PNG in the shared bench-images folder. Each image is
// made opaque, as a capture is. Per image, one benchmark times, pair by pair
// and interleaved: our encoder; zlib level 6 alone on the rows our encoder
// filtered (the floor for our settings); libpng at its defaults on RGB rows.
// Further: BgraToRgba against memcpy of the same bytes, and the memory an
// encode allocates at two heights of the same width. A summary table follows
// the benchmark output. --out DIR writes each image as our encoder makes it.
// Times are the thread's CPU time (see Clock), the reported ratios medians of
// per-pair ratios.

#include <benchmark/benchmark.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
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
#include "capture/image.h"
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
    return {pixels.rgba.data(), pixels.width, pixels.height,
            static_cast<std::size_t>(pixels.width) * 4};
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

// out must have room for deflateBound of the input.
double TimeFloor(const Bytes& filtered, Bytes& out, std::size_t& size) {
  const auto start = Clock::now();
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  z.next_in = const_cast<Bytef*>(filtered.data());
  z.avail_in = static_cast<uInt>(filtered.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  size = z.total_out;
  deflateEnd(&z);
  return Seconds(start);
}

double TimeLibpng(const BenchImage& image, Bytes& out) {
  const auto start = Clock::now();
  bench::EncodeWithLibpng(image.rgb.data(), image.pixels.width, image.pixels.height, out);
  return Seconds(start);
}

// Every pair's ratios, over all repetitions, for the summary.
struct PairLog {
  std::vector<double> ours, floor, libpng, oursOverFloor, oursOverLibpng;
};
std::map<std::string, PairLog> encodeLogs;
std::map<std::string, std::vector<double>> copyLogs;
std::map<std::string, std::size_t> memoryPeaks;

void BM_Encode(benchmark::State& state, const BenchImage* image) {
  Bytes ours, floorOut, libpng;
  ours.reserve(image->ours.size() * 2);
  libpng.reserve(image->libpng.size() * 2);
  {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    floorOut.resize(deflateBound(&z, image->filtered.size()));
    deflateEnd(&z);
  }
  std::size_t floorSize = 0;
  PairLog& log = encodeLogs[image->name];
  std::vector<double> vsFloor, vsLibpng, floorTimes, libpngTimes;
  bool oursFirst = true;
  for (auto _ : state) {
    double tOurs = 0, tFloor = 0;
    if (oursFirst) {
      tOurs = TimeOurs(*image, ours);
      tFloor = TimeFloor(image->filtered, floorOut, floorSize);
    } else {
      tFloor = TimeFloor(image->filtered, floorOut, floorSize);
      tOurs = TimeOurs(*image, ours);
    }
    oursFirst = !oursFirst;
    const double tLibpng = TimeLibpng(*image, libpng);
    state.SetIterationTime(tOurs);
    vsFloor.push_back(tOurs / tFloor);
    vsLibpng.push_back(tOurs / tLibpng);
    floorTimes.push_back(tFloor);
    libpngTimes.push_back(tLibpng);
    log.ours.push_back(tOurs);
    log.floor.push_back(tFloor);
    log.libpng.push_back(tLibpng);
    log.oursOverFloor.push_back(tOurs / tFloor);
    log.oursOverLibpng.push_back(tOurs / tLibpng);
  }
  state.counters["vs_floor"] = Median(vsFloor);
  state.counters["vs_libpng"] = Median(vsLibpng);
  state.counters["floor_ms"] = Median(floorTimes) * 1e3;
  state.counters["libpng_ms"] = Median(libpngTimes) * 1e3;
  state.counters["bytes"] = static_cast<double>(ours.size());
  state.counters["libpng_bytes"] = static_cast<double>(libpng.size());
  state.counters["size_vs_libpng"] =
      static_cast<double>(ours.size()) / static_cast<double>(libpng.size());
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
  const png::ImageView view{image->rgba.data(), image->width, image->height,
                            static_cast<std::size_t>(image->width) * 4};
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

void PrintSummary(const std::vector<BenchImage>& images) {
  std::printf("\n%-28s %9s %9s %9s %8s %9s %10s %10s %7s\n", "image", "ours ms", "floor ms",
              "libpng ms", "/floor", "/libpng", "bytes", "libpng", "size");
  std::vector<double> perImageVsLibpng;
  for (const BenchImage& image : images) {
    const PairLog& log = encodeLogs[image.name];
    if (log.ours.empty()) continue;
    const double vsLibpng = Median(log.oursOverLibpng);
    perImageVsLibpng.push_back(vsLibpng);
    std::printf("%-28s %9.1f %9.1f %9.1f %8.3f %9.3f %10zu %10zu %7.3f\n", image.name.c_str(),
                Median(log.ours) * 1e3, Median(log.floor) * 1e3, Median(log.libpng) * 1e3,
                Median(log.oursOverFloor), vsLibpng, image.ours.size(), image.libpng.size(),
                static_cast<double>(image.ours.size()) / static_cast<double>(image.libpng.size()));
  }
  if (!perImageVsLibpng.empty()) {
    std::printf("median over the images of ours/libpng: %.3f\n", Median(perImageVsLibpng));
  }
  for (const auto& [name, ratios] : copyLogs) {
    std::printf("BgraToRgba / memcpy (%s): %.3f\n", name.c_str(), Median(ratios));
  }
  for (const auto& [size, peak] : memoryPeaks) {
    std::printf("encode allocates at most %zu bytes (%.1f KiB) for %s\n", peak,
                static_cast<double>(peak) / 1024, size.c_str());
  }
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
  if (paths.empty()) {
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
    BenchImage image;
    image.name = std::filesystem::path(path).stem().string();
    image.pixels = std::move(*pixels);
    for (std::size_t i = 0; i < image.pixels.rgba.size(); i += 4) {
      image.pixels.rgba[i + 3] = 255;
      image.rgb.insert(image.rgb.end(), &image.pixels.rgba[i], &image.pixels.rgba[i] + 3);
    }
    VectorSink sink(image.ours);
    if (const base::Error error = png::Encode(image.View(), sink); error.Failed()) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error.Message().c_str());
      return 2;
    }
    auto decoded = testsupport::ReadPng(image.ours);
    if (!decoded) {
      std::fprintf(stderr, "%s: our output does not decode: %s\n", path.c_str(),
                   decoded.error().Message().c_str());
      return 2;
    }
    image.filtered = std::move(decoded->inflated);
    bench::EncodeWithLibpng(image.rgb.data(), image.pixels.width, image.pixels.height,
                            image.libpng);
    if (!outDir.empty() &&
        !WriteFile(std::filesystem::path(outDir) / (image.name + ".png"), image.ours)) {
      std::fprintf(stderr, "cannot write into %s\n", outDir.c_str());
      return 2;
    }
    images.push_back(std::move(image));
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
    pattern = {64, 64, Bytes(64 * 64 * 4)};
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
