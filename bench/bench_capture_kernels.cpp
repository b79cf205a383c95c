// The capture library's frame kernels beside peers that do the same work, on every instruction
// set: ConvertFrame slots 0, 12, 20 and 28, DrawImageRect and DrawImageLut on a 768 x 576
// camera-like frame against memcpy of the same bytes, libyuv's plane copy and 16-to-8
// conversion (a negative height flips) and OpenCV's LUT; ConvertFrame's counting copies
// (slots 2 and 18) of 1024 x 1024 and 4096 x 4096 frames of 8 and 12 bits against memcpy plus
// a plain scalar count with four sub-histograms; and CalcHistogram of 1024 x 1024 frames
// against OpenCV's calcHist and that plain count. The counts run on a flat frame, a
// camera-like picture and uniform noise. Kernel and peers run in turn, iteration by
// iteration (bench_ratio.h); the table at the end gives peer time / kernel time.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "bench_frames.h"
#include "bench_ratio.h"
#include "lut_hist.h"

namespace {

using vmbench::TContent;
using vmbench::TFrame;

constexpr int kWidth = 768, kHeight = 576;

TFrame Frame8, Frame10;
TFrame Histogram8[3], Histogram12[3];  // 1024 x 1024, by content
constexpr int kCountSizes[] = {1024, 4096};
TFrame Counted[2][2][3];  // by size (kCountSizes), depth (8, 12 bits) and content
vmbench::TBytes Dest(2 * size_t(4096) * 4096);
std::vector<uint32_t> Bins(4096), PeerBins(4096);
cv::Mat LutTable(1, 256, CV_8UC1), LutDest(kHeight, kWidth, CV_8UC1);
std::vector<uint16_t> Lut16(256);

const uint16_t *Words(const TFrame &f) { return f.Data16(); }

// ---- kernels and peers of the copies --------------------------------------------------------

void Slot0() { ConvertFrame(nullptr, 0, 8, kHeight, kWidth, Dest.data(), Frame8.Data.data()); }
void Slot12() { ConvertFrame(nullptr, 12, 8, kHeight, kWidth, Dest.data(), Frame8.Data.data()); }
void Slot20() { ConvertFrame(nullptr, 4, 10, kHeight, kWidth, Dest.data(), Frame10.Data.data()); }
void Slot28() { ConvertFrame(nullptr, 12, 10, kHeight, kWidth, Dest.data(), Frame10.Data.data()); }
// As the main window draws a frame in picture order into its bottom-up display bitmap.
void Draw8() {
  DrawImageRect(8, 8, 0, 0, kHeight, kWidth, Dest.data(), kHeight, kWidth, Frame8.Data.data());
}
void Draw10() {
  DrawImageRect(12, 10, 0, 0, kHeight, kWidth, Dest.data(), kHeight, kWidth, Frame10.Data.data());
}
// As TImageBox.DrawTo draws through a table: into a bottom-up 8-bit destination.
void DrawLut8() {
  DrawImageLut(Lut16.data(), 0, 0, true, 8, kHeight, kWidth, Dest.data(), false, 8, kHeight,
               kWidth, Frame8.Data.data());
}

void Memcpy8() { std::memcpy(Dest.data(), Frame8.Data.data(), Frame8.Data.size()); }
void CopyPlane() {
  libyuv::CopyPlane(Frame8.Data.data(), kWidth, Dest.data(), kWidth, kWidth, kHeight);
}
void CopyPlaneFlip() {
  libyuv::CopyPlane(Frame8.Data.data(), kWidth, Dest.data(), kWidth, kWidth, -kHeight);
}
// Scale 16384 keeps v * 16384 >> 16, that is v >> 2, of a 10-bit sample.
void Convert16To8() {
  libyuv::Convert16To8Plane(Words(Frame10), kWidth, Dest.data(), kWidth, 16384, kWidth, kHeight);
}
void Convert16To8Flip() {
  libyuv::Convert16To8Plane(Words(Frame10), kWidth, Dest.data(), kWidth, 16384, kWidth, -kHeight);
}
void OpenCvLut() {
  const cv::Mat src(kHeight, kWidth, CV_8UC1, Frame8.Data.data());
  cv::LUT(src, LutTable, LutDest);
}

struct TCopyCase {
  const char *Kernel;
  void (*Run)();
  bool Flips;
  std::vector<std::pair<const char *, void (*)()>> Peers;
};
const TCopyCase kCopyCases[] = {
    {"ConvertFrame slot 0", Slot0, false, {{"memcpy", Memcpy8}, {"libyuv CopyPlane", CopyPlane}}},
    {"ConvertFrame slot 12", Slot12, true,
     {{"memcpy", Memcpy8}, {"libyuv CopyPlane flip", CopyPlaneFlip}}},
    {"ConvertFrame slot 20", Slot20, false, {{"libyuv Convert16To8Plane", Convert16To8}}},
    {"ConvertFrame slot 28", Slot28, true, {{"libyuv Convert16To8Plane flip", Convert16To8Flip}}},
    {"DrawImageRect 8 flip", Draw8, true,
     {{"memcpy", Memcpy8}, {"libyuv CopyPlane flip", CopyPlaneFlip}}},
    {"DrawImageRect 10 flip", Draw10, true,
     {{"libyuv Convert16To8Plane flip", Convert16To8Flip}}},
    {"DrawImageLut 8 flip", DrawLut8, true, {{"OpenCV LUT", OpenCvLut}, {"memcpy", Memcpy8}}},
};

constexpr TKernelIsa kIsas[] = {TKernelIsa::Avx2, TKernelIsa::Sse2, TKernelIsa::Reference};

bool Supported(TKernelIsa Isa) {
  const TKernelIsa previous = LutHistCurrent();
  const bool supported = LutHistSelect(Isa);
  LutHistSelect(previous);
  return supported;
}

// Registers Name on Isa. The goals hold for the instruction set the library chooses on this
// processor, as the peers choose theirs; the others are measured for comparison.
void Register(const std::string &Name, TKernelIsa Isa, vmbench::TRun Ours,
              std::vector<vmbench::TPeer> Peers) {
  if (Isa != BestKernelIsa())
    for (vmbench::TPeer &p : Peers) p.Goal = 0;
  vmbench::RegisterInTurn(Name + "/" + KernelIsaName(Isa), std::move(Peers),
                          [Isa, Ours = std::move(Ours)](benchmark::State &state,
                                                        const std::vector<vmbench::TPeer> &peers) {
                            const TKernelIsa previous = LutHistCurrent();
                            LutHistSelect(Isa);
                            vmbench::RunInTurn(state, Ours, peers);
                            LutHistSelect(previous);
                          })
      ->MinTime(0.2);
}

void RegisterCopies(TKernelIsa Isa) {
  for (const TCopyCase &c : kCopyCases) {
    std::vector<vmbench::TPeer> peers;
    for (auto [name, run] : c.Peers) {
      // memcpy of the whole frame bounds a copy; a copy that flips rows does other work.
      if (std::strcmp(name, "memcpy") != 0)
        peers.emplace_back(name, run, 1.0);
      else if (c.Flips)
        peers.emplace_back(name, run, 0, "no flip: the bound");
      else
        peers.emplace_back(name, run, 0.9);
    }
    Register(c.Kernel, Isa, c.Run, std::move(peers));
  }
}

// ConvertFrame's copy with a histogram: slot 2 (8 bits) or 18 (wide), the same bytes copied
// and every sample counted, against memcpy of the frame and the plain count after it.
void RegisterCountingCopies(TKernelIsa Isa) {
  for (int size = 0; size < 2; ++size)
    for (int depth = 0; depth < 2; ++depth)
      for (TContent content : vmbench::kContents) {
        const TFrame *f = &Counted[size][depth][int(content)];
        const std::string name = "ConvertFrame slot " + std::to_string(f->Wide() ? 18 : 2) +
                                 " " + std::to_string(f->Width) + "^2 " + std::to_string(f->Bits) +
                                 "/" + vmbench::ContentName(content);
        Register(
            name, Isa,
            [f] {
              ConvertFrame(Bins.data(), kConvertHistogram, f->Bits, f->Height, f->Width,
                           Dest.data(), f->Data.data());
            },
            {{"memcpy + plain 4-sub-histogram count",
              [f] {
                std::memcpy(Dest.data(), f->Data.data(), f->Data.size());
                vmbench::PlainCount4(PeerBins.data(), *f);
              },
              content == TContent::Noise ? 0.95 : 1.0}});
      }
}

void RegisterHistograms(TKernelIsa Isa) {
  for (TContent content : vmbench::kContents)
    for (const TFrame *f : {&Histogram8[int(content)], &Histogram12[int(content)]}) {
      const std::string name = "CalcHistogram " + std::to_string(f->Bits) + "/" +
                               vmbench::ContentName(content);
      Register(
          name, Isa,
          [f] { CalcHistogram(Bins.data(), f->Bits, f->Height, f->Width, f->Data.data()); },
          {{"OpenCV calcHist", [f] { vmbench::CalcHist(*f); }, 1.0},
           {"plain 4-sub-histogram count", [f] { vmbench::PlainCount4(PeerBins.data(), *f); },
            1.0}});
    }
}

}  // namespace

int main(int argc, char **argv) {
  cv::setNumThreads(1);  // kernels and peers alike on one core
  Frame8 = vmbench::MakeFrame(kWidth, kHeight, 8, TContent::Camera);
  Frame10 = vmbench::MakeFrame(kWidth, kHeight, 10, TContent::Camera);
  for (int i = 0; i < 256; ++i) {
    Lut16[i] = uint16_t(0x5A00 + (255 - i) * 13 % 256);  // the high byte must not show
    LutTable.at<uint8_t>(i) = uint8_t(Lut16[i]);
  }
  for (TContent c : vmbench::kContents) {
    Histogram8[int(c)] = vmbench::MakeFrame(1024, 1024, 8, c);
    Histogram12[int(c)] = vmbench::MakeFrame(1024, 1024, 12, c);
    for (int size = 0; size < 2; ++size)
      for (int depth = 0; depth < 2; ++depth)
        Counted[size][depth][int(c)] =
            vmbench::MakeFrame(kCountSizes[size], kCountSizes[size], depth ? 12 : 8, c);
  }
  for (TKernelIsa isa : kIsas)
    if (Supported(isa)) RegisterCopies(isa);
  for (TKernelIsa isa : kIsas)
    if (Supported(isa)) RegisterCountingCopies(isa);
  for (TKernelIsa isa : kIsas)
    if (Supported(isa)) RegisterHistograms(isa);
  return vmbench::RunAndReport(argc, argv);
}
