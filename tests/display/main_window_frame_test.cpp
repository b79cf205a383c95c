// The capture library's windows on a real display, framed by a window manager: the main
// window's stored size and position come back unchanged run after run, its layout and its
// minimum size count the frame, dialogs never shown keep their stored positions, and Ctrl+W
// puts the whole window, title bar included, on the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QWindow>

#include "device_setup_form.h"
#include "image_box.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "vm_controls.h"
#include "wait_for.h"
#include "x_display.h"

namespace {

constexpr int kWaitMs = 20000;  // generous: the machine may be busy with other tests

std::string StoredMainWindow(int left, int top, int width, int height) {
  return "[MainWindow]\nLeft=" + std::to_string(left) + "\nTop=" + std::to_string(top) +
         "\nWidth=" + std::to_string(width) + "\nHeight=" + std::to_string(height) + "\n";
}

// The share of pixels that two pictures of one size have alike.
double SameShare(const QImage &a, const QImage &b) {
  if (a.size() != b.size() || a.isNull()) return 0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  qint64 same = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) same += x.pixel(col, row) == y.pixel(col, row);
  return double(same) / (qint64{x.width()} * x.height());
}

// The first of two neighbouring rows (or columns) that are black from end to end, or -1: a
// band that the picture did not fill.
int BlackBand(const QImage &picture, bool columns) {
  const QImage p = picture.convertToFormat(QImage::Format_RGB32);
  const int lines = columns ? p.width() : p.height(), length = columns ? p.height() : p.width();
  auto black = [&](int line) {
    for (int i = 0; i < length; ++i)
      if (qRgb(0, 0, 0) != (columns ? p.pixel(line, i) : p.pixel(i, line))) return false;
    return true;
  };
  for (int line = 0; line + 1 < lines; ++line)
    if (black(line) && black(line + 1)) return line;
  return -1;
}

class LibraryWindows : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeMainWindow();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text.toStdString();
  }

  void WriteIni(const std::string &text) { WriteFileBytes(dir.file("Vidmora.ini"), text); }
  std::string Ini() const { return ReadFileBytes(dir.file("Vidmora.ini")); }

  // The main window started from the settings in the folder, as in a fresh process, with the
  // simulated device.
  TMain *Start() {
    FreshMainWindowSettings(dir);
    TMain *m = plat::CreateForm<TMain>(0);
    EXPECT_NE(m->DeviceProxy, nullptr) << "the simulated device did not open";
    return m;
  }

  // Shows the window until the window manager has framed it; the main window also until it
  // has drawn a few frames with the frame counted.
  static bool ShowFramed(plat::Form *w) {
    w->show();
    const uint32_t drawn = Main ? Main->FramesDrawn : 0;
    return WaitFor(
        [&] {
          return !w->Frame().isNull() && w->windowHandle()->isExposed() &&
                 (w != Main || Main->FramesDrawn >= drawn + 3);
        },
        kWaitMs);
  }

  TempDir dir;
  RecordingDialogs dialogs;
};

TEST_F(LibraryWindows, StoredSizeAndPositionComeBackUnchangedRunAfterRun) {
  WriteIni(std::string(kZyDevice) + StoredMainWindow(120, 80, 806, 700));
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    TMain *m = Start();
    ASSERT_TRUE(ShowFramed(m));
    EXPECT_EQ(m->frameGeometry(), QRect(120, 80, 806, 700)) << "outer bounds, as the window manager framed them";
    EXPECT_EQ(QRect(m->Left(), m->Top(), m->Width(), m->Height()), QRect(120, 80, 806, 700));
    FreeMainWindow();
    const std::string ini = Ini();
    EXPECT_NE(ini.find(StoredMainWindow(120, 80, 806, 700)), std::string::npos) << ini;
    // Never shown in the run: the stored "never stored" stays.
    EXPECT_NE(ini.find("[DeviceDialog]\nLeft=-1\nTop=-1\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Left=-1\nTop=-1\n", ini.find("[StorageDialog]")), std::string::npos) << ini;
  }
}

TEST_F(LibraryWindows, MinimumSizeCountsTheFrame) {
  WriteIni(std::string(kZyDevice) + StoredMainWindow(100, 60, 806, 700));
  TMain *m = Start();
  ASSERT_TRUE(ShowFramed(m));
  const QRect outer = m->frameGeometry(), inner = m->geometry();
  ASSERT_GT(outer.height() - inner.height(), 0) << "a window manager frames the window";
  EXPECT_EQ(m->NonClientWidth, outer.width() - inner.width());
  EXPECT_EQ(m->NonClientHeight, outer.height() - inner.height());

  // Dragged smaller than it may be, through the window manager: the client area keeps the
  // room that the minimum size gives it.
  ASSERT_TRUE(RunXTool({"xdotool", "windowsize", std::to_string(m->winId()), "10", "10"}));
  const int minClientHeight = m->ToolBar->y() + m->ToolBar->height() + 64 + 15 + m->ScrollBarX->height();
  EXPECT_TRUE(WaitFor([&] { return m->width() == 68 && m->height() == minClientHeight; }, kWaitMs))
      << "client " << m->width() << " x " << m->height() << ", expected 68 x " << minClientHeight;
  EXPECT_EQ(m->frameGeometry().size(), QSize(m->MinFormWidth, m->MinFormHeight));
}

// Zoomed so far that the frame needs both scroll bars: the paint box ends above the horizontal
// one, and scrolled to the end it shows the frame's last line there.
struct Zoom {
  const char *name;
  uint8_t level;
};
void PrintTo(const Zoom &z, std::ostream *os) { *os << z.name; }

class ZoomedLayout : public LibraryWindows, public ::testing::WithParamInterface<Zoom> {};

TEST_P(ZoomedLayout, PaintBoxEndsAboveTheHorizontalScrollBar) {
  WriteIni(std::string(kZyDevice) + StoredMainWindow(100, 60, 806, 700));
  TMain *m = Start();
  ASSERT_TRUE(ShowFramed(m));
  while (m->ZoomLevel < GetParam().level) m->ButIncZoomClick();
  ASSERT_TRUE(WaitFor([&] { return !m->ZoomChanged && m->ScrollBarX->isVisible() && m->ScrollBarY->isVisible(); },
                      kWaitMs));
  m->ScrollBarY->setValue(m->ScrollBarY->maximum());
  const uint32_t drawn = m->FramesDrawn;
  ASSERT_TRUE(WaitFor([&] { return m->FramesDrawn >= drawn + 2; }, kWaitMs));

  const QRect paint = m->Paint->geometry(), barX = m->ScrollBarX->geometry();
  EXPECT_LE(paint.y() + paint.height(), barX.y()) << "paint box " << paint.y() << " + " << paint.height()
                                                  << ", scroll bar at " << barX.y();
  EXPECT_LE(barX.y() + barX.height(), m->StatusBar1->y());
  EXPECT_EQ(m->StatusBar1->y() + m->StatusBar1->height(), m->height()) << "the status bar ends the client area";
  const int shownHeight = std::min(paint.y() + paint.height(), barX.y()) - paint.y();
  EXPECT_EQ(m->OfsTop(shownHeight - 1), m->FrameBox->Height() - 1) << "the last line can be scrolled into view";
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomedLayout, ::testing::Values(Zoom{"200", 4}, Zoom{"800", 6}),
                         [](const ::testing::TestParamInfo<Zoom> &info) { return std::string(info.param.name); });

TEST_F(LibraryWindows, CtrlWCopiesTheWholeWindowWithItsTitleBar) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  plat::Form *setup = m->DeviceSetup;
  m->ButSetupClick();
  ASSERT_TRUE(ShowFramed(setup));
  QApplication::clipboard()->clear();
  ASSERT_TRUE(RunXTool({"xdotool", "windowactivate", "--sync", std::to_string(setup->winId()), "key", "ctrl+w"}));
  ASSERT_TRUE(WaitFor([] { return !QApplication::clipboard()->image().isNull(); }, kWaitMs));

  const QImage picture = QApplication::clipboard()->image();
  const QRect outer = setup->frameGeometry(), inner = setup->geometry();
  const int titleHeight = inner.y() - outer.y();
  ASSERT_GT(titleHeight, 4) << "the window manager gives the window a title bar";
  EXPECT_EQ(picture.size(), outer.size()) << "the whole window rectangle";
  EXPECT_EQ(BlackBand(picture, false), -1) << "rows that nothing filled";
  EXPECT_EQ(BlackBand(picture, true), -1) << "columns that nothing filled";
  const QImage client = setup->grab().toImage();
  EXPECT_GE(SameShare(picture.copy(inner.translated(-outer.topLeft())), client), 0.99)
      << "the client area below the title bar";
  const QRect top(0, 0, inner.width(), titleHeight);
  EXPECT_LT(SameShare(picture.copy(top), client.copy(top)), 0.5) << "the top rows are the title bar, not the client area";
}

}  // namespace
