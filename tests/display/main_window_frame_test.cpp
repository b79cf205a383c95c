// The capture library's windows on a real display, framed by a window manager: the main
// window's stored size and position come back unchanged run after run, places stored at the
// screen's edges and corners are kept exactly (the main window's and the dialogs'), its
// layout and its minimum size count the frame, dialogs never shown keep their stored
// positions, Ctrl+W puts the whole window, title bar included, on the clipboard, and the tool
// bars of the main and the histogram window keep their controls apart at every width; a window
// the host moved is the user's again once the user moves it, also when its monitor goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "device_setup_form.h"
#include "histogram_form.h"
#include "image_box.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "vidmora_api_impl.h"
#include "vm_controls.h"
#include "vm_inifile.h"
#include "wait_for.h"
#include "x_display.h"
#include "x_windows.h"

// Rectangles in failure messages as left, top, width x height.
inline void PrintTo(const QRect &r, std::ostream *os) {
  *os << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}

namespace {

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

// The controls of a tool bar in their order, and where each is.
std::vector<QRect> ToolBarPlaces(const plat::ToolBar *bar) {
  std::vector<QRect> places;
  for (const QWidget *w : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    places.push_back(w->geometry());
  return places;
}

// The bar spans the client area's top; its controls lie left to right, none overlapping
// another, each tool button 35 x 30; the places are those of `wide` (the bar at a width that
// shows every control), so that a narrow bar only cuts the last ones off at its right edge.
void ExpectToolBarApart(const plat::Form *window, const plat::ToolBar *bar, const std::vector<QRect> &wide) {
  EXPECT_EQ(bar->geometry(), QRect(0, 0, window->width(), plat::ToolBar::kHeight));
  const std::vector<QRect> places = ToolBarPlaces(bar);
  ASSERT_GT(places.size(), 1u);
  for (size_t i = 0; i + 1 < places.size(); ++i)
    EXPECT_LE(places[i].right(), places[i + 1].left() - 1) << "control " << i << " reaches into the next";
  for (size_t i = 0; i < places.size(); ++i)
    for (size_t j = i + 1; j < places.size(); ++j) EXPECT_FALSE(places[i].intersects(places[j])) << i << ", " << j;
  for (const plat::ToolButton *b : bar->findChildren<plat::ToolButton *>())
    EXPECT_EQ(b->size(), QSize(plat::ToolButton::kWidth, plat::ToolButton::kHeight)) << b->objectName().toStdString();
  if (!wide.empty()) {
    EXPECT_EQ(places, wide);
  }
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
  static ::testing::AssertionResult ShowFramed(plat::Form *w) {
    w->show();
    const uint32_t drawn = Main ? Main->FramesDrawn : 0;
    return Await("\"" + w->windowTitle().toStdString() + "\" framed and shown" + (w == Main ? ", 3 frames drawn" : ""),
                 [&] {
                   return !w->Frame().isNull() && w->windowHandle()->isExposed() &&
                          (w != Main || Main->FramesDrawn >= drawn + 3);
                 });
  }

  // Until the window manager's frame of `w` is `want` and the form counts the frame and the
  // place that the window manager gave it, so that no later report of the frame moves it.
  static ::testing::AssertionResult AwaitFramedAt(const plat::Form *w, const QRect &want) {
    const std::string id = std::to_string(w->winId());
    QRect frame, client;
    ::testing::AssertionResult there = Await("\"" + w->windowTitle().toStdString() + "\" framed at " +
                                                 ::testing::PrintToString(want), [&] {
      frame = FrameArea(id), client = ClientArea(id);
      const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                             frame.bottom() - client.bottom());
      return frame == want && w->Frame() == margins && QRect(w->Left(), w->Top(), w->Width(), w->Height()) == want;
    });
    if (!there) there << " (its frame: " << ::testing::PrintToString(frame) << ")";
    return there;
  }

  // Resizes the window through the window manager (as a drag of its border would), until
  // `done` holds.
  template <class Pred>
  static ::testing::AssertionResult Resize(plat::Form *w, int width, int height, const std::string &what, Pred done) {
    return Step("resizing \"" + w->windowTitle().toStdString() + "\" to " + std::to_string(width) + " x " +
                    std::to_string(height),
                [&] { return XDo({"xdotool", "windowsize", std::to_string(w->winId()), std::to_string(width),
                                  std::to_string(height)}); },
                [&] { return Await(what, done); });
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
  const int minClientHeight = m->ToolBar->y() + m->ToolBar->height() + 64 + 15 + m->ScrollBarX->height();
  EXPECT_TRUE(Resize(m, 10, 10, "the client area at its minimum, 68 x " + std::to_string(minClientHeight),
                     [&] { return m->width() == 68 && m->height() == minClientHeight; }))
      << "client " << m->width() << " x " << m->height();
  EXPECT_EQ(m->frameGeometry().size(), QSize(m->MinFormWidth, m->MinFormHeight));
}

// At the first-start size (200 x 200), dragged to the minimum width and at 820 pixels, the
// main window's tool bar keeps its controls' sizes and places; what does not fit is cut off
// at the window's right edge. The histogram window's bar, at its narrowest and widest, shows
// all of its controls.
TEST_F(LibraryWindows, ToolBarControlsNeverOverlapAtAnyWidth) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  ASSERT_TRUE(ShowFramed(m));
  ASSERT_EQ(m->frameGeometry().size(), QSize(200, 200)) << "the first-start size";
  const std::vector<QRect> firstStart = ToolBarPlaces(m->ToolBar);

  // The tool bar follows the window's width.
  const auto atWidth = [&](int width) {
    return [&, width] { return m->Width() == width && m->ToolBar->width() == m->width(); };
  };
  ASSERT_TRUE(Resize(m, 820 - m->NonClientWidth, 300, "the window 820 pixels wide", atWidth(820)));
  const std::vector<QRect> wide = ToolBarPlaces(m->ToolBar);
  ExpectToolBarApart(m, m->ToolBar, {});
  EXPECT_LE(wide.back().right(), m->ToolBar->width() - 1) << "820 pixels show every control";
  EXPECT_EQ(firstStart, wide);
  for (const char *name : {"ButPlay", "ButClose"})
    EXPECT_TRUE(m->ToolBar->findChild<plat::ToolButton *>(name)->isVisible()) << name;

  ASSERT_TRUE(Resize(m, 10, 300, "the window at its minimum width", atWidth(m->MinFormWidth)));
  ExpectToolBarApart(m, m->ToolBar, wide);
  ASSERT_TRUE(Resize(m, 200 - m->NonClientWidth, 300, "the window 200 pixels wide", atWidth(200)));
  ExpectToolBarApart(m, m->ToolBar, wide);

  THistogram *h = m->Histogram;
  m->ButHistClick(m->ButHist);
  ASSERT_TRUE(ShowFramed(h));
  for (int width : {1, 100000}) {
    const std::string what = width == 1 ? "the histogram window at its narrowest" : "the histogram window at its widest";
    SCOPED_TRACE(what);
    const int wanted = width == 1 ? h->MinWidth() : h->MaxWidth();
    ASSERT_TRUE(Resize(h, width, h->height(), what,
                       [&] { return h->Width() == wanted && h->ToolBar->width() == h->width(); }))
        << h->Width() << " for " << wanted;
    ExpectToolBarApart(h, h->ToolBar, {});
    EXPECT_LE(ToolBarPlaces(h->ToolBar).back().right(), h->ToolBar->width() - 1) << "every control shows";
  }
}

// The main window at its first place (200 x 200 in the corner) with the device chooser shown
// over it and closed again: its parts lie one below the other, the picture above the scroll
// bar, the scroll bar above the status line, and the status line ends the client area,
// whatever order the window manager's events came in meanwhile.
TEST_F(LibraryWindows, TheFirstPlacesLayoutHoldsAfterTheChooser) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  ASSERT_TRUE(ShowFramed(m));
  bool chooserShown = false;
  dialogs.scripts["DeviceDialog"] = [&](plat::Form &f) {
    chooserShown = bool(Await("the chooser framed over the main window", [&] {
      return !f.Frame().isNull() && f.windowHandle() && f.windowHandle()->isExposed();
    }));
  };
  m->ButSelectDeviceClick();
  ASSERT_TRUE(chooserShown);
  const uint32_t drawn = m->FramesDrawn;
  ASSERT_TRUE(Await("3 frames drawn after the chooser", [&] { return m->FramesDrawn >= drawn + 3; }));
  EXPECT_EQ(QSize(m->Width(), m->Height()), QSize(200, 200));
  const QRect paint = m->Paint->geometry(), status = m->StatusBar1->geometry();
  EXPECT_EQ(status.y() + status.height(), m->height()) << "the status line ends the client area";
  int below = status.y();  // the top of what lies below the picture
  if (m->ScrollBarX->isVisible()) {
    const QRect bar = m->ScrollBarX->geometry();
    EXPECT_LE(bar.y() + bar.height(), status.y()) << "the scroll bar reaches into the status line";
    below = bar.y();
  }
  EXPECT_LE(paint.y() + paint.height(), below)
      << "the picture reaches into what lies below it: paint box " << paint.y() << " + " << paint.height();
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
  ASSERT_TRUE(Await("the zoomed frame laid out with both scroll bars",
                    [&] { return !m->ZoomChanged && m->ScrollBarX->isVisible() && m->ScrollBarY->isVisible(); }));
  m->ScrollBarY->setValue(m->ScrollBarY->maximum());
  const uint32_t drawn = m->FramesDrawn;
  ASSERT_TRUE(Await("2 frames drawn scrolled to the end", [&] { return m->FramesDrawn >= drawn + 2; }));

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
  const std::string id = std::to_string(setup->winId());
  ASSERT_TRUE(Step(
      "activating the device setup window", [&] { return XDo({"xdotool", "windowactivate", "--sync", id}); },
      [&] { return Await("the device setup window active", [&] { return setup->isActiveWindow(); }); }));
  ASSERT_TRUE(Step("pressing Ctrl+W", [&] { return XDo({"xdotool", "key", "ctrl+w"}); }, [&] {
    return Await("a picture on the clipboard", [] { return !QApplication::clipboard()->image().isNull(); });
  }));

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

// Stored places at every edge and corner of the screen's available area, and one inside it:
// with its whole frame on the screen, a window opens exactly there, as the window manager
// frames it, hidden and shown again it comes back there, and the settings get that place
// back. The main window keeps its stored outer size; the histogram and device settings
// windows have the sizes their frames give them.
TEST_F(LibraryWindows, PlacesAtTheScreensEdgesAreKeptExactly) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize mainSize(400, 300);
  struct Dialog {
    const char *section;
    plat::Form *(*form)(TMain &);
    void (*show)(TMain &);
    QSize size;
  } dialogs[] = {
      {"Histogram", [](TMain &m) -> plat::Form * { return m.Histogram; },
       [](TMain &m) { m.ButHistClick(m.ButHist); }, {}},
      {"DeviceSetupWindow", [](TMain &m) -> plat::Form * { return m.DeviceSetup; },
       [](TMain &m) { m.ButSetupClick(); }, {}},
  };
  // The dialogs' outer sizes, as framed in a first run.
  WriteIni(kZyDevice);
  TMain *m = Start();
  for (Dialog &d : dialogs) {
    d.show(*m);
    ASSERT_TRUE(ShowFramed(d.form(*m)));
    d.size = QSize(d.form(*m)->Width(), d.form(*m)->Height());
    ASSERT_TRUE(QRect(QPoint(), area.size()).contains(QRect(QPoint(), d.size))) << d.section << " fits on the screen";
  }
  FreeMainWindow();

  enum Side { Low, Middle, High };
  const auto at = [&](Side x, Side y, QSize size) {
    const auto along = [](Side s, int begin, int length, int extent) {
      return s == Low ? begin : s == High ? begin + length - extent : begin + (length - extent) / 2;
    };
    return QRect(along(x, area.x(), area.width(), size.width()), along(y, area.y(), area.height(), size.height()),
                 size.width(), size.height());
  };
  const auto stored = [](const char *section, QPoint p) {
    return std::string("[") + section + "]\nLeft=" + std::to_string(p.x()) + "\nTop=" + std::to_string(p.y()) + "\n";
  };
  const struct Place {
    const char *name;
    Side x, y;
  } places[] = {{"top left", Low, Low},   {"top", Middle, Low},        {"top right", High, Low},
                {"left", Low, Middle},    {"inside", Middle, Middle},  {"right", High, Middle},
                {"bottom left", Low, High}, {"bottom", Middle, High}, {"bottom right", High, High}};
  for (const Place &p : places) {
    SCOPED_TRACE(p.name);
    const QRect mainAt = at(p.x, p.y, mainSize);
    std::string ini = kZyDevice + StoredMainWindow(mainAt.x(), mainAt.y(), mainAt.width(), mainAt.height());
    for (const Dialog &d : dialogs) ini += stored(d.section, at(p.x, p.y, d.size).topLeft());
    WriteIni(ini);
    m = Start();
    ASSERT_TRUE(ShowFramed(m));
    EXPECT_TRUE(AwaitFramedAt(m, mainAt));
    for (const Dialog &d : dialogs) {
      d.show(*m);
      ASSERT_TRUE(ShowFramed(d.form(*m)));
      EXPECT_TRUE(AwaitFramedAt(d.form(*m), at(p.x, p.y, d.size)));
    }
    // Hidden until the window manager has taken its frame away, and shown again, each window
    // is at its place while hidden and comes back exactly there, every time.
    const auto hiddenAndShown = [&](plat::Form *w, const std::function<void()> &show, const QRect &want) {
      const std::string id = std::to_string(w->winId()), title = w->windowTitle().toStdString();
      for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(title + " shown again, " + std::to_string(round));
        w->hide();
        ASSERT_TRUE(Await("\"" + title + "\" unframed", [&] { return FrameArea(id).isNull(); }));
        EXPECT_EQ(QPoint(w->Left(), w->Top()), want.topLeft()) << "hidden";
        show();
        ASSERT_TRUE(ShowFramed(w));
        EXPECT_TRUE(AwaitFramedAt(w, want));
      }
    };
    hiddenAndShown(m, [&] { m->show(); }, mainAt);
    for (const Dialog &d : dialogs) hiddenAndShown(d.form(*m), [&] { d.show(*m); }, at(p.x, p.y, d.size));
    FreeMainWindow();
    const plat::TIniFile written(dir.file("Vidmora.ini"));
    EXPECT_EQ(QRect(written.ReadInteger("MainWindow", "Left", -7), written.ReadInteger("MainWindow", "Top", -7),
                    written.ReadInteger("MainWindow", "Width", -7), written.ReadInteger("MainWindow", "Height", -7)),
              mainAt);
    for (const Dialog &d : dialogs)
      EXPECT_EQ(QPoint(written.ReadInteger(d.section, "Left", -7), written.ReadInteger(d.section, "Top", -7)),
                at(p.x, p.y, d.size).topLeft())
          << d.section;
  }
}

// The histogram window moved by the host half past the screen's right edge before its first
// show is framed exactly there, also after hides and shows; moved by the user through the
// window manager, still past that edge, it comes whole onto the screen at its next show, and
// that place is stored.
TEST_F(LibraryWindows, AWindowTheHostMovedIsTheUsersOnceTheUserMovesIt) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  WriteIni(kZyDevice);
  TMain *m = Start();
  plat::Form *h = m->Histogram;
  // Moved before its first show, as a host places a window before it shows it.
  const QPoint hostsAt(area.right() + 1 - h->Width() / 2, area.top() + 100);
  ASSERT_EQ(vmapi::SetWindowPos(VM_WINDOW_HISTOGRAM, hostsAt.x(), hostsAt.y()), Vidmora_Ok);
  m->ButHistClick(m->ButHist);
  ASSERT_TRUE(ShowFramed(h));
  const QSize size(h->Width(), h->Height());
  const QRect hosts(hostsAt, size);
  EXPECT_TRUE(AwaitFramedAt(h, hosts));
  const std::string id = std::to_string(h->winId());
  const auto hideAndShow = [&] {
    h->hide();
    ASSERT_TRUE(Await("the histogram window unframed", [&] { return FrameArea(id).isNull(); }));
    m->ButHistClick(m->ButHist);
    ASSERT_TRUE(ShowFramed(h));
  };
  // The window manager frames the window anew at each show; the place stays the host's.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("shown again, " + std::to_string(round));
    ASSERT_NO_FATAL_FAILURE(hideAndShow());
    EXPECT_TRUE(AwaitFramedAt(h, hosts)) << "the host's place";
  }

  ASSERT_TRUE(Await("the histogram window's frame settled", [&] { return h->FrameSettled(); }));
  const QPoint users(hosts.x() - 20, hosts.y() + 60);
  ASSERT_TRUE(Step("moving the histogram window to " + ::testing::PrintToString(QRect(users, size)),
                   [&] { return XDo({"xdotool", "windowmove", id, std::to_string(users.x()), std::to_string(users.y())}); },
                   [&] { return Await("the histogram window moved", [&] { return h->Left() != hosts.x(); }); }));
  // Where the window manager put it, as the form counts it.
  QRect moved;
  ASSERT_TRUE(Await("the histogram window framed where the user moved it", [&] {
    moved = FrameArea(id);
    return moved.size() == size && h->OuterBounds() == moved;
  }));
  ASSERT_GT(moved.right(), area.right()) << "the user's place is past the screen's edge too";
  ASSERT_NO_FATAL_FAILURE(hideAndShow());
  const QRect want(area.right() + 1 - size.width(), moved.y(), size.width(), size.height());
  EXPECT_TRUE(AwaitFramedAt(h, want)) << "the user's place, whole on the screen";
  FreeMainWindow();
  const plat::TIniFile written(dir.file("Vidmora.ini"));
  EXPECT_EQ(QPoint(written.ReadInteger("Histogram", "Left", -7), written.ReadInteger("Histogram", "Top", -7)),
            want.topLeft());
}

// Two monitors on the display's screen for as long as the object lives, as xrandr makes them:
// the first over the screen's left 1280 columns, the second over the rest. The screen's own
// monitor comes back at the end, also when a test removed the second.
//
// Each change is awaited as the screens it must bring, never as a number of screens: the
// program has a single screen also before the deletions reach it (the first monitor, once the
// second is gone), and monitors sized from that screen would leave the second 0 pixels wide,
// which the X server keeps but lists to no program.
class TwoMonitors {
 public:
  // `screen`: the display's size, as the program has it with the screen's own monitor.
  explicit TwoMonitors(const QSize &screen)
      : own_(QPoint(), screen), first_(0, 0, 1280, screen.height()),
        second_(1280, 0, screen.width() - 1280, screen.height()) {
    made_ = XDo({"xrandr", "--setmonitor", "first", Geometry(first_), "screen"});
    if (made_) made_ = XDo({"xrandr", "--setmonitor", "second", Geometry(second_), "none"});
  }
  ~TwoMonitors() {
    RunXTool({"xrandr", "--delmonitor", "second"});
    RunXTool({"xrandr", "--delmonitor", "first"});
    EXPECT_TRUE(AwaitScreens("the display's own monitor back", {own_}));
  }
  TwoMonitors(const TwoMonitors &) = delete;
  TwoMonitors &operator=(const TwoMonitors &) = delete;

  // Until the program has the two monitors as its screens.
  ::testing::AssertionResult Made() const {
    if (!made_) return made_;
    return AwaitScreens("the two monitors as the screens", {first_, second_});
  }
  // Removes the second monitor, until the program has the first as its only screen.
  ::testing::AssertionResult RemoveSecond() const {
    return Step("removing the second monitor", [] { return XDo({"xrandr", "--delmonitor", "second"}); },
                [&] { return AwaitScreens("the first monitor as the only screen", {first_}); });
  }
  QRect Second() const { return second_; }

 private:
  // xrandr's WIDTH/MMWIDTHxHEIGHT/MMHEIGHT+X+Y, at 96 dots an inch.
  static std::string Geometry(const QRect &r) {
    const auto mm = [](int pixels) { return std::to_string(pixels * 254 / 960); };
    return std::to_string(r.width()) + "/" + mm(r.width()) + "x" + std::to_string(r.height()) + "/" +
           mm(r.height()) + "+" + std::to_string(r.x()) + "+" + std::to_string(r.y());
  }
  // The program's screens, left to right.
  static std::vector<QRect> Screens() {
    std::vector<QRect> screens;
    for (const QScreen *s : QGuiApplication::screens()) screens.push_back(s->geometry());
    std::sort(screens.begin(), screens.end(),
              [](const QRect &a, const QRect &b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    return screens;
  }
  // Places as "(left, top, width x height) (...)".
  static std::string Places(const std::vector<QRect> &rects) {
    std::string text;
    for (const QRect &r : rects) text += (text.empty() ? "(" : " (") + ::testing::PrintToString(r) + ")";
    return text.empty() ? "none" : text;
  }
  // Until the program's screens are `want` (left to right); the failure says which screens it
  // has and which monitors the X server lists.
  static ::testing::AssertionResult AwaitScreens(const std::string &what, const std::vector<QRect> &want) {
    return AwaitSeen(0, what + " " + Places(want), [&] { return Screens() == want; }, [] {
      return "the program's screens: " + Places(Screens()) + "; `xrandr --listmonitors`: " +
             RunXTool({"xrandr", "--listmonitors"}).value_or("failed");
    });
  }

  QRect own_, first_, second_;
  ::testing::AssertionResult made_ = ::testing::AssertionFailure();
};

// The histogram window on the first of two monitors, moved by the host, and then (or not)
// dragged by the user onto the second, which is then removed: the user's place comes whole
// onto the first monitor and is kept through a hide and a show with the monitor back; the
// host's place, across both monitors, stays exactly where the host put it. (One that the
// monitor's going leaves nearly off the screen the window manager moves itself, as a user
// would.) The settings get where the window ends.
TEST_F(LibraryWindows, AWindowTheUserMovedLastComesBackWhenItsMonitorGoes) {
  const struct Row {
    const char *name;
    int hostsLeft;
    std::optional<int> usersLeft;  // a place on the second monitor
  } rows[] = {{"moved by the host (\"Вправо\"), then by the user onto the second monitor", 104, 1400},
              {"moved by the host across both monitors", 1080, std::nullopt}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    std::optional<TwoMonitors> monitors(std::in_place, QGuiApplication::primaryScreen()->geometry().size());
    ASSERT_TRUE(monitors->Made());
    WriteIni(kZyDevice + std::string("[Histogram]\nLeft=100\nTop=280\n"));
    TMain *m = Start();
    plat::Form *h = m->Histogram;
    m->ButHistClick(m->ButHist);
    ASSERT_TRUE(ShowFramed(h));
    const QSize size(h->Width(), h->Height());
    const std::string id = std::to_string(h->winId());
    ASSERT_TRUE(AwaitFramedAt(h, QRect(QPoint(100, 280), size)));
    ASSERT_EQ(vmapi::SetWindowPos(VM_WINDOW_HISTOGRAM, r.hostsLeft, 280), Vidmora_Ok);
    ASSERT_TRUE(AwaitFramedAt(h, QRect(QPoint(r.hostsLeft, 280), size)));
    if (r.usersLeft) {
      ASSERT_TRUE(Await("the histogram window's frame settled", [&] { return h->FrameSettled(); }));
      ASSERT_TRUE(Step("dragging the histogram window onto the second monitor",
                       [&] { return XDo({"xdotool", "windowmove", id, std::to_string(*r.usersLeft), "280"}); },
                       [&] { return Await("the histogram window moved", [&] { return h->Left() != r.hostsLeft; }); }));
    }
    QRect before;
    ASSERT_TRUE(Await("the histogram window framed where it was moved", [&] {
      before = FrameArea(id);
      return before.size() == size && h->OuterBounds() == before;
    })) << ::testing::PrintToString(before);
    if (r.usersLeft) {
      ASSERT_TRUE(monitors->Second().contains(before)) << ::testing::PrintToString(before);
    }
    ASSERT_TRUE(monitors->RemoveSecond());
    const QRect first = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GT(before.right(), first.right()) << "not whole on the first monitor";
    const QRect want = r.usersLeft ? QRect(QPoint(first.right() + 1 - size.width(), before.y()), size) : before;
    EXPECT_TRUE(AwaitFramedAt(h, want));
    if (!r.usersLeft) {
      // The screens' change reaches the window with the events that come meanwhile.
      WaitFor([] { return false; }, 200);
      EXPECT_EQ(FrameArea(id), want) << "the host's place, the second monitor gone";
    }
    monitors.reset();
    monitors.emplace(QGuiApplication::primaryScreen()->geometry().size());
    ASSERT_TRUE(monitors->Made());
    h->hide();
    ASSERT_TRUE(Await("the histogram window unframed", [&] { return FrameArea(id).isNull(); }));
    m->ButHistClick(m->ButHist);
    ASSERT_TRUE(ShowFramed(h));
    EXPECT_TRUE(AwaitFramedAt(h, want)) << "shown again with the monitor back";
    FreeMainWindow();
    const plat::TIniFile written(dir.file("Vidmora.ini"));
    EXPECT_EQ(QPoint(written.ReadInteger("Histogram", "Left", -7), written.ReadInteger("Histogram", "Top", -7)),
              want.topLeft());
  }
}

}  // namespace

