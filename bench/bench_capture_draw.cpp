// One live frame of the main window, from the device callback FrameReady to the painted
// window (the frame taken, drawn onto the paint box's canvas and the window repainted from
// it), at 100 %, 12.5 % and 800 % in a 1000 x 800 window with the histogram window shown.
// "pct_of_frame" is the share of the 40 ms frame period one frame takes on one core; the
// target is below 10 at every zoom. Beside it, the picture step alone and its peer, Qt's
// painter drawing the same 8-bit gray picture (Format_Grayscale8, as a user of Qt would hold
// it) the same way, in turn (bench_ratio.h). The program's files go into a folder of its own.
//
// BM_LiveView60s runs the live view for 60 s on the event loop, as a user sees it, and
// reports the frames drawn a second (target 25.0), the range of the rates the status line
// showed and the process's CPU share of one core. It is registered only when
// VIDMORA_BENCH_LIVE is set or a --benchmark_filter is given, so that a plain run stays
// short: VIDMORA_BENCH_LIVE=1 bench_capture_draw --benchmark_filter=LiveView
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "test_files.h"
#include "bench_ratio.h"
#include "main_form.h"
#include "main_view_canvas.h"
#include "plat_bitmap.h"
#include "vm_controls.h"
#include "vm_dialogs.h"
#include "zy_proxy.h"

namespace {

constexpr double kFramePeriodS = 0.040;
constexpr int kWindowWidth = 1000, kWindowHeight = 800;

// Message boxes and dialogs would block a run without a user: they are printed instead.
class PrintedDialogs : public plat::DialogBackend {
 public:
  void MessageBox(QWidget *, const QString &text, const QString &) override {
    std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
  }
  int RunModal(plat::Form &) override { return plat::mrCancel; }
  std::optional<QColor> ChooseColor(QWidget *, const QColor &) override { return std::nullopt; }
  std::optional<QString> ChooseFolder(QWidget *, const QString &, const QString &) override {
    return std::nullopt;
  }
};

// The main window with the simulated device, its settings in a folder of its own, shown
// at kWindowWidth x kWindowHeight with the histogram window beside it.
class LiveWindow {
 public:
  LiveWindow() {
    if (folder_.path().empty()) return;
    // The recording buffer's file goes into the folder too, away from any other program's.
    if (FILE *ini = std::fopen(folder_.file("Vidmora.ini").c_str(), "w")) {
      std::fprintf(ini,
                   "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
                   "[StorageDialog]\nTempDir=%s\n",
                   folder_.path().c_str());
      std::fclose(ini);
    }
    previous_ = plat::SetDialogBackend(&dialogs_);
    SetModulePath(folder_.file("Vidmora.so"));
    m = plat::CreateForm<TMain>(0);
    if (!m->DeviceProxy) return;
    m->resize(kWindowWidth, kWindowHeight);
    m->show();
    m->ButHistClick(nullptr);
    RunEvents(300);
  }
  ~LiveWindow() {
    if (m) {
      m->CloseMode = 2;
      plat::FreeForm(m);
    }
    SetModulePath("");
    plat::SetDialogBackend(previous_);
  }
  bool Ready() const { return m && m->DeviceProxy && m->MainShown && m->HistogramShown; }

  // Zoom index 0 to 6, laid out with a drawn frame.
  void SetZoom(int level) {
    m->MmZoomClick();
    while (m->ZoomLevel < level) m->ButIncZoomClick();
    while (m->ZoomLevel > level) m->ButDecZoomClick();
    Frame();
  }
  // One live frame as the device delivers it, painted before the call returns.
  void Frame() {
    FrameReady(0, 0, &proceed_);
    QCoreApplication::sendPostedEvents();
  }
  // Runs the event loop for `ms`, sleeping while no event waits.
  static void RunEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }

  TMain *m = nullptr;

 private:
  TempDir folder_{"bench_capture_draw"};
  PrintedDialogs dialogs_;
  plat::DialogBackend *previous_ = nullptr;
  uint8_t proceed_ = 0;
};

LiveWindow *gWindow = nullptr;

template <typename Fn>
void RunShareOfFrame(benchmark::State &state, Fn &&call) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) call();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double perCallS = elapsed.count() / double(std::max<int64_t>(state.iterations(), 1));
  state.counters["pct_of_frame"] = 100 * perCallS / kFramePeriodS;
}

void BM_LiveFrame(benchmark::State &state) {
  if (!gWindow || !gWindow->Ready()) return state.SkipWithError("no live main window");
  gWindow->SetZoom(int(state.range(0)));
  const TMain &m = *gWindow->m;
  state.SetLabel(m.StZoom->text().toStdString() + ", paint box " + std::to_string(m.Paint->width()) + "x" +
                 std::to_string(m.Paint->height()));
  RunShareOfFrame(state, [] { gWindow->Frame(); });
}
BENCHMARK(BM_LiveFrame)->ArgName("zoom_index")->Arg(3)->Arg(0)->Arg(6);

// The picture step alone, on the layout the live window has at a zoom index: the display
// bitmap put on a canvas of the paint box's size, by the view canvas and, in turn, by its peer,
// a painter drawing the same picture as an 8-bit gray image (unscaled at 100 %, stretched without
// smoothing otherwise).
struct PictureCase {
  int32_t paintWidth = 0, paintHeight = 0, pictureWidth = 0, pictureHeight = 0;
  bool unscaled = false;
  std::vector<uint8_t> pixels;
  VmPaletteEntry palette[256];
  QImage canvas, image;
  explicit PictureCase(int zoomIndex) : unscaled(zoomIndex == 3) {
    gWindow->SetZoom(zoomIndex);
    const TMain &m = *gWindow->m;
    paintWidth = m.Paint->width();
    paintHeight = m.Paint->height();
    pictureWidth = m.DisplayBitmap->Width();
    pictureHeight = m.DisplayBitmap->Height();
    pixels.resize(size_t(pictureWidth) * size_t(pictureHeight));
    std::mt19937 random(3);
    for (uint8_t &p : pixels) p = uint8_t(random());
    for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    canvas = QImage(paintWidth, paintHeight, QImage::Format_RGB32);
    image = QImage(pixels.data(), pictureWidth, pictureHeight, pictureWidth, QImage::Format_Grayscale8);
  }
  mainview::TGrayPicture picture() const {
    return {pixels.data(), pictureWidth, pictureWidth, pictureHeight, palette};
  }
  void PaintWithQPainter() {
    QPainter p(&canvas);
    if (unscaled)
      p.drawImage(0, 0, image);
    else
      p.drawImage(QRect(0, 0, paintWidth, paintHeight), image);
    p.end();
  }
};

PictureCase *gPicture = nullptr;  // the case of the benchmark that runs

void RegisterPictures() {
  for (int zoom : {3, 0, 6}) {
    vmbench::RegisterInTurn(
        "PictureViewCanvas/zoom_index:" + std::to_string(zoom),
        {{"QPainter drawImage", [] { gPicture->PaintWithQPainter(); }}},
        [zoom](benchmark::State &state, const std::vector<vmbench::TPeer> &peers) {
          if (!gWindow || !gWindow->Ready()) return state.SkipWithError("no live main window");
          PictureCase c(zoom);
          gPicture = &c;
          mainview::TViewCanvas view;
          const vmbench::TBestTimes best = vmbench::RunInTurn(
              state, [&] { view.DrawPicture(c.picture(), c.canvas, c.paintWidth, c.paintHeight); },
              peers);
          gPicture = nullptr;
          state.counters["pct_of_frame"] = 100 * best.Ours / kFramePeriodS;
        });
  }
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// 60 s of live view at 100 % on the event loop: the device's own 40 ms timer delivers the
// frames. Every frame-rate display of the status line is read as it is written; the
// frames are counted from the first display on, over whole display periods.
void BM_LiveView60s(benchmark::State &state) {
  if (!gWindow || !gWindow->Ready()) return state.SkipWithError("no live main window");
  TMain &m = *gWindow->m;
  gWindow->SetZoom(3);
  const auto previous = m.Timer->OnTimer;
  for (auto _ : state) {
    QElapsedTimer clock;
    int64_t displays = 0, drawn = 0;
    double lastDisplayS = 0, shownMin = 1e9, shownMax = 0;
    m.Timer->OnTimer = [&] {
      const uint32_t frames = m.FramesDrawn;
      m.TimerTimer();
      if (displays++ == 0) return clock.start();  // the period before it began earlier
      drawn += frames;
      lastDisplayS = double(clock.nsecsElapsed()) * 1e-9;
      // " fв= 25.5 Гц": the number after "=".
      const QString text = m.StatusBar1->PanelText(3);
      const double shown = text.mid(text.indexOf('=') + 1).trimmed().section(' ', 0, 0).toDouble();
      shownMin = std::min(shownMin, shown);
      shownMax = std::max(shownMax, shown);
    };
    const double cpuStart = ProcessCpuSeconds();
    QElapsedTimer run;
    run.start();
    LiveWindow::RunEvents(61100);  // the first display, then 55 whole display periods
    const double cpu = ProcessCpuSeconds() - cpuStart, seconds = double(run.nsecsElapsed()) * 1e-9;
    state.counters["frames_per_s"] = lastDisplayS > 0 ? double(drawn) / lastDisplayS : 0;
    state.counters["displays"] = double(displays);
    state.counters["shown_min"] = shownMin;
    state.counters["shown_max"] = shownMax;
    state.counters["cpu_pct_of_core"] = 100 * cpu / seconds;
  }
  m.Timer->OnTimer = previous;
}

}  // namespace

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  if (vmbench::LongRunAsked(argc, argv))
    benchmark::RegisterBenchmark("BM_LiveView60s", BM_LiveView60s)->Iterations(1)->Unit(benchmark::kSecond);
  RegisterPictures();
  LiveWindow window;
  gWindow = &window;
  const int result = vmbench::RunAndReport(argc, argv);
  gWindow = nullptr;
  return result;
}
