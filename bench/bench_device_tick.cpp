// One tick of the simulated device (draw the test picture, copy the whole 768 x 576 capture
// window through the table, call an empty callback), beside its parts and their peers
// (memcpy of the window, OpenCV's LUT). "pct_of_frame" is the share of the 40 ms frame
// period one call takes on one core.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <opencv2/core.hpp>

#include "zy310_device.h"
#include "zy_frame_timer.h"

namespace {

void VM_CALL emptyCallback(int32_t, int32_t, uint8_t *) {}

// Runs the measured loop and reports the time of one call as a share of the frame period.
template <typename Fn>
void runShareOfFrame(benchmark::State &state, Fn &&call) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) call();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double perCallS = elapsed.count() / double(std::max<int64_t>(state.iterations(), 1));
  state.counters["pct_of_frame"] = 100 * perCallS / (FramePeriodMs / 1000.0);
}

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

void BM_Tick(benchmark::State &state) {
  TTickDevice t;
  runShareOfFrame(state, [&] {
    t.dev.Tick();
    benchmark::DoNotOptimize(t.dev.DmaBufferPtr());
  });
}
BENCHMARK(BM_Tick);

void BM_DrawPicture(benchmark::State &state) {
  TZy310Picture p(Zy310Signal);
  runShareOfFrame(state, [&] {
    p.Draw();
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_DrawPicture);

constexpr TPictureWindow kWindow{158, 44, 768, 576};

void BM_WindowCopyThroughLut(benchmark::State &state) {
  TZy310Picture p(Zy310Signal);
  uint8_t cap[LutSize], stb[LutSize];
  BuildLuts(128, 128, cap, stb);
  std::vector<uint8_t> dest(Zy310BufferSize);
  runShareOfFrame(state, [&] {
    CopyWindowThroughLut(p.PictureBits, p.Pitch(), p.Height(), kWindow, cap, false, dest.data(),
                         Zy310BufferSize);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_WindowCopyThroughLut);

void BM_Peer_WindowMemcpy(benchmark::State &state) {
  TZy310Picture p(Zy310Signal);
  std::vector<uint8_t> dest(Zy310BufferSize);
  runShareOfFrame(state, [&] {
    for (int32_t j = 0; j < kWindow.Height; ++j)
      std::memcpy(dest.data() + j * kWindow.Width,
                  p.PictureBits + (kWindow.Top + j) * p.Pitch() + kWindow.Left, kWindow.Width);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_Peer_WindowMemcpy);

void BM_Peer_OpenCvLut(benchmark::State &state) {
  TZy310Picture p(Zy310Signal);
  uint8_t cap[LutSize], stb[LutSize];
  BuildLuts(128, 128, cap, stb);
  const cv::Mat picture(p.Height(), p.Width(), CV_8UC1, p.PictureBits, size_t(p.Pitch()));
  const cv::Mat roi = picture(cv::Rect(kWindow.Left, kWindow.Top, kWindow.Width, kWindow.Height));
  const cv::Mat table(1, LutSize, CV_8UC1, cap);
  cv::Mat dest(kWindow.Height, kWindow.Width, CV_8UC1);
  runShareOfFrame(state, [&] {
    cv::LUT(roi, table, dest);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_Peer_OpenCvLut);

}  // namespace

// The texts are rendered with Qt's fonts, which need a GUI application.
int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
