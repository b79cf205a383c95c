// One tick of the simulated device (draw the test picture, copy the whole 768 x 576 capture
// window through the table, call an empty callback) beside a peer tick that draws the same
// picture and copies the window with OpenCV's LUT; the window copy alone on every kernel path
// beside OpenCV's LUT and beside memcpy of the window's rows (the copy without a table), and
// the picture drawing alone. OpenCV runs on one thread, as the device does. "pct_of_frame" is
// the share of the 40 ms frame period one call takes on one core.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <opencv2/core.hpp>

#include "bench_ratio.h"
#include "zy310_device.h"
#include "zy_copy_kernels_impl.h"
#include "zy_frame_timer.h"

namespace {

void VM_CALL emptyCallback(int32_t, int32_t, uint8_t *) {}

double ShareOfFrame(double Seconds) { return 100 * Seconds / (FramePeriodMs / 1000.0); }

// A device set up as Open leaves it, capturing frames; no timer is needed to call Tick.
struct TTickDevice {
  TZy310Device dev;
  TTickDevice() {
    dev.F.DeviceInfo = Zy310InfoTemplate();
    dev.SetADCBits(8);
    dev.SetInSignal(Zy310Signal);
    dev.SetBrightness(128);
    dev.SetContrast(128);
    dev.SetCaptureMode(CaptureFrames);
    dev.StartCaptureFrame(&emptyCallback);
  }
};

constexpr TPictureWindow kWindow{158, 44, 768, 576};

// A picture and the capture table as the device's tick has them, the window's destination,
// and the peers' views of both.
struct TWindowCase {
  TZy310Picture Picture{Zy310Signal};
  uint8_t Lut[LutSize], StrobeLut[LutSize];
  std::vector<uint8_t> Dest = std::vector<uint8_t>(Zy310BufferSize);
  cv::Mat Roi, Table, PeerDest{kWindow.Height, kWindow.Width, CV_8UC1};
  TWindowCase() {
    BuildLuts(128, 128, Lut, StrobeLut);
    Picture.Draw();
    const cv::Mat all(Picture.Height(), Picture.Width(), CV_8UC1, Picture.PictureBits,
                      size_t(Picture.Pitch()));
    Roi = all(cv::Rect(kWindow.Left, kWindow.Top, kWindow.Width, kWindow.Height));
    Table = cv::Mat(1, LutSize, CV_8UC1, Lut);
  }
  void CopyThroughLut() {
    CopyWindowThroughLut(Picture.PictureBits, Picture.Pitch(), Picture.Height(), kWindow, Lut,
                         false, Dest.data(), Zy310BufferSize);
  }
  void OpenCvLut() { cv::LUT(Roi, Table, PeerDest); }
  void WindowMemcpy() {
    for (int32_t j = 0; j < kWindow.Height; ++j)
      std::memcpy(Dest.data() + j * kWindow.Width,
                  Picture.PictureBits + (kWindow.Top + j) * Picture.Pitch() + kWindow.Left,
                  kWindow.Width);
  }
};

// Built on first use, after the GUI application exists (the texts need its fonts).
TWindowCase &Window() {
  static TWindowCase c;
  return c;
}

// The peer tick's picture: new with each run, as the device's, so that both draw their texts
// at the same places tick after tick; the cost of a draw depends on where they stand, so the
// ticks are compared by their mean time.
TZy310Picture *PeerPicture = nullptr;

void RegisterTick() {
  vmbench::RegisterInTurn(
      "Tick",
      {{"picture drawn + OpenCV LUT",
        [] {
          PeerPicture->Draw();
          const cv::Mat all(PeerPicture->Height(), PeerPicture->Width(), CV_8UC1,
                            PeerPicture->PictureBits, size_t(PeerPicture->Pitch()));
          cv::LUT(all(cv::Rect(kWindow.Left, kWindow.Top, kWindow.Width, kWindow.Height)),
                  Window().Table, Window().PeerDest);
        },
        1.0, "mean times: the texts move"}},
      [](benchmark::State &state, const std::vector<vmbench::TPeer> &peers) {
        TTickDevice t;
        TZy310Picture picture(Zy310Signal);
        PeerPicture = &picture;
        const vmbench::TBestTimes mean = vmbench::RunInTurn(
            state,
            [&] {
              t.dev.Tick();
              benchmark::DoNotOptimize(t.dev.DmaBufferPtr());
            },
            peers, vmbench::TCompare::Mean);
        state.counters["pct_of_frame"] = ShareOfFrame(mean.Ours);
      });
}

void RegisterWindowCopies() {
  SetCopyKernelPath(TCopyKernelPath::Auto);
  const TCopyKernelPath best = CopyKernelPath();  // the goal holds for the path chosen here
  for (const TCopyKernelPathName &p : CopyKernelPaths) {
    if (!CopyKernelPathSupported(p.Path)) continue;
    vmbench::RegisterInTurn(
        std::string("CopyWindowThroughLut/") + p.Name,
        {{"OpenCV LUT", [] { Window().OpenCvLut(); }, p.Path == best ? 1.0 : 0},
         {"memcpy of the rows", [] { Window().WindowMemcpy(); }, 0, "no table: the bound"}},
        [path = p.Path](benchmark::State &state, const std::vector<vmbench::TPeer> &peers) {
          SetCopyKernelPath(path);
          const vmbench::TBestTimes best =
              vmbench::RunInTurn(state, [] { Window().CopyThroughLut(); }, peers);
          SetCopyKernelPath(TCopyKernelPath::Auto);
          state.counters["pct_of_frame"] = ShareOfFrame(best.Ours);
        });
  }
}

void BM_DrawPicture(benchmark::State &state) {
  TZy310Picture p(Zy310Signal);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    p.Draw();
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  state.counters["pct_of_frame"] =
      ShareOfFrame(elapsed.count() / double(std::max<int64_t>(state.iterations(), 1)));
}
BENCHMARK(BM_DrawPicture);

}  // namespace

// The texts are rendered with Qt's fonts, which need a GUI application.
int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  cv::setNumThreads(1);
  RegisterTick();
  RegisterWindowCopies();
  return vmbench::RunAndReport(argc, argv);
}
