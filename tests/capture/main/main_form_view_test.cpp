// The main window's view: rounding, zoom captions, conversions and layout as pure
// arithmetic; then the window itself with the real Zy310vx.so: the layout of a drawn
// frame, zoom steps, panning, the mouse selection of the strobe, the strobe kept in step
// with the device in both line orders, the status line, the DSP bank requests and the
// strobe's colour.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QAction>
#include <optional>

#include "device_setup_form.h"
#include "histogram_form.h"
#include "image_box.h"
#include "main_form.h"
#include "main_window_env.h"
#include "main_view.h"
#include "main_view_status.h"
#include "recording_dialogs.h"
#include "test_files.h"
#include "vm_cfg.h"
#include "vm_controls.h"
#include "wait_for.h"
#include "zy_proxy.h"

namespace {

using namespace mainview;

TEST(MainView, RoundsHalvesToEven) {
  const struct {
    double x;
    int32_t even, nonNegative;
  } rows[] = {{0.5, 0, 0}, {1.5, 2, 2}, {2.5, 2, 2}, {-0.5, 0, 0}, {-1.5, -2, 0}, {2.4999, 2, 2}, {7.0, 7, 7}};
  for (const auto &r : rows) {
    EXPECT_EQ(RoundEven(r.x), r.even) << r.x;
    EXPECT_EQ(RoundNonNegative(r.x), r.nonNegative) << r.x;
  }
}

TEST(MainView, ZoomCaptionsOfTheTable) {
  const char *captions[] = {"12.5%", "25.0%", "50.0%", "100%", "200%", "400%", "800%"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ZoomCaption(kZoomTable[i]), captions[i]) << i;
}

TEST(MainView, OffsetsMoveInWholeColumnsAndLineStepsAtAnyZoom) {
  for (double zoom : kZoomTable)
    for (int32_t pos = 0; pos < 2000; pos += 7) {
      const int32_t x = FrameOffsetX(pos, zoom), y = FrameOffsetY(pos, zoom);
      EXPECT_EQ(x % 8, 0);
      EXPECT_EQ(y % 2, 0);
      EXPECT_LE(x * zoom, pos);
      EXPECT_GT((x + 8) * zoom, pos) << "the largest multiple of 8 not past the position";
    }
  EXPECT_EQ(FrameOffsetX(1000, 8), 120);  // 125 frame columns, cut to 120
  EXPECT_EQ(FrameOffsetY(1000, 8), 124);
}

TEST(MainView, ItemRectanglesCoverTheItemsPixels) {
  const TWindowItem item{100, 50, 10, 20, 0, 1};
  const struct {
    double zoom;
    int32_t ox, oy;
    TPaintRect want;
  } rows[] = {{1, 0, 0, {10, 20, 110, 70}},
              {2, 16, 8, {4, 32, 4 + 1 + 198 + 1, 32 + 1 + 98 + 1}},
              {0.5, 0, 0, {5, 10, 5 + 1 + 50, 10 + 1 + 24}},  // Round(49.5) = 50, Round(24.5) = 24
              {8, 0, 0, {80, 160, 80 + 1 + 792 + 7, 160 + 1 + 392 + 7}}};
  for (const auto &r : rows) {
    const TPaintRect got = ItemToRect(item, r.zoom, r.zoom, r.ox, r.oy);
    EXPECT_EQ(got.Left, r.want.Left) << r.zoom;
    EXPECT_EQ(got.Top, r.want.Top) << r.zoom;
    EXPECT_EQ(got.Right, r.want.Right) << r.zoom;
    EXPECT_EQ(got.Bottom, r.want.Bottom) << r.zoom;
  }
}

TLayoutInput Window(int32_t w, int32_t h, double zoom) {
  return {w, h, 0, 0, 38, 4, 15, 15, 19, 768, 576, zoom, zoom};
}

TEST(MainView, AFittingFrameGetsAPaintBoxOfItsSizeAndNoBars) {
  const TLayout l = ComputeLayout(Window(1000, 800, 1));
  EXPECT_EQ(l.PaintWidth, 768);
  EXPECT_EQ(l.PaintHeight, 576);
  EXPECT_FALSE(l.NeedX);
  EXPECT_FALSE(l.NeedY);
  EXPECT_EQ(l.MaxX, 0);
  EXPECT_EQ(l.MaxY, 0);
}

TEST(MainView, LayoutCasesOfOneBothAndNoBars) {
  const struct {
    int32_t w, h;
    double zoom;
    bool needX, needY;
    int32_t pw, ph, gx, gy;
  } rows[] = {
      // 800 %: granules 64 x 16; width (600 - 4 - 8 - 15) div 64 = 8, height (500 - 38 - 15 - 15 - 19) div 16 = 25
      {600, 500, 8, true, true, 512, 400, 64, 16},
      // wide enough but too low: only the vertical bar; (1000 - 4 - 8 - 15) rounds to 968 >= 768
      {1000, 400, 1, false, true, 768, 332, 8, 2},
      // narrow but high: only the horizontal bar; (700 - 8) div 8 * 8 = 688
      {700, 800, 1, true, false, 688, 576, 8, 2},
      // 12.5 %: 96 x 72 fits a small window; granules never below 1
      {200, 250, 0.125, false, false, 96, 72, 1, 1},
  };
  for (const auto &r : rows) {
    const TLayout l = ComputeLayout(Window(r.w, r.h, r.zoom));
    EXPECT_EQ(l.NeedX, r.needX) << r.w << "x" << r.h;
    EXPECT_EQ(l.NeedY, r.needY) << r.w << "x" << r.h;
    EXPECT_EQ(l.PaintWidth, r.pw) << r.w << "x" << r.h;
    EXPECT_EQ(l.PaintHeight, r.ph) << r.w << "x" << r.h;
    EXPECT_EQ(l.GranuleX, r.gx);
    EXPECT_EQ(l.GranuleY, r.gy);
    EXPECT_EQ(l.MaxX, r.needX ? RoundEven(768 * r.zoom) - r.pw : 0);
    EXPECT_EQ(l.MaxY, r.needY ? RoundEven(576 * r.zoom) - r.ph : 0);
  }
}

TEST(MainView, ATinyWindowGetsNoNegativeSizes) {
  const TLayout l = ComputeLayout(Window(10, 10, 8));
  EXPECT_GE(l.PaintWidth, 0);
  EXPECT_GE(l.PaintHeight, 0);
  EXPECT_TRUE(l.NeedX && l.NeedY);
}

TEST(MainViewStatus, TextsOfEveryStatusCode) {
  const QString cap = " Видеозахват";
  const struct {
    uint32_t code;
    QString text;
  } rows[] = {{0, cap + ".. ОК"},
              {1, cap + ",   Нет видеосигнала !"},
              {2, cap + ",   Таймаут !"},
              {3, cap + ",  Режим накопления"},
              {4, ""},
              {255, ""},
              {256 + 0, " Видеозахват, Cтоп-кадр"},
              {256 + 7, " Видеозахват, Cтоп-кадр"},
              {512, " Вывод текущего кадра на ВКУ"},
              {768 + 1, " Ввод из файла"},
              {1024, " Ввод из файла, вывод на ВКУ"},
              {1280, ""},
              {0xFFFFFFFFu, ""}};
  for (const auto &r : rows) EXPECT_EQ(VideoStatusText(r.code), r.text) << r.code;
}

TEST(MainViewStatus, FrameRateOverElevenTenthsOfASecond) {
  EXPECT_EQ(FrameRateText(28), " fв= 25.5 Гц");
  EXPECT_EQ(FrameRateText(25), " fв= 22.7 Гц");
  EXPECT_EQ(FrameRateText(0), " fв=  0.0 Гц");
}

// Recorders in place of device entries the simulated device does not offer in full: its
// DSP operand writes are refused, it accepts only DSP operation 0 and no capture mode 8.
struct DspRecord {
  int writes = 0, clears = 0, clearsStb = 0;
  std::vector<uint8_t> data;  // what the last write handed over, Width x Height bytes
  const void *dataAt = nullptr;
  int32_t bits = 0;
  VmBool inverse = 0, flag = 0;
  VmByte operation = 5;
  int32_t captureMode = 1;
};
DspRecord gDsp;

VmBool VM_CALL FakeWriteDspOperand(const void *data, int32_t bits, VmBool inverse, VmBool flag) {
  ++gDsp.writes;
  const auto *bytes = static_cast<const uint8_t *>(data);
  gDsp.data.assign(bytes, bytes + size_t(Main->DeviceProxy->Width()) * size_t(Main->DeviceProxy->Height()));
  gDsp.dataAt = data;
  gDsp.bits = bits;
  gDsp.inverse = inverse;
  gDsp.flag = flag;
  return 1;
}
VmBool VM_CALL FakeClearDspOperand() { return ++gDsp.clears, 1; }
VmBool VM_CALL FakeClearDspOperandStb() { return ++gDsp.clearsStb, 1; }
VmBool VM_CALL FakeSetDspOperation(VmByte op) { return gDsp.operation = op, 1; }
VmByte VM_CALL FakeDspOperation() { return gDsp.operation; }
int32_t VM_CALL FakeCaptureMode() { return gDsp.captureMode; }

// A colour dialog that hides some of the library's windows while it is open, as a modal
// dialog may.
class HidingColorDialog : public RecordingDialogs {
 public:
  std::optional<QColor> ChooseColor(QWidget *owner, const QColor &initial) override {
    for (QWidget *w : hide) w->hide();
    return RecordingDialogs::ChooseColor(owner, initial);
  }
  std::vector<plat::Form *> hide;
};

// The main window started with the simulated device, settings in a temporary folder.
class MainViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m = StartWithSimulatedDevice(dir_);
    ASSERT_NE(m->DeviceProxy, nullptr);
  }
  void TearDown() override {
    if (saved_) *m->DeviceProxy = *saved_;  // the real entries again before closing
    FreeMainWindow();
  }
  // Shows the window at `w` x `h` and waits for `frames` more drawn frames.
  void ShowAt(int w, int h) {
    m->resize(w, h);
    m->show();
    ASSERT_TRUE(WaitFor([&] { return m->FramesDrawn >= 2; }));
  }
  void NextFrames(uint32_t n = 2) {
    m->FramesDrawn = 0;
    ASSERT_TRUE(WaitFor([&] { return m->FramesDrawn >= n; }));
  }
  // Draws one live frame now, outside the event loop.
  void DrawLive(int32_t status = 0) {
    plat::Message msg{WM_DRAWFRAME, status, SourceLive, 0};
    m->DrawFrame(msg);
  }

  // Puts the DSP recorders in place of the device's entries until the test ends.
  void FakeDsp(int32_t captureMode) {
    saved_ = *m->DeviceProxy;
    gDsp = DspRecord{};
    gDsp.captureMode = captureMode;
    zyproxy::TZy5nnDevice &d = *m->DeviceProxy;
    d.WriteDspOperand = &FakeWriteDspOperand;
    d.ClearDspOperand = &FakeClearDspOperand;
    d.ClearDspOperandStb = &FakeClearDspOperandStb;
    d.SetDspOperation = &FakeSetDspOperation;
    d.DspOperation = &FakeDspOperation;
    d.CaptureMode = &FakeCaptureMode;
  }
  // Two clicks at 100 % spanning `item` (inclusive corners).
  void Select(const TWindowItem &item) {
    m->PaintMouseDown(Qt::LeftButton, 0, item.Left, item.Top);
    m->PaintMouseDown(Qt::LeftButton, 0, item.Left + item.Width - 1, item.Top + item.Height - 1);
  }
  // The capture window 752 x 560 at device (8, 4), so that the strobe can lie beside it.
  zyproxy::TZy5nnDevice &MovedCaptureWindow(bool inverse) {
    zyproxy::TZy5nnDevice &d = *m->DeviceProxy;
    d.SetWidth(752);
    d.SetHeight(560);
    d.SetLeft(8);
    d.SetTop(4);
    d.SetInverseOrderLines(inverse);
    EXPECT_EQ(d.Left(), 8);
    EXPECT_EQ(d.Top(), 4);
    EXPECT_EQ(VM_BOOL(d.InverseOrderLines()), inverse);
    DrawLive();  // the frame boxes and window items take the new frame size
    return d;
  }

  TempDir dir_;
  RecordingDialogs dialogs_;
  TMain *m = nullptr;
  std::optional<zyproxy::TZy5nnDevice> saved_;
};

TEST_F(MainViewTest, AFullFrameAt100PercentFitsWithoutScrollBars) {
  ShowAt(1000, 800);
  EXPECT_EQ(m->Paint->width(), 768);
  EXPECT_EQ(m->Paint->height(), 576);
  EXPECT_FALSE(m->ScrollBarX->isVisible());
  EXPECT_FALSE(m->ScrollBarY->isVisible());
  EXPECT_FALSE(m->ButCentre->isVisible());
  EXPECT_EQ(m->DisplayBitmap->Width(), 768);
  EXPECT_EQ(m->DisplayBitmap->Height(), 576);
}

TEST_F(MainViewTest, ZoomStepsStopAtTheEndsOfTheTable) {
  const char *captions[] = {"12.5%", "25.0%", "50.0%", "100%", "200%", "400%", "800%"};
  for (int i = 0; i < 4; ++i) m->ButDecZoom->click();
  EXPECT_EQ(m->ZoomLevel, 0);
  EXPECT_EQ(m->StZoom->text(), captions[0]);
  EXPECT_FALSE(m->ButDecZoom->isEnabled());
  EXPECT_TRUE(m->ButIncZoom->isEnabled());
  for (int i = 1; i <= 6; ++i) {
    m->ButIncZoom->click();
    EXPECT_EQ(m->StZoom->text(), captions[i]);
    EXPECT_TRUE(m->ButDecZoom->isEnabled());
  }
  m->ButIncZoomClick();
  EXPECT_EQ(m->ZoomLevel, 6);
  EXPECT_FALSE(m->ButIncZoom->isEnabled());
  EXPECT_TRUE(m->ZoomChanged);
}

TEST_F(MainViewTest, At800PercentBothBarsPanInGranulesAndCentre) {
  ShowAt(600, 500);
  for (int i = 0; i < 3; ++i) m->ButIncZoom->click();
  NextFrames();
  EXPECT_EQ(m->Paint->width() % 64, 0);
  EXPECT_EQ(m->Paint->height() % 16, 0);
  ASSERT_TRUE(m->ScrollBarX->isVisible() && m->ScrollBarY->isVisible());
  EXPECT_TRUE(m->ButCentre->isVisible());
  EXPECT_EQ(m->ButCentre->pos(), QPoint(m->ScrollBarY->x(), m->ScrollBarX->y()));
  // The bars are as thick as the style draws them, and the button fills the corner.
  const int thickness = m->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m->ScrollBarY);
  EXPECT_EQ(m->ScrollBarY->width(), thickness);
  EXPECT_EQ(m->ScrollBarX->height(), thickness);
  EXPECT_EQ(m->ButCentre->size(), QSize(m->ScrollBarY->width(), m->ScrollBarX->height()));
  EXPECT_EQ(m->ScrollBarX->maximum(), 768 * 8 - m->Paint->width());
  EXPECT_EQ(m->DisplayBitmap->Width(), m->Paint->width() / 8);
  for (int pos : {1, 63, 64, 65, 100, 1000, m->ScrollBarX->maximum()}) {
    m->ScrollBarX->setValue(pos);
    m->ScrollBarY->setValue(pos);
    const int y = m->ScrollBarY->value();  // limited to the bar's maximum
    EXPECT_EQ(m->FrameOffsetX, pos / 8 / 8 * 8) << pos;
    EXPECT_EQ(m->FrameOffsetY, y / 8 / 2 * 2) << pos;
    EXPECT_EQ(m->OfsLeft(0), m->FrameOffsetX);
    EXPECT_EQ(m->PaintOffsetX, m->FrameOffsetX * 8);
  }
  m->ButCentre->click();
  EXPECT_EQ(m->ScrollBarX->value(), m->ScrollBarX->maximum() / 2);
  EXPECT_EQ(m->ScrollBarY->value(), m->ScrollBarY->maximum() / 2);
  EXPECT_EQ(m->FrameOffsetX, FrameOffsetX(m->ScrollBarX->maximum() / 2, 8));

  m->resize(2000, 500);  // wide enough: only the vertical bar stays, and no centre button
  m->ButDecZoom->click();
  m->ButDecZoom->click();  // 200 %: 1536 columns fit
  NextFrames();
  EXPECT_FALSE(m->ScrollBarX->isVisible());
  EXPECT_TRUE(m->ScrollBarY->isVisible());
  EXPECT_FALSE(m->ButCentre->isVisible());
}

// The layout lets waiting events run twice; a resize among them (the window manager framing
// the window, a frame poll, the user) is laid out too, whichever step it comes after: the
// scroll bar stays above the status line and the picture above the scroll bar.
TEST_F(MainViewTest, AResizeWhileTheLayoutRunsIsLaidOutWithTheNewSize) {
  ShowAt(200, 200);
  ASSERT_TRUE(m->ScrollBarX->isVisible()) << "a full frame in a 200 x 200 window needs the bar";
  for (const int height : {180, 240, 200}) {
    SCOPED_TRACE(height);
    // Posted now, the resize comes in the layout's first run of events.
    QTimer::singleShot(0, m, [&] { m->resize(m->width(), height); });
    m->FormResize();
    EXPECT_EQ(m->height(), height);
    EXPECT_EQ(m->StatusBar1->geometry().bottom() + 1, m->ClientHeight());
    EXPECT_EQ(m->ScrollBarX->geometry().bottom() + 1 + 5, m->StatusBar1->y()) << "the bar over the status line";
    EXPECT_LE(m->Paint->geometry().bottom(), m->ScrollBarX->y()) << "the picture reaches into the bar";
  }
}

// The paint box shows the display bitmap: unscaled at 100 %, each pixel a block at 800 %,
// every eighth pixel at 12.5 %.
TEST_F(MainViewTest, ThePaintBoxShowsTheDisplayBitmapAtEveryZoom) {
  ShowAt(600, 500);
  const struct {
    int steps;  // from 100 %
    int zoomIn, zoomOut;
  } rows[] = {{0, 1, 1}, {3, 8, 1}, {-3, 1, 8}};
  for (const auto &r : rows) {
    for (int i = 0; i < r.steps; ++i) m->ButIncZoomClick();
    for (int i = 0; i < -r.steps; ++i) m->ButDecZoomClick();
    DrawLive();
    plat::Bitmap &shown = *m->DisplayBitmap;
    const QImage &canvas = m->Paint->Canvas();
    int wrong = 0;
    for (int y = 0; y < m->Paint->height(); ++y)
      for (int x = 0; x < m->Paint->width(); ++x) {
        const int sx = x * r.zoomOut / r.zoomIn + r.zoomOut / 2, sy = y * r.zoomOut / r.zoomIn + r.zoomOut / 2;
        const uint8_t v = shown.ScanLine(sy)[sx];
        wrong += canvas.pixel(x, y) != qRgb(v, v, v);
      }
    EXPECT_EQ(wrong, 0) << r.steps;
    m->MmZoomClick();
  }
}

TEST_F(MainViewTest, MouseCoordinatesAtZoom2WithOffsets) {
  ShowAt(549, 445);
  m->ButIncZoom->click();
  NextFrames();
  m->ScrollBarX->setValue(32);
  m->ScrollBarY->setValue(8);
  ASSERT_EQ(m->FrameOffsetX, 16);
  ASSERT_EQ(m->FrameOffsetY, 4);
  for (QPoint p : {QPoint(0, 0), QPoint(7, 9), QPoint(101, 33)}) {
    m->PaintMouseMove(0, p.x(), p.y());
    EXPECT_EQ(m->StatusBar1->PanelText(0), " X=" + QString::number(16 + p.x() / 2));
    EXPECT_EQ(m->StatusBar1->PanelText(1), " Y=" + QString::number(4 + p.y() / 2));
  }
  EXPECT_EQ(m->FrameToPaint({16 + 50, 4 + 16}), QPoint(100, 32));
}

TEST_F(MainViewTest, TwoDistinctClicksSetTheStrobeOnTheNextFrame) {
  ShowAt(1000, 800);
  ASSERT_EQ(m->SelectState, 5);
  m->PaintMouseDown(Qt::RightButton, 0, 5, 5);
  EXPECT_EQ(m->SelectState, 5) << "only the left button counts";
  m->PaintMouseDown(Qt::LeftButton, 0, 30, 40);
  EXPECT_EQ(m->SelectState, 6);
  m->PaintMouseDown(Qt::LeftButton, 0, 30, 40);
  EXPECT_EQ(m->SelectState, 6) << "the same point";
  m->PaintMouseDown(Qt::LeftButton, 0, 30, 90);
  EXPECT_EQ(m->SelectState, 6) << "same column";
  m->PaintMouseMove(0, 50, 60);
  EXPECT_EQ(m->SelectCorner2, QPoint(50, 60)) << "the second corner follows the mouse";
  DrawLive();
  EXPECT_EQ(m->SelectState, 6);
  // A red dotted outline from corner to corner, both included, as the strobe it becomes.
  const QImage &c = m->Paint->Canvas();
  const QRgb red = qRgb(255, 0, 0);
  EXPECT_EQ(c.pixel(30, 40), red);
  EXPECT_EQ(c.pixel(50, 60), red);
  EXPECT_EQ(c.pixel(40, 60), red);
  EXPECT_NE(c.pixel(52, 60), red);
  EXPECT_NE(c.pixel(50, 62), red);
  m->PaintMouseDown(Qt::LeftButton, 0, 129, 89);
  EXPECT_EQ(m->SelectState, 7);
  DrawLive();
  EXPECT_EQ(m->SelectState, 5);
  const TWindowItem s = m->WinBox->GetWindow(1);
  EXPECT_EQ(s.Left, 30);
  EXPECT_EQ(s.Top, 40);
  EXPECT_EQ(s.Width, 100);
  EXPECT_EQ(s.Height, 50);
}

TEST_F(MainViewTest, SelectedStrobeGoesToTheDeviceAndBack) {
  ShowAt(1000, 800);
  zyproxy::TZy5nnDevice &d = *m->DeviceProxy;
  d.SetWidth(752);  // room for the window to move
  d.SetHeight(560);
  d.SetLeft(8);
  d.SetTop(4);
  ASSERT_EQ(d.Left(), 8);
  ASSERT_EQ(d.Top(), 4);
  ASSERT_FALSE(d.InverseOrderLines());
  m->DeviceSetup->StatArea = 1;
  m->PaintMouseDown(Qt::LeftButton, 0, 10, 20);
  m->PaintMouseDown(Qt::LeftButton, 0, 109, 69);
  DrawLive();
  EXPECT_FALSE(m->DeviceSetup->WinChanged) << "read and cleared by the same frame";
  EXPECT_EQ(d.LeftStb(), 18);
  EXPECT_EQ(d.TopStb(), 24);
  EXPECT_EQ(d.WidthStb(), 96) << "the device keeps strobe widths in steps of 16";
  EXPECT_EQ(d.HeightStb(), 50);
  const TWindowItem s = m->WinBox->GetWindow(1);
  EXPECT_EQ(s.Left, 10);
  EXPECT_EQ(s.Top, 20);
  EXPECT_EQ(s.Width, 96) << "the rectangle reads back what the device kept";
  EXPECT_EQ(s.Height, 50);
}

// In inverse line order frame line y shows device line Top + Height - 1 - y, so the
// strobe's frame lines 20..69 are device lines 494..543 of a 560-line window at Top 4.
// The device's own panel (-1) takes the selection as the strobe area (1) does.
TEST_F(MainViewTest, SelectedStrobeMirrorsIntoTheDeviceInInverseLineOrder) {
  ShowAt(1000, 800);
  zyproxy::TZy5nnDevice &d = MovedCaptureWindow(true);
  m->DeviceSetup->StatArea = -1;
  const int32_t red = 0x0000FF;
  m->WinBox->SetWindowColor(1, red);
  Select({96, 50, 10, 20, 0, 0});
  DrawLive();
  EXPECT_EQ(d.LeftStb(), 18);
  EXPECT_EQ(d.TopStb(), 494);
  EXPECT_EQ(d.WidthStb(), 96);
  EXPECT_EQ(d.HeightStb(), 50);
  const TWindowItem s = m->WinBox->GetWindow(1);
  EXPECT_EQ(s.Left, 10);
  EXPECT_EQ(s.Top, 20) << "read back through the same mirror";
  EXPECT_EQ(s.Width, 96);
  EXPECT_EQ(s.Height, 50);
  EXPECT_EQ(s.Color, red) << "the colour survives the read-back";
}

// With the device's own panel the rectangle follows the device's strobe on every frame;
// a strobe outside the frame is not taken and the rectangle stays.
TEST_F(MainViewTest, WithTheDevicesOwnPanelTheRectangleFollowsTheDevice) {
  ShowAt(1000, 800);
  for (bool inverse : {false, true}) {
    zyproxy::TZy5nnDevice &d = MovedCaptureWindow(inverse);
    m->DeviceSetup->WinChanged = false;
    m->DeviceSetup->StatArea = -1;
    d.SetWidthStb(64);
    d.SetHeightStb(40);
    d.SetLeftStb(8 + 48);
    d.SetTopStb(4 + 30);
    DrawLive();
    TWindowItem s = m->WinBox->GetWindow(1);
    EXPECT_EQ(s.Left, 48) << inverse;
    EXPECT_EQ(s.Top, inverse ? 560 - 30 - 40 : 30) << inverse;
    EXPECT_EQ(s.Width, 64) << inverse;
    EXPECT_EQ(s.Height, 40) << inverse;

    d.SetLeftStb(0);  // left of the capture window: -8 in the frame
    ASSERT_EQ(d.LeftStb(), 0);
    DrawLive();
    s = m->WinBox->GetWindow(1);
    EXPECT_EQ(s.Left, 48) << inverse;

    m->DeviceSetup->StatArea = 1;  // the strobe area of this window: no following
    d.SetLeftStb(8 + 16);
    DrawLive();
    EXPECT_EQ(m->WinBox->GetWindow(1).Left, 48) << inverse;
  }
}

// A changed capture window with statistics over the whole frame: a device that computes
// its statistics in the strobe gets the capture window as its strobe; others are left alone.
TEST_F(MainViewTest, WholeFrameStatisticsPutTheStrobeOnTheCaptureWindow) {
  ShowAt(1000, 800);
  for (bool strobeStatistics : {true, false}) {
    zyproxy::TZy5nnDevice &d = MovedCaptureWindow(false);
    d.SetWidthStb(64);
    d.SetHeightStb(40);
    d.SetLeftStb(40);
    d.SetTopStb(30);
    const TWindowItem before = m->WinBox->GetWindow(1);
    m->StrobeStatistics = strobeStatistics;
    m->DeviceSetup->StatArea = 0;
    m->DeviceSetup->WinChanged = true;
    DrawLive();
    EXPECT_FALSE(m->DeviceSetup->WinChanged);
    EXPECT_EQ(d.LeftStb(), strobeStatistics ? 8 : 40);
    EXPECT_EQ(d.TopStb(), strobeStatistics ? 4 : 30);
    EXPECT_EQ(d.WidthStb(), strobeStatistics ? 752 : 64);
    EXPECT_EQ(d.HeightStb(), strobeStatistics ? 560 : 40);
    EXPECT_TRUE(m->WinBox->SameWindow(1, before)) << "the rectangle is not pushed nor read";
  }
}

TEST_F(MainViewTest, StatusIsWrittenOnlyWhenItsCodeChanges) {
  ShowAt(1000, 800);
  EXPECT_EQ(m->StatusBar1->PanelText(4), "  Видеозахват.. ОК");
  m->StatusBar1->SetPanelText(4, "marker");
  DrawLive();
  EXPECT_EQ(m->StatusBar1->PanelText(4), "marker") << "same code, not rewritten";
  DrawLive(1);
  EXPECT_EQ(m->StatusBar1->PanelText(4), "  Видеозахват,   Нет видеосигнала !");
  m->VideoStatus(SourceStill * 256);
  EXPECT_EQ(m->StatusBar1->PanelText(4), "  Видеозахват, Cтоп-кадр");
  m->VideoStatus(SourcePicture * 256);
  EXPECT_EQ(m->StatusBar1->PanelText(4), "  Ввод из файла");
  EXPECT_TRUE(m->StatusBar1->PanelText(2).startsWith(" Ампл.="));

  // The amplitude is written when its value changes: 0 outside the frame.
  m->MouseFrameX = -1;
  DrawLive();
  EXPECT_EQ(m->StatusBar1->PanelText(2), " Ампл.=0");
  m->StatusBar1->SetPanelText(2, "marker");
  DrawLive();
  EXPECT_EQ(m->StatusBar1->PanelText(2), "marker") << "same value, not rewritten";
  m->MouseFrameY = 0;
  uint32_t lit = 0;
  for (int32_t x = 0; x < m->FrameBox->Width() && !lit; ++x) lit = m->FrameBox->GetPixel(m->MouseFrameX = x, 0);
  ASSERT_NE(lit, 0u);
  DrawLive();
  EXPECT_EQ(m->StatusBar1->PanelText(2), " Ампл.=" + QString::number(m->FrameBox->GetPixel(m->MouseFrameX, 0)));
}

TEST_F(MainViewTest, FrameRateShowsAndRestartsTheCount) {
  m->TimerTimer();
  EXPECT_EQ(m->StatusBar1->PanelText(3), "") << "hidden: nothing written";
  ShowAt(1000, 800);
  m->Timer->SetEnabled(false);
  m->FramesDrawn = 28;
  m->TimerTimer();
  EXPECT_EQ(m->StatusBar1->PanelText(3), " fв= 25.5 Гц");
  EXPECT_EQ(m->FramesDrawn, 0u);
  m->StatusBar1->SetPanelText(3, "marker");
  m->FramesDrawn = 28;
  m->TimerTimer();
  EXPECT_EQ(m->StatusBar1->PanelText(3), "marker") << "same count, not rewritten";
  m->FramesDrawn = 25;
  m->TimerTimer();
  EXPECT_EQ(m->StatusBar1->PanelText(3), " fв= 22.7 Гц");
}

TEST_F(MainViewTest, DspBankLoadsOnTheThirdLiveFrameWithTheOperationRestored) {
  ShowAt(1000, 800);
  FakeDsp(1);
  DspBankAction(1);
  EXPECT_EQ(m->DspStep, 1);
  EXPECT_EQ(m->SavedDspOperation, 5);
  EXPECT_EQ(gDsp.operation, 0) << "frames come unprocessed while waiting";
  DrawLive();
  DrawLive();
  EXPECT_EQ(m->DspStep, 3);
  EXPECT_EQ(gDsp.writes, 0);
  m->ViewMode = ViewStill;
  DrawLive();
  EXPECT_EQ(m->DspStep, 3) << "only live frames count";
  m->ViewMode = ViewLive;
  DrawLive();
  EXPECT_EQ(m->DspStep, 0) << "written with the third live frame";
  EXPECT_EQ(gDsp.operation, 5);
  ASSERT_EQ(gDsp.writes, 1);
  EXPECT_EQ(gDsp.dataAt, m->FrameBox->Buffer());
  EXPECT_EQ(gDsp.bits, 8);
  EXPECT_EQ(gDsp.inverse, VmBool(m->FrameBox->Inverse() ? 1 : 0));
  EXPECT_EQ(gDsp.flag, 0u);
  DrawLive();
  EXPECT_EQ(gDsp.writes, 1) << "one request, one write";
}

TEST_F(MainViewTest, DspBankRequestsOtherThanLoading) {
  ShowAt(1000, 800);
  FakeDsp(1);
  const struct {
    int32_t code;
    int clears, clearsStb;
  } rows[] = {{0, 1, 0}, {4, 0, 1}, {5, 0, 0}, {6, 0, 0}, {8, 0, 0}, {7, 0, 0}, {-1, 0, 0}};
  for (const auto &r : rows) {
    gDsp.clears = gDsp.clearsStb = 0;
    DspBankAction(r.code);
    EXPECT_EQ(gDsp.clears, r.clears) << r.code;
    EXPECT_EQ(gDsp.clearsStb, r.clearsStb) << r.code;
    EXPECT_EQ(gDsp.writes, 0) << r.code;
    EXPECT_EQ(gDsp.operation, 5) << r.code;
    EXPECT_EQ(m->DspStep, 0) << r.code;
  }
}

// In capture mode 8 the bank is written at once from the picture as shown, cut or extended
// with zeros to the device's frame, bottom row first.
TEST_F(MainViewTest, DspBankInCaptureMode8TakesTheShownPictureAtOnce) {
  ShowAt(549, 445);  // the visible part of the frame is smaller than the device's frame
  FakeDsp(8);
  plat::Bitmap &shown = *m->DisplayBitmap;
  const int32_t w = m->DeviceProxy->Width(), h = m->DeviceProxy->Height();
  ASSERT_LT(shown.Width(), w);
  ASSERT_LT(shown.Height(), h);
  DspBankAction(1);
  EXPECT_EQ(m->DspStep, 0);
  EXPECT_EQ(gDsp.operation, 5) << "the operation is left alone";
  ASSERT_EQ(gDsp.writes, 1);
  EXPECT_EQ(gDsp.bits, 8);
  EXPECT_EQ(gDsp.inverse, 1u);
  EXPECT_EQ(gDsp.flag, 0u);
  int wrong = 0, lit = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t want = x < shown.Width() && y < shown.Height() ? shown.ScanLine(y)[x] : 0;
      wrong += gDsp.data[size_t(h - 1 - y) * size_t(w) + size_t(x)] != want;
      lit += want != 0;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(lit, 0) << "a picture, not an empty bitmap";
}

TEST_F(MainViewTest, TheStrobeIsDrawnInItsColourWhenShownOrVisible) {
  ShowAt(1000, 800);
  ASSERT_TRUE(m->WinBox->SetWindow(1, TWindowItem{100, 50, 10, 20, 0x00FF00, 0}));
  const QRgb green = qRgb(0, 255, 0);
  DrawLive();
  EXPECT_NE(m->Paint->Canvas().pixel(10, 20), green) << "hidden and not forced";
  MainConfig.ShowStrobe = 1;
  DrawLive();
  // Dotted: about every other pixel of the top row and the left column, nothing beyond.
  const QImage &c = m->Paint->Canvas();
  int top = 0, left = 0, outside = 0;
  for (int x = 0; x < 200; ++x) (x >= 10 && x <= 109 ? top : outside) += c.pixel(x, 20) == green;
  for (int y = 0; y < 200; ++y) (y >= 20 && y <= 69 ? left : outside) += c.pixel(10, y) == green;
  EXPECT_GE(top, 45);
  EXPECT_LE(top, 55);
  EXPECT_GE(left, 20);
  EXPECT_LE(left, 30);
  EXPECT_EQ(outside, 0) << "100 x 50 pixels at 100 %";

}

TEST_F(MainViewTest, NoSignalIsWrittenOnThePicture) {
  ShowAt(1000, 800);
  DrawLive();
  const QImage clean = m->Paint->Canvas().copy(0, 0, 200, 40);
  DrawLive(1);
  EXPECT_NE(m->Paint->Canvas().copy(0, 0, 200, 40), clean);
}

TEST_F(MainViewTest, WindowIsNeverSmallerThanItsMinimum) {
  int w = 10, h = 10;
  m->FormCanResize(w, h);
  EXPECT_EQ(w, m->MinFormWidth);
  EXPECT_EQ(h, m->MinFormHeight);
  w = 2000, h = 1500;
  m->FormCanResize(w, h);
  EXPECT_EQ(w, 2000);
  EXPECT_EQ(h, 1500);
}

TEST_F(MainViewTest, ShowStrobeMenuItemToggles) {
  const bool before = MainConfig.ShowStrobe != 0;
  m->PmShowStrobe->trigger();
  EXPECT_EQ(MainConfig.ShowStrobe != 0, !before);
  EXPECT_EQ(m->PmShowStrobe->isChecked(), !before);
  m->PmShowStrobe->trigger();
  EXPECT_EQ(MainConfig.ShowStrobe != 0, before);
}

}  // namespace

namespace {

TEST_F(MainViewTest, StrobeColourIsChosenAndTheWindowsComeBack) {
  ShowAt(1000, 800);
  ASSERT_TRUE(m->WinBox->SetWindow(1, TWindowItem{96, 50, 10, 20, 0x0000FF, 1}));
  m->ButHist->click();
  m->DeviceSetup->show();
  m->SetupShown = true;
  HidingColorDialog dialog;
  dialog.hide = {m, m->Histogram, m->DeviceSetup};
  dialog.colorAnswer = QColor(0x12, 0x34, 0x56);
  m->PmSetColor->trigger();
  ASSERT_EQ(dialog.colorAsked.size(), 1u);
  EXPECT_EQ(dialog.colorAsked[0], QColor(255, 0, 0)) << "preset to the strobe's colour";
  EXPECT_EQ(m->WinBox->GetWindowColor(1), 0x563412) << "red in the low byte";
  EXPECT_TRUE(m->isVisible() && m->MainShown);
  EXPECT_TRUE(m->Histogram->isVisible() && m->HistogramShown && m->ButHist->Down());
  EXPECT_TRUE(m->DeviceSetup->isVisible() && m->SetupShown);

  // Cancelled: the colour stays; a window that was hidden before stays hidden.
  m->DeviceSetup->hide();
  dialog.colorAnswer.reset();
  dialog.hide = {m, m->Histogram};
  m->PmSetColor->trigger();
  ASSERT_EQ(dialog.colorAsked.size(), 2u);
  EXPECT_EQ(dialog.colorAsked[1], QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(m->WinBox->GetWindowColor(1), 0x563412);
  EXPECT_TRUE(m->isVisible());
  EXPECT_TRUE(m->Histogram->isVisible());
  EXPECT_FALSE(m->DeviceSetup->isVisible());
  EXPECT_FALSE(m->SetupShown);
}

}  // namespace
