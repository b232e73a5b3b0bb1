// Our deflate alone against zlib level 6 alone, on the same filtered rows.
//
//   bench_deflate [IMAGE.png ...] [benchmark flags]
//
// Without images, every PNG in the shared bench-images folder. Each image is
// made opaque, as a capture is, encoded with png::Encode, and its IDAT stream
// inflated back: those filtered rows (type bytes included) are the input of
// both compressors. Per image, one benchmark times both, pair by pair and
// interleaved, in the thread's CPU time; deflate_vs_zlib is the median of the
// per-pair time ratios, size_vs_zlib the ratio of the stream sizes. A summary
// table follows the benchmark output.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/libpng_codec.h"
#include "deflate/deflate.h"
#include "deflate/zlib_reference.h"
#include "png/png.h"
#include "tests/support/png_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The thread's CPU time: other load on the machine does not count.
double Now() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Takes a copy, so sorting leaves the caller's values in order. An even count averages the middle
// two: 1, 2, 4, 8 gives 3.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Collects the encoded file in the caller's vector, which is emptied first and must outlive the
// sink.
class PngSink : public png::Sink {
 public:
  explicit PngSink(Bytes& out) : out_(out) { out_.clear(); }
  base::Error Write(std::span<const std::uint8_t> bytes) override {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return {};
  }

 private:
  Bytes& out_;
};

// Appends into storage reserved beforehand, as zlib writes into its buffer.
class BufferConsumer : public deflate::Consumer {
 public:
  // Clearing keeps the capacity, so the space BM_Deflate reserves serves every iteration and isn't
  // allocated again on the clock.
  explicit BufferConsumer(Bytes& out) : out_(out) { out_.clear(); }
  base::Error Consume(std::span<const std::uint8_t> bytes) override {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return {};
  }

 private:
  Bytes& out_;
};

struct BenchImage {
  std::string name;
  Bytes filtered;
};

// The timed span includes constructing the encoder as well as Finish. A failure is printed after
// the clock has been read, and the time is still returned.
double TimeOurs(const Bytes& input, Bytes& out) {
  const double start = Now();
  BufferConsumer consumer(out);
  deflate::Encoder encoder(consumer);
  base::Error error = encoder.Write(input);
  if (!error.Failed()) error = encoder.Finish();
  const double seconds = Now() - start;
  if (error.Failed()) std::fprintf(stderr, "deflate: %s\n", error.Message().c_str());
  return seconds;
}

// out must already have room for DeflateBound of the input; the stream's length comes back through
// size.
double TimeZlib(const Bytes& input, Bytes& out, std::size_t& size) {
  const double start = Now();
  size = zlibref::DeflateInto(input, out);
  return Now() - start;
}

struct Log {
  std::vector<double> ours, zlib, ratio;
  std::size_t oursBytes = 0, zlibBytes = 0;
};
// Filled by BM_Deflate and read by PrintSummary. Repetitions of a benchmark add to the same entry,
// so the summary's medians span them.
std::map<std::string, Log> logs;

void BM_Deflate(benchmark::State& state, const BenchImage* image) {
  Bytes ours, zlib(zlibref::DeflateBound(image->filtered.size()));
  ours.reserve(zlib.size());
  std::size_t zlibSize = 0;
  Log& log = logs[image->name];
  // This run's ratios, for its own counter; log.ratio also keeps those of earlier runs.
  std::vector<double> ratios;
  // The two take turns at going first, so that neither always finds the caches as the other left
  // them.
  bool oursFirst = true;
  for (auto _ : state) {
    double tOurs = 0, tZlib = 0;
    if (oursFirst) {
      tOurs = TimeOurs(image->filtered, ours);
      tZlib = TimeZlib(image->filtered, zlib, zlibSize);
    } else {
      tZlib = TimeZlib(image->filtered, zlib, zlibSize);
      tOurs = TimeOurs(image->filtered, ours);
    }
    oursFirst = !oursFirst;
    // The library's reported time is our deflate's alone; zlib's shows up through the counters and
    // the summary.
    state.SetIterationTime(tOurs);
    ratios.push_back(tOurs / tZlib);
    log.ours.push_back(tOurs);
    log.zlib.push_back(tZlib);
    log.ratio.push_back(tOurs / tZlib);
  }
  log.oursBytes = ours.size();
  log.zlibBytes = zlibSize;
  // In both ratios a value below 1 favours our deflate.
  state.counters["deflate_vs_zlib"] = Median(ratios);
  state.counters["size_vs_zlib"] = static_cast<double>(ours.size()) / static_cast<double>(zlibSize);
  state.counters["bytes"] = static_cast<double>(ours.size());
  state.counters["zlib_bytes"] = static_cast<double>(zlibSize);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image->filtered.size()));
}

void PrintSummary(const std::vector<BenchImage>& images) {
  std::printf("\n%-26s %9s %9s %8s %10s %10s %8s\n", "image", "zlib ms", "ours ms", "time",
              "zlib bytes", "our bytes", "size");
  std::vector<double> ratios;
  for (const BenchImage& image : images) {
    const Log& log = logs[image.name];
    // An image whose benchmark didn't run, for instance because a filter excluded it, has no
    // timings to summarise.
    if (log.ours.empty()) continue;
    // The median of the pairs' ratios can differ from the quotient of the printed medians. With
    // ours 1, 2, 9 and zlib 1, 4, 3 the ratios are 1, 0.5 and 3, so this gives 1, not 2/3.
    const double ratio = Median(log.ratio);
    ratios.push_back(ratio);
    std::printf("%-26s %9.2f %9.2f %8.3f %10zu %10zu %8.4f\n", image.name.c_str(),
                Median(log.zlib) * 1e3, Median(log.ours) * 1e3, ratio, log.zlibBytes, log.oursBytes,
                static_cast<double>(log.oursBytes) / static_cast<double>(log.zlibBytes));
  }
  if (!ratios.empty()) {
    std::printf("median over the images of ours/zlib: %.3f, worst %.3f\n", Median(ratios),
                *std::max_element(ratios.begin(), ratios.end()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=3";
  // The 23 characters compared are the flag's name without its value, so any setting on the
  // command line suppresses the default.
  if (std::none_of(args.begin(), args.end(), [](const char* a) {
        return std::strncmp(a, "--benchmark_repetitions", 23) == 0;
      })) {
    // args now points into repetitions, which must stay alive and unchanged while args is in use.
    args.insert(args.begin() + 1, repetitions.data());
  }
  int count = static_cast<int>(args.size());
  // Initialize removes the flags it recognises and lowers count. What remains is taken as image
  // paths, and a leftover argument starting with two dashes is an error.
  benchmark::Initialize(&count, args.data());

  std::vector<std::string> paths;
  for (int i = 1; i < count; ++i) {
    if (std::strncmp(args[i], "--", 2) == 0) {
      std::fprintf(stderr, "usage: bench_deflate [IMAGE.png ...] [benchmark flags]\n");
      return 2;
    }
    paths.push_back(args[i]);
  }
  if (paths.empty()) {
    const std::filesystem::path dir = S2P_BENCH_IMAGES;
    // With an error code, a folder that can't be opened gives an empty range instead of an
    // exception, and the message below follows.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
      if (entry.path().extension() == ".png") paths.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting gives the same order of images on every run.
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
    // Alpha is the fourth byte of each RGBA pixel, hence the start at 3.
    for (std::size_t i = 3; i < pixels->rgba.size(); i += 4) pixels->rgba[i] = 255;
    Bytes encoded;
    PngSink sink(encoded);
    const png::ImageView view{pixels->rgba.data(), pixels->width, pixels->height,
                              static_cast<std::size_t>(pixels->width) * 4};
    if (const base::Error error = png::Encode(view, sink); error.Failed()) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error.Message().c_str());
      return 2;
    }
    auto decoded = testsupport::ReadPng(encoded);
    if (!decoded) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), decoded.error().Message().c_str());
      return 2;
    }
    images.push_back({std::filesystem::path(path).stem().string(), std::move(decoded->inflated)});
  }

  // The benchmarks hold pointers into images, so the vector must be complete by now and must not
  // change until they have run.
  for (const BenchImage& image : images) {
    benchmark::RegisterBenchmark(("deflate/" + image.name).c_str(), BM_Deflate, &image)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Has to follow the run, which fills the logs it reads.
  PrintSummary(images);
  return 0;
}
