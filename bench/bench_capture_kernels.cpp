// The capture library's frame kernels beside their peers on a 768 x 576 frame: ConvertFrame
// slots 0, 12, 20 and 28 and DrawImageRect against memcpy of the same bytes and libyuv's
// plane copy and 16-to-8 conversion (a negative height flips), CalcHistogram against
// OpenCV's calcHist. Frames hold a camera-like picture: a ramp, bands and a little noise.
// Each benchmark runs kernel and peer in turn and keeps the best time of each, so load from
// other processes hits both alike; the summary gives peer time / kernel time (above 1: the
// kernel is faster) for every instruction set.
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

#include "lut_hist.h"

namespace {

constexpr int kWidth = 768, kHeight = 576;
constexpr size_t kSamples = size_t(kWidth) * kHeight;

std::vector<uint8_t> Frame8(kSamples);
std::vector<uint16_t> Frame10(kSamples), Frame12(kSamples);
std::vector<uint8_t> Dest(2 * kSamples);
std::vector<uint32_t> Bins(4096);

void MakeFrames() {
  std::mt19937 rng(7);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = size_t(y) * kWidth + x;
      const uint32_t level =
          uint32_t(x) * 2048 / kWidth + (y / 64) * 128 + (rng() & 63);  // 12 bits
      Frame12[i] = uint16_t(level & 4095);
      Frame10[i] = uint16_t(Frame12[i] >> 2);
      Frame8[i] = uint8_t(Frame12[i] >> 4);
    }
}

// ---- kernels and peers --------------------------------------------------------------------

void Slot0() { ConvertFrame(nullptr, 0, 8, kHeight, kWidth, Dest.data(), Frame8.data()); }
void Slot12() { ConvertFrame(nullptr, 12, 8, kHeight, kWidth, Dest.data(), Frame8.data()); }
void Slot20() { ConvertFrame(nullptr, 4, 10, kHeight, kWidth, Dest.data(), Frame10.data()); }
void Slot28() { ConvertFrame(nullptr, 12, 10, kHeight, kWidth, Dest.data(), Frame10.data()); }
// As the main window draws a frame in picture order into its bottom-up display bitmap.
void Draw8() {
  DrawImageRect(8, 8, 0, 0, kHeight, kWidth, Dest.data(), kHeight, kWidth, Frame8.data());
}
void Draw10() {
  DrawImageRect(12, 10, 0, 0, kHeight, kWidth, Dest.data(), kHeight, kWidth, Frame10.data());
}
void Hist8() { CalcHistogram(Bins.data(), 8, kHeight, kWidth, Frame8.data()); }
void Hist12() { CalcHistogram(Bins.data(), 12, kHeight, kWidth, Frame12.data()); }

void Memcpy8() { std::memcpy(Dest.data(), Frame8.data(), kSamples); }
void CopyPlane() { libyuv::CopyPlane(Frame8.data(), kWidth, Dest.data(), kWidth, kWidth, kHeight); }
void CopyPlaneFlip() {
  libyuv::CopyPlane(Frame8.data(), kWidth, Dest.data(), kWidth, kWidth, -kHeight);
}
// Scale 16384 keeps v * 16384 >> 16, that is v >> 2, of a 10-bit sample.
void Convert16To8() {
  libyuv::Convert16To8Plane(Frame10.data(), kWidth, Dest.data(), kWidth, 16384, kWidth, kHeight);
}
void Convert16To8Flip() {
  libyuv::Convert16To8Plane(Frame10.data(), kWidth, Dest.data(), kWidth, 16384, kWidth, -kHeight);
}
void CalcHist(int type, void *data, int bins) {
  static cv::Mat hist;
  const cv::Mat src(kHeight, kWidth, type, data);
  const int channels[] = {0}, histSize[] = {bins};
  const float range[] = {0, float(bins)};
  const float *ranges[] = {range};
  cv::calcHist(&src, 1, channels, cv::Mat(), hist, 1, histSize, ranges, true, false);
}
void CalcHist8() { CalcHist(CV_8UC1, Frame8.data(), 256); }
void CalcHist12() { CalcHist(CV_16UC1, Frame12.data(), 4096); }

struct Case {
  const char *kernel;
  void (*run)();
  const char *peer;
  void (*runPeer)();
  double target;  // least speed against the peer
};
const Case kCases[] = {
    {"ConvertFrame slot 0", Slot0, "memcpy", Memcpy8, 0.9},
    {"ConvertFrame slot 0", Slot0, "libyuv CopyPlane", CopyPlane, 0.9},
    {"ConvertFrame slot 12", Slot12, "memcpy", Memcpy8, 0.9},
    {"ConvertFrame slot 12", Slot12, "libyuv CopyPlane flip", CopyPlaneFlip, 0.9},
    {"ConvertFrame slot 20", Slot20, "libyuv Convert16To8Plane", Convert16To8, 1.0},
    {"ConvertFrame slot 28", Slot28, "libyuv Convert16To8Plane flip", Convert16To8Flip, 1.0},
    {"DrawImageRect 8 flip", Draw8, "memcpy", Memcpy8, 0.9},
    {"DrawImageRect 8 flip", Draw8, "libyuv CopyPlane flip", CopyPlaneFlip, 0.9},
    {"DrawImageRect 10 flip", Draw10, "libyuv Convert16To8Plane flip", Convert16To8Flip, 1.0},
    {"CalcHistogram 8", Hist8, "OpenCV calcHist", CalcHist8, 1.0},
    {"CalcHistogram 12", Hist12, "OpenCV calcHist", CalcHist12, 1.0},
};
constexpr TKernelIsa kIsas[] = {TKernelIsa::Avx2, TKernelIsa::Sse2, TKernelIsa::Reference};

// ---- paired runs and the summary ------------------------------------------------------------

double SecondsOf(void (*run)()) {
  const auto t0 = std::chrono::steady_clock::now();
  run();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Pair(benchmark::State &state, const Case *c, TKernelIsa isa) {
  const TKernelIsa previous = LutHistCurrent();
  LutHistSelect(isa);
  double kernel = 1e9, peer = 1e9;
  bool peerFirst = false;
  for (auto _ : state) {
    if (peerFirst) peer = std::min(peer, SecondsOf(c->runPeer));
    const double k = SecondsOf(c->run);
    if (!peerFirst) peer = std::min(peer, SecondsOf(c->runPeer));
    peerFirst = !peerFirst;
    kernel = std::min(kernel, k);
    state.SetIterationTime(k);
  }
  LutHistSelect(previous);
  state.counters["kernel_us"] = kernel * 1e6;
  state.counters["peer_us"] = peer * 1e6;
  state.counters["speed"] = peer / kernel;
}

std::string BenchName(const Case &c, TKernelIsa isa) {
  return std::string(c.kernel) + " vs " + c.peer + "/" + KernelIsaName(isa);
}

// The console reporter that also keeps each benchmark's counters for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, benchmark::UserCounters> counters;
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        counters[r.run_name.function_name] = r.counters;
  }
};

void PrintSummary(const std::map<std::string, benchmark::UserCounters> &counters) {
  std::printf("\nSpeed against the peer (best peer time / best kernel time), %d x %d:\n", kWidth,
              kHeight);
  std::printf("%-22s %-30s", "kernel", "peer");
  for (TKernelIsa isa : kIsas) std::printf(" %9s", KernelIsaName(isa));
  std::printf(" %9s %9s  target\n", "best us", "peer us");
  for (const Case &c : kCases) {
    if (!counters.count(BenchName(c, TKernelIsa::Reference))) continue;  // filtered out
    std::printf("%-22s %-30s", c.kernel, c.peer);
    double best = 0, peer = 0;
    for (TKernelIsa isa : kIsas) {
      const auto it = counters.find(BenchName(c, isa));
      if (it == counters.end()) {
        std::printf(" %9s", "-");
        continue;
      }
      const double kernelUs = it->second.at("kernel_us").value,
                   peerUs = it->second.at("peer_us").value;
      std::printf(" %9.2f", it->second.at("speed").value);
      best = best ? std::min(best, kernelUs) : kernelUs;
      peer = peer ? std::min(peer, peerUs) : peerUs;
    }
    std::printf(" %9.1f %9.1f  >= %.1f\n", best, peer, c.target);
  }
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  cv::setNumThreads(1);  // kernels and peers alike on one core
  MakeFrames();
  for (const Case &c : kCases)
    for (TKernelIsa isa : kIsas) {
      const TKernelIsa previous = LutHistCurrent();
      const bool supported = LutHistSelect(isa);
      LutHistSelect(previous);
      if (supported)
        benchmark::RegisterBenchmark(BenchName(c, isa).c_str(), BM_Pair, &c, isa)->UseManualTime();
    }
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter.counters);
  benchmark::Shutdown();
  return 0;
}
