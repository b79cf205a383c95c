// The device's frame copy kernels beside their peers: plain copies against memcpy of the same
// bytes, conversions and decimation against libyuv's plane converters and scalers, counting
// copies against OpenCV's calcHist alone. Frames: 768 x 576 with 8-bit samples (selectors
// 0-7) and 1024 x 1024 with 12-bit samples in 16-bit words (selectors 8-15), holding a
// camera-like picture (--noise: uniform random samples). Each benchmark runs its kernel and
// the peer in turn, iteration by iteration, and keeps the best time of each, so load from
// other processes hits both alike; the summary at the end gives peer time / kernel time
// (above 1: the kernel is faster).
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "zy_copy_kernels.h"
#include "zy_copy_kernels_impl.h"

namespace {

// Frame memory on 64-byte boundaries, so kernels and peers alike see lines that start on a
// cache line.
template <class T>
struct TAlignedAllocator {
  using value_type = T;
  TAlignedAllocator() = default;
  template <class U>
  TAlignedAllocator(const TAlignedAllocator<U> &) {}
  T *allocate(size_t n) {
    return static_cast<T *>(::operator new(n * sizeof(T), std::align_val_t{64}));
  }
  void deallocate(T *p, size_t) { ::operator delete(p, std::align_val_t{64}); }
  bool operator==(const TAlignedAllocator &) const { return true; }
};
using TBytes = std::vector<uint8_t, TAlignedAllocator<uint8_t>>;

struct TBenchFrame {
  int Width, Height, AdcBits;
  TBytes Src;  // 8-bit samples or 16-bit words
  size_t Samples() const { return size_t(Width) * Height; }
  const uint16_t *Src16() const { return reinterpret_cast<const uint16_t *>(Src.data()); }
};

// Sample x, y of a camera-like picture: a ramp across the line, bands of 64 lines, a few
// levels of noise; with Noise, uniform random levels instead.
bool Noise = false;

TBenchFrame MakeFrame(int Width, int Height, int AdcBits) {
  TBenchFrame f{Width, Height, AdcBits, {}};
  std::mt19937 rng(7);
  const uint32_t levels = 1u << AdcBits;
  std::vector<uint16_t> samples(f.Samples());
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const uint32_t ramp = uint32_t(x) * levels / 2 / Width + (y / 64) * levels / 32;
      samples[size_t(y) * Width + x] =
          (Noise ? rng() : ramp + (rng() & (levels / 64 - 1))) & (levels - 1);
    }
  f.Src.resize(f.Samples() * (AdcBits > 8 ? 2 : 1));
  for (size_t i = 0; i < f.Samples(); ++i) {
    if (AdcBits > 8)
      std::memcpy(&f.Src[2 * i], &samples[i], 2);
    else
      f.Src[i] = static_cast<uint8_t>(samples[i]);
  }
  return f;
}

TBenchFrame Frame8, Frame16;

// Destinations big enough for any kernel of either frame.
TBytes Dest(2 * 1024 * 1024), Half(1024 * 1024);
std::vector<uint32_t> Bins(4096);

const TBenchFrame &FrameOf(int Selector) { return Selector & 8 ? Frame16 : Frame8; }

std::string KernelName(int Selector) {
  const bool src16 = Selector & 8, dest16 = src16 != bool(Selector & 4);
  std::string name = std::string(src16 ? "16" : "8") + "->" + (dest16 ? "16" : "8");
  if (Selector & 1) name += " 1/2";
  if (Selector & 2) name += " +hist";
  return name;
}

void RunKernel(int Selector) {
  const TBenchFrame &f = FrameOf(Selector);
  // Widen 8 to 10 bits, narrow 12 to 8 bits, else keep the converter's bits.
  const int32_t imageBits = Selector & 4 ? (f.AdcBits > 8 ? 8 : 10) : f.AdcBits;
  CopyImage(Selector & 2 ? Bins.data() : nullptr, Selector & 1, imageBits, f.AdcBits, f.Height,
            f.Width, Dest.data(), f.Src.data());
}

// ---- Peers ----

void PeerMemcpy(const TBenchFrame &f) { std::memcpy(Dest.data(), f.Src.data(), f.Src.size()); }

void PeerScale8(const TBenchFrame &f) {
  libyuv::ScalePlane(f.Src.data(), f.Width, f.Width, f.Height, Dest.data(), f.Width / 2,
                     f.Width / 2, f.Height / 2, libyuv::kFilterNone);
}

void PeerWiden(const TBenchFrame &f) {  // 1024: 8 to 10 bits
  libyuv::Convert8To16Plane(f.Src.data(), f.Width, reinterpret_cast<uint16_t *>(Dest.data()),
                            f.Width, 1024, f.Width, f.Height);
}

void PeerScaleWiden(const TBenchFrame &f) {
  libyuv::ScalePlane(f.Src.data(), f.Width, f.Width, f.Height, Half.data(), f.Width / 2,
                     f.Width / 2, f.Height / 2, libyuv::kFilterNone);
  libyuv::Convert8To16Plane(Half.data(), f.Width / 2, reinterpret_cast<uint16_t *>(Dest.data()),
                            f.Width / 2, 1024, f.Width / 2, f.Height / 2);
}

void PeerScale16(const TBenchFrame &f) {
  libyuv::ScalePlane_16(f.Src16(), f.Width, f.Width, f.Height,
                        reinterpret_cast<uint16_t *>(Dest.data()), f.Width / 2, f.Width / 2,
                        f.Height / 2, libyuv::kFilterNone);
}

void PeerNarrow(const TBenchFrame &f) {  // 4096: 12 to 8 bits
  libyuv::Convert16To8Plane(f.Src16(), f.Width, Dest.data(), f.Width, 4096, f.Width, f.Height);
}

void PeerScaleNarrow(const TBenchFrame &f) {
  uint16_t *half = reinterpret_cast<uint16_t *>(Half.data());
  libyuv::ScalePlane_16(f.Src16(), f.Width, f.Width, f.Height, half, f.Width / 2, f.Width / 2,
                        f.Height / 2, libyuv::kFilterNone);
  libyuv::Convert16To8Plane(half, f.Width / 2, Dest.data(), f.Width / 2, 4096, f.Width / 2,
                            f.Height / 2);
}

void PeerCalcHist(const TBenchFrame &f) {
  static cv::Mat hist;
  const bool wide = f.AdcBits > 8;
  const cv::Mat src(f.Height, f.Width, wide ? CV_16UC1 : CV_8UC1,
                    const_cast<uint8_t *>(f.Src.data()));
  const int channels[] = {0}, histSize[] = {1 << f.AdcBits};
  const float range[] = {0, float(1 << f.AdcBits)};
  const float *ranges[] = {range};
  cv::calcHist(&src, 1, channels, cv::Mat(), hist, 1, histSize, ranges, true, false);
}

struct TPeer {
  const char *Name;
  void (*Run)(const TBenchFrame &);
};
// The peer of each selector.
const TPeer Peers[16] = {
    {"memcpy", PeerMemcpy},
    {"libyuv ScalePlane", PeerScale8},
    {"OpenCV calcHist", PeerCalcHist},
    {"OpenCV calcHist", PeerCalcHist},
    {"libyuv Convert8To16Plane", PeerWiden},
    {"libyuv ScalePlane+Convert8To16Plane", PeerScaleWiden},
    {"OpenCV calcHist", PeerCalcHist},
    {"OpenCV calcHist", PeerCalcHist},
    {"memcpy", PeerMemcpy},
    {"libyuv ScalePlane_16", PeerScale16},
    {"OpenCV calcHist", PeerCalcHist},
    {"OpenCV calcHist", PeerCalcHist},
    {"libyuv Convert16To8Plane", PeerNarrow},
    {"libyuv ScalePlane_16+Convert16To8Plane", PeerScaleNarrow},
    {"OpenCV calcHist", PeerCalcHist},
    {"OpenCV calcHist", PeerCalcHist},
};

// ---- Paired runs and the summary ----

struct TPathInfo {
  TCopyKernelPath Path;
  const char *Name;
};
const TPathInfo PathInfos[] = {{TCopyKernelPath::Avx2, "avx2"},
                               {TCopyKernelPath::Sse2, "sse2"},
                               {TCopyKernelPath::Reference, "reference"}};

template <class F>
double SecondsOf(F &&Run) {
  const auto t0 = std::chrono::steady_clock::now();
  Run();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Pair(benchmark::State &state, int Selector, TCopyKernelPath Path) {
  const TBenchFrame &f = FrameOf(Selector);
  SetCopyKernelPath(Path);
  double kernel = 1e9, peer = 1e9;
  bool peerFirst = false;
  for (auto _ : state) {
    if (peerFirst) peer = std::min(peer, SecondsOf([&] { Peers[Selector].Run(f); }));
    const double k = SecondsOf([&] { RunKernel(Selector); });
    if (!peerFirst) peer = std::min(peer, SecondsOf([&] { Peers[Selector].Run(f); }));
    peerFirst = !peerFirst;
    kernel = std::min(kernel, k);
    state.SetIterationTime(k);
  }
  SetCopyKernelPath(TCopyKernelPath::Auto);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.Src.size()));
  state.counters["kernel_us"] = kernel * 1e6;
  state.counters["peer_us"] = peer * 1e6;
  state.counters["speed"] = peer / kernel;
}

std::string BenchName(int Selector, const TPathInfo &p) {
  return "CopyImage/" + std::to_string(Selector) + " " + KernelName(Selector) + "/" + p.Name;
}

// The console reporter that also keeps each benchmark's counters for the summary.
class TSummaryReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, benchmark::UserCounters> Counters;
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        Counters[r.run_name.function_name] = r.counters;
  }
};

void PrintSummary(const std::map<std::string, benchmark::UserCounters> &Counters) {
  std::printf("\nSpeed against the peer (best peer time / best kernel time), %s frames:\n",
              Noise ? "noise" : "picture");
  std::printf("%-3s %-16s %-38s", "sel", "kernel", "peer");
  for (const TPathInfo &p : PathInfos) std::printf(" %9s", p.Name);
  std::printf(" %9s %9s  target\n", "best us", "peer us");
  for (int selector = 0; selector < 16; ++selector) {
    const bool measured = std::any_of(
        std::begin(PathInfos), std::end(PathInfos),
        [&](const TPathInfo &p) { return Counters.count(BenchName(selector, p)) != 0; });
    if (!measured) continue;
    std::printf("%-3d %-16s %-38s", selector, KernelName(selector).c_str(), Peers[selector].Name);
    double best = 0, peer = 0;
    for (const TPathInfo &p : PathInfos) {
      const auto c = Counters.find(BenchName(selector, p));
      if (c == Counters.end()) {
        std::printf(" %9s", "-");
        continue;
      }
      std::printf(" %9.2f", c->second.at("speed").value);
      if (!best || c->second.at("kernel_us").value < best) best = c->second.at("kernel_us").value;
      peer = peer ? std::min(peer, c->second.at("peer_us").value) : c->second.at("peer_us").value;
    }
    std::printf(" %9.1f %9.1f  >= %.1f\n", best, peer,
                Peers[selector].Run == PeerMemcpy ? 0.9 : 1.0);
  }
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<char *> args(argv, argv + argc);
  const auto noise = std::find_if(args.begin() + 1, args.end(),
                                  [](const char *a) { return std::strcmp(a, "--noise") == 0; });
  if (noise != args.end()) {
    Noise = true;
    args.erase(noise);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  cv::setNumThreads(1);  // kernels and peers alike on one core
  Frame8 = MakeFrame(768, 576, 8);
  Frame16 = MakeFrame(1024, 1024, 12);
  for (int selector = 0; selector < 16; ++selector)
    for (const TPathInfo &p : PathInfos)
      if (CopyKernelPathSupported(p.Path))
        benchmark::RegisterBenchmark(BenchName(selector, p).c_str(), BM_Pair, selector, p.Path)
            ->UseManualTime();
  TSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter.Counters);
  benchmark::Shutdown();
  return 0;
}
