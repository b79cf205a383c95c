// The library's windows on a desktop of two screens (Qt's offscreen platform with a screen
// configuration): stored places on the second screen are kept, a window across both goes
// whole onto the screen that holds most of it, one on no screen onto the primary screen; a
// place the window system gives a window stays through a hide and a show while it is on a
// screen; a window whose screen goes or shrinks while it is shown comes onto one, one that the
// host moved only once the user has moved it since; dialogs centred on the main window fit on
// its screen; and the settings get back where the windows were.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "device_dialog_form.h"
#include "histogram_form.h"
#include "main_form.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "spawn_program.h"
#include "test_files.h"
#include "vidmora_api_impl.h"
#include "vm_form.h"
#include "vm_inifile.h"
#include "wait_for.h"

inline void PrintTo(const QRect &r, std::ostream *os) {
  *os << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}
inline void PrintTo(const QPoint &p, std::ostream *os) { *os << p.x() << ", " << p.y(); }

// The offscreen platform takes a new screen configuration at run time through its native
// interface, whose header Qt does not install; the function that hands it out comes first.
class QPlatformNativeInterface : public QObject {
 public:
  virtual void *nativeResourceForIntegration(const QByteArray &resource);
};

namespace {

// The primary screen at the origin and a lower one to its right, so that below the second
// lies a part of the desktop that no screen shows.
const QRect kFirst(0, 0, 1280, 1024), kSecond(1280, 0, 1280, 800);
constexpr char kScreens[] =
    R"({"screens": [{"name": "first", "x": 0, "y": 0, "width": 1280, "height": 1024},
                    {"name": "second", "x": 1280, "y": 0, "width": 1280, "height": 800}]})";
constexpr char kChildMark[] = "VIDMORA_TWO_SCREENS";
// A whole test with several main window start-ups in a child, in a sanitizer build too.
constexpr int kChildBoundMs = 5 * kWaitBoundMs;

// Where a window of `size` at `at`, past the right or bottom edge of `area`, goes to lie on it.
QPoint Within(QPoint at, QSize size, const QRect &area) {
  return {std::min(at.x(), area.right() + 1 - size.width()), std::min(at.y(), area.bottom() + 1 - size.height())};
}
// Where FitInto puts a window of `size` that lies on no screen: onto the primary one.
QPoint OnFirst(QPoint at, QSize size) { return Within(at, size, kFirst); }

class TwoScreens : public ::testing::Test {
 protected:
  void TearDown() override {
    if (Main) vmapi::CloseDevice();
    SetModulePath("");
  }

  // In the child: whether the platform has the two screens. Otherwise this runs the current
  // test in a child on those screens and takes the child's result: false.
  bool OnTwoScreens() {
    if (std::getenv(kChildMark)) {
      const QList<QScreen *> screens = QGuiApplication::screens();
      EXPECT_EQ(screens.size(), 2);
      if (screens.size() != 2) return false;
      EXPECT_EQ(screens[0], QGuiApplication::primaryScreen());
      EXPECT_EQ(screens[0]->availableGeometry(), kFirst);
      EXPECT_EQ(screens[1]->availableGeometry(), kSecond);
      return screens[0]->availableGeometry() == kFirst && screens[1]->availableGeometry() == kSecond;
    }
    const TempDir config;
    WriteFileBytes(config.file("screens.json"), kScreens);
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const pid_t pid = SpawnProgram(std::filesystem::read_symlink("/proc/self/exe").string(),
                                   {"QT_QPA_PLATFORM=offscreen:configfile=" + config.file("screens.json"),
                                    std::string("GTEST_FILTER=") + test->test_suite_name() + "." + test->name(),
                                    std::string(kChildMark) + "=1"});
    EXPECT_GT(pid, 0) << "the test program could not be started again";
    if (pid <= 0) return false;
    const std::optional<int> status = WaitForExit(pid, kChildBoundMs);
    if (!status) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "the run on two screens failed (its output above), wait status " << status.value_or(-1);
    return false;
  }

  // The library opened as a host opens it, with the simulated device and these settings.
  void Open(const std::string &ini) {
    FreshMainWindowSettings(dir);
    WriteFileBytes(dir.file("Vidmora.ini"), std::string(kZyDevice) + ini);
    vmapi::OpenDevice(0);
    ASSERT_NE(Main, nullptr);
    ASSERT_NE(Main->DeviceProxy, nullptr);
  }

  // Window `index` shown, then hidden and shown again through the exports: where it is (its
  // outer bounds, as the window system has them) after each show.
  static std::pair<QRect, QRect> ShowHideShow(int32_t index, const plat::Form *w) {
    vmapi::ShowWindow(index, 0, nullptr);
    QCoreApplication::processEvents();
    const QRect first = w->frameGeometry();
    vmapi::HideWindow(index);
    vmapi::ShowWindow(index, 0, nullptr);
    QCoreApplication::processEvents();
    return {first, w->frameGeometry()};
  }

  static QPoint Stored(const plat::TIniFile &ini, const char *section) {
    return {ini.ReadInteger(section, "Left", -7), ini.ReadInteger(section, "Top", -7)};
  }

  TempDir dir;
  RecordingDialogs dialogs;
};

// The screen whose available area keeps a window: the one that holds the largest part of it,
// the primary one on a tie and for a window on no screen.
TEST_F(TwoScreens, AvailableAreaForTakesTheScreenThatHoldsMost) {
  if (!OnTwoScreens()) return;
  EXPECT_EQ(plat::DesktopArea(), QRect(0, 0, 2560, 1024));
  const struct Row {
    const char *name;
    QRect outer, want;
  } rows[] = {
      {"on the second", {1700, 100, 400, 300}, kSecond},
      {"half on each", {1080, 100, 400, 300}, kFirst},
      {"a column more on the second", {1081, 100, 400, 300}, kSecond},
      {"more on the first, across both bottoms", {1000, 700, 600, 600}, kFirst},
      {"partly below the second", {1700, 700, 400, 300}, kSecond},
      {"below the second, on neither", {1700, 900, 400, 300}, kFirst},
      {"before the desktop", {-500, -500, 100, 100}, kFirst},
      {"of no size, on the second", {1500, 100, 0, 0}, kSecond},
  };
  for (const Row &r : rows) EXPECT_EQ(plat::AvailableAreaFor(r.outer), r.want) << r.name;
}

TEST_F(TwoScreens, ClampFormPositionLimitsToTheWholeDesktop) {
  if (!OnTwoScreens()) return;
  const struct Row {
    int32_t left, top;
    bool stored;
    QPoint want;
  } rows[] = {{2000, 500, true, {2000, 500}},       {1700, 900, true, {1700, 900}},
              {100000, 100000, true, {2540, 1004}}, {-5, -1, false, {0, 0}}};
  for (const Row &r : rows) {
    int32_t left = r.left, top = r.top;
    EXPECT_EQ(ClampFormPosition(left, top), r.stored) << r.left << ", " << r.top;
    EXPECT_EQ(QPoint(left, top), r.want) << r.left << ", " << r.top;
  }
}

// The main window (400 x 300) and the histogram window stored at one place each: where they
// come up, where they are after a hide and a show, and what the settings get back.
TEST_F(TwoScreens, StoredPlacesStayOnTheScreenThatHoldsThem) {
  if (!OnTwoScreens()) return;
  // The histogram window's outer size, from a first show.
  ASSERT_NO_FATAL_FAILURE(Open(""));
  vmapi::ShowWindow(VM_WINDOW_HISTOGRAM, 0, nullptr);
  ASSERT_TRUE(Await("the histogram window framed", [] { return !Main->Histogram->Frame().isNull(); }));
  const QSize histogramSize = Main->Histogram->frameGeometry().size();
  vmapi::CloseDevice();

  const QSize mainSize(400, 300);
  const struct Row {
    const char *name;
    QPoint (*stored)(QSize);
    QPoint (*want)(QSize);
  } rows[] = {
      {"on the second screen", [](QSize) { return QPoint(1700, 100); }, [](QSize) { return QPoint(1700, 100); }},
      {"across both, most on the second", [](QSize s) { return QPoint(1280 - s.width() / 4, 100); },
       [](QSize) { return QPoint(1280, 100); }},
      {"across both, most on the first", [](QSize s) { return QPoint(1280 - s.width() * 3 / 4, 100); },
       [](QSize s) { return QPoint(1280 - s.width(), 100); }},
      {"across the second's bottom edge", [](QSize s) { return QPoint(1700, 800 - s.height() / 4); },
       [](QSize s) { return QPoint(1700, 800 - s.height()); }},
      {"on neither, below the second", [](QSize) { return QPoint(1700, 900); },
       [](QSize s) { return OnFirst({1700, 900}, s); }},
      {"past the desktop's end", [](QSize) { return QPoint(100000, 100000); },
       [](QSize s) { return OnFirst({2540, 1004}, s); }},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    const QPoint mainAt = r.stored(mainSize), histogramAt = r.stored(histogramSize);
    ASSERT_NO_FATAL_FAILURE(Open("[MainWindow]\nLeft=" + std::to_string(mainAt.x()) + "\nTop=" +
                                 std::to_string(mainAt.y()) + "\nWidth=400\nHeight=300\n[Histogram]\nLeft=" +
                                 std::to_string(histogramAt.x()) + "\nTop=" + std::to_string(histogramAt.y()) + "\n"));
    const QRect mainWant(r.want(mainSize), mainSize), histogramWant(r.want(histogramSize), histogramSize);
    EXPECT_EQ(ShowHideShow(VM_WINDOW_MAIN, Main), std::make_pair(mainWant, mainWant));
    EXPECT_EQ(ShowHideShow(VM_WINDOW_HISTOGRAM, Main->Histogram), std::make_pair(histogramWant, histogramWant));
    vmapi::CloseDevice();
    const plat::TIniFile ini(dir.file("Vidmora.ini"));
    EXPECT_EQ(QRect(Stored(ini, "MainWindow"),
                    QSize(ini.ReadInteger("MainWindow", "Width", -7), ini.ReadInteger("MainWindow", "Height", -7))),
              mainWant);
    EXPECT_EQ(Stored(ini, "Histogram"), histogramWant.topLeft());
  }
}

// Moved by the window system (as a user moves a window), not through the library: a place on
// the second screen stays through a hide and a show and is stored; a place on no screen is
// brought onto the primary one at the next show.
TEST_F(TwoScreens, PlacesTheWindowSystemGivesStayWhileOnAScreen) {
  if (!OnTwoScreens()) return;
  const struct Row {
    const char *name;
    QPoint movedTo;
    bool onAScreen;
  } rows[] = {{"onto the second screen", {1700, 200}, true}, {"below the second screen", {1700, 900}, false}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NO_FATAL_FAILURE(
        Open("[MainWindow]\nLeft=100\nTop=100\nWidth=400\nHeight=300\n[Histogram]\nLeft=100\nTop=500\n"));
    const struct Window {
      int32_t index;
      plat::Form *form;
      const char *section;
    } windows[] = {{VM_WINDOW_MAIN, Main, "MainWindow"}, {VM_WINDOW_HISTOGRAM, Main->Histogram, "Histogram"}};
    std::vector<QPoint> wants;
    for (const Window &w : windows) {
      SCOPED_TRACE(w.section);
      vmapi::ShowWindow(w.index, 0, nullptr);
      w.form->windowHandle()->setFramePosition(r.movedTo);
      ASSERT_TRUE(Await("the window moved", [&] { return w.form->frameGeometry().topLeft() == r.movedTo; }));
      vmapi::HideWindow(w.index);
      vmapi::ShowWindow(w.index, 0, nullptr);
      QCoreApplication::processEvents();
      const QPoint want = r.onAScreen ? r.movedTo : OnFirst(r.movedTo, w.form->frameGeometry().size());
      EXPECT_EQ(w.form->frameGeometry().topLeft(), want);
      wants.push_back(want);
    }
    vmapi::CloseDevice();
    const plat::TIniFile ini(dir.file("Vidmora.ini"));
    for (size_t i = 0; i < std::size(windows); ++i) EXPECT_EQ(Stored(ini, windows[i].section), wants[i]);
  }
}

constexpr char kFirstOnly[] = R"({"screens": [{"name": "first", "x": 0, "y": 0, "width": 1280, "height": 1024}]})";

// The screens as the offscreen platform takes them at run time: the screens that a window
// system reports are gone or changed are gone or changed when the call returns.
void SetScreens(const char *json) {
  QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
  ASSERT_NE(native, nullptr);
  using Set = void (*)(const QJsonObject &, QPlatformNativeInterface *);
  const auto set = reinterpret_cast<Set>(native->nativeResourceForIntegration("setConfiguration"));
  ASSERT_NE(set, nullptr) << "the platform changes no screens at run time";
  set(QJsonDocument::fromJson(json).object(), native);
}

// While the main window and the histogram window are shown, the second screen goes or
// shrinks: a window that is no longer whole on a screen is brought onto one, as at a show
// (onto the primary screen for a place on none); one that still is stays. The settings get
// the new place.
TEST_F(TwoScreens, WindowsComeOntoAScreenWhenTheirScreenGoesOrShrinks) {
  if (!OnTwoScreens()) return;
  constexpr char kSecondSmaller[] =
      R"({"screens": [{"name": "first", "x": 0, "y": 0, "width": 1280, "height": 1024},
                      {"name": "second", "x": 1280, "y": 0, "width": 800, "height": 600}]})";
  const struct Row {
    const char *name;
    const char *screens;
    QPoint mainAt, histogramAt;
    QRect area;  // where the windows end up
  } rows[] = {
      {"the second screen goes", kFirstOnly, {1700, 100}, {2000, 300}, kFirst},
      {"the second screen shrinks", kSecondSmaller, {1700, 100}, {2000, 300}, QRect(1280, 0, 800, 600)},
      {"the second screen goes, the windows on the first", kFirstOnly, {100, 100}, {300, 500}, kFirst},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    SetScreens(kScreens);
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_NO_FATAL_FAILURE(Open("[MainWindow]\nLeft=" + std::to_string(r.mainAt.x()) + "\nTop=" +
                                 std::to_string(r.mainAt.y()) + "\nWidth=400\nHeight=300\n[Histogram]\nLeft=" +
                                 std::to_string(r.histogramAt.x()) + "\nTop=" + std::to_string(r.histogramAt.y()) +
                                 "\n"));
    plat::Form *histogram = Main->Histogram;
    vmapi::ShowWindow(VM_WINDOW_MAIN, 0, nullptr);
    vmapi::ShowWindow(VM_WINDOW_HISTOGRAM, 0, nullptr);
    ASSERT_TRUE(Await("both windows shown where they were stored", [&] {
      return !histogram->Frame().isNull() && Main->frameGeometry().topLeft() == r.mainAt &&
             histogram->frameGeometry().topLeft() == r.histogramAt;
    }));
    SetScreens(r.screens);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QRect mainWant(Within(r.mainAt, Main->frameGeometry().size(), r.area), Main->frameGeometry().size());
    const QRect histogramWant(Within(r.histogramAt, histogram->frameGeometry().size(), r.area),
                              histogram->frameGeometry().size());
    EXPECT_TRUE(Await("both windows where the screens leave them", [&] {
      return Main->frameGeometry() == mainWant && histogram->frameGeometry() == histogramWant;
    })) << "main window " << ::testing::PrintToString(Main->frameGeometry()) << ", histogram window "
        << ::testing::PrintToString(histogram->frameGeometry());
    vmapi::CloseDevice();
    const plat::TIniFile ini(dir.file("Vidmora.ini"));
    EXPECT_EQ(Stored(ini, "MainWindow"), mainWant.topLeft());
    EXPECT_EQ(Stored(ini, "Histogram"), histogramWant.topLeft());
  }
}

// The histogram window moved by the host (SetWindowPos) and by the user (through the window
// system), then the second screen goes, then the window is hidden and shown: the host's place
// is kept exactly, also on no screen; once the user moved the window last it comes onto the
// first screen, as a window the host never moved does. The settings get where it ends.
TEST_F(TwoScreens, AWindowTheHostMovedIsTheUsersAgainOnceTheUserMovesIt) {
  if (!OnTwoScreens()) return;
  struct Move {
    bool byHost;
    QPoint to;
  };
  const struct Row {
    const char *name;
    std::vector<Move> moves;
    bool hostsPlace;  // the last move's place is kept; otherwise the window comes onto the first screen
  } rows[] = {
      {"the host moved it onto the second screen", {{true, {2000, 300}}}, true},
      {"the host moved it, then the user onto the second screen", {{true, {104, 500}}, {false, {2099, 280}}}, false},
      {"the user moved it onto the second screen, then the host", {{false, {2099, 280}}, {true, {2000, 300}}}, true},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    SetScreens(kScreens);
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_NO_FATAL_FAILURE(Open("[Histogram]\nLeft=100\nTop=500\n"));
    plat::Form *histogram = Main->Histogram;
    vmapi::ShowWindow(VM_WINDOW_HISTOGRAM, 0, nullptr);
    ASSERT_TRUE(Await("the histogram window framed at its stored place", [&] {
      return !histogram->Frame().isNull() && histogram->frameGeometry().topLeft() == QPoint(100, 500);
    }));
    for (const Move &m : r.moves) {
      if (m.byHost) {
        ASSERT_EQ(vmapi::SetWindowPos(VM_WINDOW_HISTOGRAM, m.to.x(), m.to.y()), Vidmora_Ok);
      } else {  // as a user's move comes: some time after the window was framed
        ASSERT_TRUE(Await("the histogram window's frame settled", [&] { return histogram->FrameSettled(); }));
        histogram->windowHandle()->setFramePosition(m.to);
      }
      ASSERT_TRUE(Await(m.byHost ? "the host's move" : "the user's move",
                        [&] { return histogram->frameGeometry().topLeft() == m.to; }));
    }
    const QPoint last = r.moves.back().to;
    const QPoint want = r.hostsPlace ? last : Within(last, histogram->frameGeometry().size(), kFirst);
    SetScreens(kFirstOnly);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (r.hostsPlace) {
      // Whatever the screens' change brings comes with these events.
      EXPECT_EQ(histogram->frameGeometry().topLeft(), want) << "the host's place, after the second screen went";
    } else {
      EXPECT_TRUE(Await("the window onto the first screen", [&] { return histogram->frameGeometry().topLeft() == want; }))
          << ::testing::PrintToString(histogram->frameGeometry());
    }
    vmapi::HideWindow(VM_WINDOW_HISTOGRAM);
    vmapi::ShowWindow(VM_WINDOW_HISTOGRAM, 0, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(histogram->frameGeometry().topLeft(), want) << "after a hide and a show";
    vmapi::CloseDevice();
    EXPECT_EQ(Stored(plat::TIniFile(dir.file("Vidmora.ini")), "Histogram"), want);
  }
}

// The device chooser, never stored, is centred on the main window, moved in as far as it takes
// to lie whole on the screen that holds the main window: at the second screen's left edge it
// stays on the second, at the first screen's right edge on the first.
TEST_F(TwoScreens, DialogsCentredOnTheMainWindowFitOnItsScreen) {
  if (!OnTwoScreens()) return;
  const struct Row {
    const char *name;
    bool onSecond;
  } rows[] = {{"at the second screen's left edge", true}, {"at the first screen's right edge", false}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NO_FATAL_FAILURE(Open(""));
    TDeviceDialog *chooser = Main->DeviceDialog;
    // As narrow as the main window may be, so that the chooser centred on it reaches across
    // the edge between the screens.
    Main->SetBounds(0, 100, 1, 300);
    Main->SetBounds(r.onSecond ? 1280 : 1280 - Main->Width(), 100, Main->Width(), 300);
    vmapi::ShowWindow(VM_WINDOW_MAIN, 0, nullptr);
    chooser->show();
    QCoreApplication::processEvents();
    const QRect main = Main->frameGeometry(), shown = chooser->frameGeometry();
    ASSERT_GT(shown.width(), main.width());
    EXPECT_TRUE((r.onSecond ? kSecond : kFirst).contains(shown)) << ::testing::PrintToString(shown);
    EXPECT_EQ(r.onSecond ? shown.left() : shown.right(), r.onSecond ? kSecond.left() : kFirst.right());
    EXPECT_NEAR(shown.center().y(), main.center().y(), 1) << "centred on the main window where that fits";
    chooser->hide();
    vmapi::CloseDevice();
  }
}

}  // namespace
