// The device's frame copy kernels beside peers that do the same work, on 1024 x 1024 frames of
// 8-bit samples (selectors 0-7) and of 12-bit samples in 16-bit words (selectors 8-15), on
// every kernel path: plain copies against memcpy, conversions and decimation against
// libyuv's plane converters and scalers, and each counting copy against its copy's peer plus
// OpenCV's calcHist and plus a plain scalar count with four sub-histograms, on a flat frame,
// a camera-like picture and uniform noise. Kernel and peers run in turn, iteration by
// iteration (bench_ratio.h); the table at the end gives peer time / kernel time. The goals
// hold for the path the device chooses here; the others are shown for comparison.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "bench_frames.h"
#include "bench_ratio.h"
#include "zy_copy_kernels.h"
#include "zy_copy_kernels_impl.h"

namespace {

using vmbench::TContent;
using vmbench::TFrame;

constexpr int kSize = 1024;

// The frames by depth (0: 8 bits, 1: 12 bits) and content; destinations big enough for any
// kernel.
TFrame Frames[2][3];
vmbench::TBytes Dest(2 * kSize * kSize), Half(kSize * kSize);
std::vector<uint32_t> Bins(4096), PeerBins(4096);

const TFrame &FrameOf(int Selector, TContent Content) {
  return Frames[Selector & 8 ? 1 : 0][int(Content)];
}

std::string KernelName(int Selector) {
  const bool src16 = Selector & 8, dest16 = src16 != bool(Selector & 4);
  std::string name = std::string(src16 ? "16" : "8") + "->" + (dest16 ? "16" : "8");
  if (Selector & 1) name += " 1/2";
  if (Selector & 2) name += " +hist";
  return name;
}

void RunKernel(int Selector, const TFrame &f) {
  // Widen 8 to 10 bits, narrow 12 to 8 bits, else keep the converter's bits.
  const int32_t imageBits = Selector & 4 ? (f.Wide() ? 8 : 10) : f.Bits;
  CopyImage(Selector & 2 ? Bins.data() : nullptr, Selector & 1, imageBits, f.Bits, f.Height,
            f.Width, Dest.data(), f.Data.data());
}

// ---- The peers of the copies ----

void PeerMemcpy(const TFrame &f) { std::memcpy(Dest.data(), f.Data.data(), f.Data.size()); }

void PeerScale8(const TFrame &f) {
  libyuv::ScalePlane(f.Data.data(), f.Width, f.Width, f.Height, Dest.data(), f.Width / 2,
                     f.Width / 2, f.Height / 2, libyuv::kFilterNone);
}

void PeerWiden(const TFrame &f) {  // 1024: 8 to 10 bits
  libyuv::Convert8To16Plane(f.Data.data(), f.Width, reinterpret_cast<uint16_t *>(Dest.data()),
                            f.Width, 1024, f.Width, f.Height);
}

void PeerScaleWiden(const TFrame &f) {
  libyuv::ScalePlane(f.Data.data(), f.Width, f.Width, f.Height, Half.data(), f.Width / 2,
                     f.Width / 2, f.Height / 2, libyuv::kFilterNone);
  libyuv::Convert8To16Plane(Half.data(), f.Width / 2, reinterpret_cast<uint16_t *>(Dest.data()),
                            f.Width / 2, 1024, f.Width / 2, f.Height / 2);
}

void PeerScale16(const TFrame &f) {
  libyuv::ScalePlane_16(f.Data16(), f.Width, f.Width, f.Height,
                        reinterpret_cast<uint16_t *>(Dest.data()), f.Width / 2, f.Width / 2,
                        f.Height / 2, libyuv::kFilterNone);
}

void PeerNarrow(const TFrame &f) {  // 4096: 12 to 8 bits
  libyuv::Convert16To8Plane(f.Data16(), f.Width, Dest.data(), f.Width, 4096, f.Width, f.Height);
}

void PeerScaleNarrow(const TFrame &f) {
  uint16_t *half = reinterpret_cast<uint16_t *>(Half.data());
  libyuv::ScalePlane_16(f.Data16(), f.Width, f.Width, f.Height, half, f.Width / 2, f.Width / 2,
                        f.Height / 2, libyuv::kFilterNone);
  libyuv::Convert16To8Plane(half, f.Width / 2, Dest.data(), f.Width / 2, 4096, f.Width / 2,
                            f.Height / 2);
}

struct TCopyPeer {
  const char *Name;
  void (*Run)(const TFrame &);
  bool Scales16;  // uses libyuv's 16-bit 2:1 scaler
};
// The peer of each selector without its counting bit.
const TCopyPeer CopyPeers[16] = {
    {"memcpy", PeerMemcpy, false},
    {"libyuv ScalePlane", PeerScale8, false},
    {},
    {},
    {"libyuv Convert8To16Plane", PeerWiden, false},
    {"libyuv ScalePlane+Convert8To16Plane", PeerScaleWiden, false},
    {},
    {},
    {"memcpy", PeerMemcpy, false},
    {"libyuv ScalePlane_16", PeerScale16, true},
    {},
    {},
    {"libyuv Convert16To8Plane", PeerNarrow, false},
    {"libyuv ScalePlane_16+Convert16To8Plane", PeerScaleNarrow, true},
    {},
    {},
};

// A counting copy's peers: its copy's peer, then a histogram of the frame.
std::vector<vmbench::TPeer> PeersOf(int Selector, TContent Content) {
  const TCopyPeer &copy = CopyPeers[Selector & ~2];
  const TFrame *f = &FrameOf(Selector, Content);
  static const bool scaler16Vector =
      vmbench::LibyuvHasAny({"ScaleRowDown2_16_SSE2", "ScaleRowDown2_16_AVX2"});
  const std::string note =
      copy.Scales16 && !scaler16Vector ? "peer scalar: libyuv has no vector 16-bit 2:1 scaler" : "";
  const double goal = copy.Run == PeerMemcpy ? 0.9 : 1.0;
  if (!(Selector & 2)) return {{copy.Name, [=] { copy.Run(*f); }, goal, note}};
  return {{std::string(copy.Name) + " + OpenCV calcHist",
           [=] {
             copy.Run(*f);
             vmbench::CalcHist(*f);
           },
           1.0, note},
          {std::string(copy.Name) + " + plain 4-sub-histogram count",
           [=] {
             copy.Run(*f);
             vmbench::PlainCount4(PeerBins.data(), *f);
           },
           1.0, note}};
}

TCopyKernelPath BestPath() {
  SetCopyKernelPath(TCopyKernelPath::Auto);
  return CopyKernelPath();
}

void RegisterKernel(int Selector, TContent Content, const TCopyKernelPathName &p) {
  const std::string name = "CopyImage/" + std::to_string(Selector) + " " + KernelName(Selector) +
                           "/" + vmbench::ContentName(Content) + "/" + p.Name;
  const TFrame *f = &FrameOf(Selector, Content);
  std::vector<vmbench::TPeer> peers = PeersOf(Selector, Content);
  // The goals hold for the path the device chooses on this processor, as the peers choose
  // theirs; the others are measured for comparison.
  if (p.Path != BestPath())
    for (vmbench::TPeer &peer : peers) peer.Goal = 0;
  vmbench::RegisterInTurn(name, std::move(peers),
                          [=, path = p.Path](benchmark::State &state,
                                             const std::vector<vmbench::TPeer> &peers) {
                            SetCopyKernelPath(path);
                            vmbench::RunInTurn(state, [=] { RunKernel(Selector, *f); }, peers);
                            SetCopyKernelPath(TCopyKernelPath::Auto);
                            state.SetBytesProcessed(int64_t(state.iterations()) *
                                                    int64_t(f->Data.size()));
                          })
      ->MinTime(0.2);
}

}  // namespace

int main(int argc, char **argv) {
  cv::setNumThreads(1);  // kernels and peers alike on one core
  for (TContent c : vmbench::kContents) {
    Frames[0][int(c)] = vmbench::MakeFrame(kSize, kSize, 8, c);
    Frames[1][int(c)] = vmbench::MakeFrame(kSize, kSize, 12, c);
  }
  for (int selector = 0; selector < 16; ++selector)
    for (TContent c : vmbench::kContents) {
      // Only counting depends on the samples' values.
      if (!(selector & 2) && c != TContent::Camera) continue;
      for (const TCopyKernelPathName &p : CopyKernelPaths)
        if (CopyKernelPathSupported(p.Path)) RegisterKernel(selector, c, p);
    }
  return vmbench::RunAndReport(argc, argv);
}
