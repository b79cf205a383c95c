// The window layer: form events, key preview, resizing, stay-on-top, modal shows through
// the dialog service, synchronous messages, controls, timers and the string table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "recording_dialogs.h"
#include "wait_for.h"
#include "vm_controls.h"
#include "vm_dialogs.h"
#include "vm_form.h"
#include "vm_messages.h"
#include "vm_strings.h"

using namespace plat;

inline void PrintTo(const QPoint &p, std::ostream *os) { *os << p.x() << ", " << p.y(); }
inline void PrintTo(const QSize &s, std::ostream *os) { *os << s.width() << " x " << s.height(); }
inline void PrintTo(const QRect &r, std::ostream *os) {
  *os << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}

namespace {

// A form that counts its events and has one edit control.
struct EventForm : Form {
  int shows = 0, hides = 0, creates = 0, destroys = 0, activations = 0;
  std::vector<std::pair<int, ShiftState>> keys;
  QLineEdit *edit;
  int *destroyedFlag = nullptr;
  explicit EventForm(QWidget *owner = nullptr) : Form(owner), edit(new QLineEdit(this)) {
    setObjectName("EventForm");
    edit->setObjectName("Edit");
    OnCreate = [this](Form *) { creates += edit != nullptr; };
    OnDestroy = [this](Form *) {
      ++destroys;
      if (destroyedFlag) ++*destroyedFlag;
    };
    OnShow = [this](Form *) { ++shows; };
    OnHide = [this](Form *) { ++hides; };
    OnActivate = [this](Form *) { ++activations; };
    OnKeyDown = [this](Form *, int &key, ShiftState shift) {
      keys.emplace_back(key, shift);
      if (key == 'W' && shift == ssCtrl) key = 0;
    };
  }
};

void PressKey(QWidget *target, Qt::Key key, Qt::KeyboardModifiers mods, const QString &text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(target, &press);
}

TEST(FormEvents, CreateShowHideCloseAndFree) {
  EventForm *f = CreateForm<EventForm>();
  EXPECT_EQ(f->creates, 1);  // OnCreate ran on the whole object
  f->hide();
  EXPECT_EQ(f->hides, 0) << "hiding a hidden form reports nothing";
  f->show();
  f->show();
  EXPECT_EQ(f->shows, 1);
  f->Close();  // default action: hide
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->hides, 1);

  f->OnClose = [](Form *, CloseAction &a) { a = CloseAction::None; };
  f->show();
  f->Close();
  EXPECT_TRUE(f->isVisible()) << "the close handler refused";
  int destroyed = 0;
  f->destroyedFlag = &destroyed;
  f->OnHide = [&destroyed](Form *) { destroyed += 100; };
  QPointer<EventForm> guard(f);
  FreeForm(f);  // a shown form is freed without reporting its hiding
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(guard.isNull());
}

TEST(FormEvents, StayOnTopRestylesWithoutHideOrShow) {
  EventForm f;
  f.show();
  f.SetStayOnTop(true);
  EXPECT_TRUE(f.StayOnTop());
  EXPECT_TRUE(f.isVisible());
  f.SetStayOnTop(false);
  EXPECT_FALSE(f.StayOnTop());
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.shows, 1);
  EXPECT_EQ(f.hides, 0);
}

TEST(FormEvents, KeyPreviewSeesControlKeysFirstAndOnce) {
  EventForm f;
  f.show();
  PressKey(f.edit, Qt::Key_A, Qt::NoModifier, "a");
  EXPECT_TRUE(f.keys.empty()) << "without key preview the control takes its keys";
  EXPECT_EQ(f.edit->text(), "a");

  f.SetKeyPreview(true);
  PressKey(f.edit, Qt::Key_W, Qt::ControlModifier, "w");
  ASSERT_EQ(f.keys.size(), 1u);
  EXPECT_EQ(f.keys[0].first, 87);
  EXPECT_EQ(f.keys[0].second, ssCtrl);
  EXPECT_EQ(f.edit->text(), "a") << "a consumed key does not reach the control";

  PressKey(f.edit, Qt::Key_B, Qt::NoModifier, "b");
  PressKey(&f, Qt::Key_F1, Qt::NoModifier);  // no code: not reported
  // An unconsumed key is previewed once, however far it travels up the parents.
  auto *panel = new QWidget(&f);  // ignores keys, which then go on to the form
  PressKey(panel, Qt::Key_Escape, Qt::ShiftModifier | Qt::AltModifier);
  ASSERT_EQ(f.keys.size(), 3u);
  EXPECT_EQ(f.keys[1].first, 'B');
  EXPECT_EQ(f.edit->text(), "ab");
  EXPECT_EQ(f.keys[2], std::make_pair(27, ShiftState(ssShift | ssAlt)));
}

TEST(FormEvents, CanResizeRaisesEverySizeToTheMinimum) {
  Form f;
  int resizes = 0;
  f.OnCanResize = [](Form *, int &w, int &h, bool &) {
    w = std::max(w, 120);
    h = std::max(h, 90);
  };
  f.OnResize = [&](Form *) { ++resizes; };
  f.SetBounds(10, 20, 50, 40);
  EXPECT_EQ(f.Width(), 120);
  EXPECT_EQ(f.Height(), 90);
  EXPECT_EQ(f.Left(), 10);
  EXPECT_EQ(f.Top(), 20);
  EXPECT_EQ(resizes, 1) << "a hidden form's resize handler runs at once";

  f.show();
  f.resize(30, 300);  // as a user's drag would
  EXPECT_EQ(f.Width(), 120);
  EXPECT_EQ(f.ClientHeight(), 300);
  f.SetHeight(500);
  EXPECT_EQ(f.Height(), 500);
}

// The platform frames a shown window (offscreen with a thin frame of its own, on X11 through
// the window manager); the frame then counts for the outer bounds, also once the window is
// hidden again, where the platform may report another.
TEST(FormEvents, TheFrameOfTheShownWindowCountsAlsoWhenHidden) {
  Form f;
  std::vector<QMargins> oldFrames;
  f.OnFrameChange = [&](Form *, const QMargins &old) { oldFrames.push_back(old); };
  f.SetBounds(10, 20, 120, 90);
  EXPECT_TRUE(f.Frame().isNull()) << "never shown: no frame yet";
  EXPECT_EQ(f.ClientWidth(), 120);
  f.show();
  ASSERT_TRUE(WaitFor([&] { return !f.Frame().isNull(); }));
  const QMargins frame = f.Frame();
  EXPECT_EQ(oldFrames, std::vector<QMargins>{QMargins()});
  const QRect shown(f.Left(), f.Top(), f.Width(), f.Height());
  EXPECT_EQ(shown, f.frameGeometry());
  EXPECT_EQ(f.Width(), f.ClientWidth() + frame.left() + frame.right());
  f.hide();
  QCoreApplication::processEvents();
  EXPECT_EQ(QRect(f.Left(), f.Top(), f.Width(), f.Height()), shown);
  f.SetBounds(30, 40, shown.width(), shown.height());
  EXPECT_EQ(QRect(f.Left(), f.Top(), f.Width(), f.Height()), QRect(30, 40, shown.width(), shown.height()));
  f.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(oldFrames.size(), 1u) << "the same frame again";
  EXPECT_EQ(f.frameGeometry(), QRect(30, 40, shown.width(), shown.height()));
}

// A form placed before it was ever shown comes up with its frame exactly at that place, also
// at the screen's corner when its frame handler keeps the outer size it had (as the main
// window does): it is fitted to the screen by the size it keeps, not by client plus frame.
TEST(FormEvents, PlacedBeforeItsFirstShowItComesUpExactlyThere) {
  const QRect area = AvailableArea();
  const QSize size(200, 150);
  const struct Row {
    const char *name;
    bool keepsOuterSize;
    QPoint at;
  } rows[] = {
      {"inside", false, area.topLeft() + QPoint(100, 60)},
      {"inside, outer size kept", true, area.topLeft() + QPoint(100, 60)},
      {"in the bottom right corner, outer size kept", true,
       area.bottomRight() + QPoint(1, 1) - QPoint(size.width(), size.height())},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Form f;
    if (r.keepsOuterSize)
      f.OnFrameChange = [&f](Form *, const QMargins &old) {
        f.SetBounds(f.Left(), f.Top(), f.ClientWidth() + old.left() + old.right(),
                    f.ClientHeight() + old.top() + old.bottom());
      };
    f.PlaceOnScreen(r.at.x(), r.at.y(), size.width(), size.height());
    f.show();
    ASSERT_TRUE(WaitFor([&] { return !f.Frame().isNull(); }));
    QApplication::processEvents();
    EXPECT_EQ(f.frameGeometry().topLeft(), r.at);
    EXPECT_EQ(QPoint(f.Left(), f.Top()), r.at);
    if (r.keepsOuterSize) {
      EXPECT_EQ(f.frameGeometry().size(), size);
    }
  }
}

// While the frame settles, the window system reports the client area as it was before the
// form answered the frame (unframed, taking the whole outer size at the screen's right edge,
// as a window manager still framing the window may): the form asks for its bounds again, so
// that a form keeping its outer size (as the main window does) ends with it, whole on the
// screen.
TEST(FormEvents, BoundsAnsweringTheFrameHoldAgainstALateReport) {
  const QRect area = AvailableArea();
  const QRect want(area.right() + 1 - 200, area.top() + 40, 200, 150);
  Form f;
  bool answered = false, lateSeen = false;
  f.OnFrameChange = [&](Form *, const QMargins &old) {
    f.SetBounds(f.Left(), f.Top(), f.ClientWidth() + old.left() + old.right(),
                f.ClientHeight() + old.top() + old.bottom());
    answered = true;
    // The late report, once the form's answer has gone out.
    QTimer::singleShot(0, &f, [&] { f.windowHandle()->setGeometry(want); });
  };
  f.OnResize = [&](Form *) { lateSeen = lateSeen || (answered && f.size() == want.size()); };
  f.PlaceOnScreen(want.x(), want.y(), want.width(), want.height());
  f.show();
  ASSERT_TRUE(WaitFor([&] { return lateSeen; })) << "the late report came";
  EXPECT_TRUE(WaitFor([&] { return f.frameGeometry() == want; }))
      << "outer " << f.frameGeometry().x() << ", " << f.frameGeometry().y() << ", " << f.frameGeometry().width()
      << " x " << f.frameGeometry().height();
  EXPECT_EQ(f.OuterBounds(), want);
}

// Holds back the window system's first report of one client size, as a window manager that
// has not applied the form's request yet (a busy one may take seconds).
struct HeldBackReport : QObject {
  QSize size;
  bool held = false;
  bool eventFilter(QObject *, QEvent *e) override {
    if (held || e->type() != QEvent::Resize || static_cast<QResizeEvent *>(e)->size() != size) return false;
    return held = true;
  }
};

// A window manager that applies the form's answer to the frame only late may first report the
// client size from before the answer, after the frame has settled: the form asks for its bounds
// again, as before the frame settled. Once the answer was reported, or the program gave the
// window bounds anew (which a limit may refuse, so that no report of them comes), the same
// report is the user's resize, and the window keeps it.
TEST(FormEvents, ALateReportOfTheSizeBeforeTheAnswerIsTheManagersUntilTheAnswerIsApplied) {
  const QRect area = AvailableArea();
  const QRect want(area.left() + 60, area.top() + 40, 200, 150);
  const struct Row {
    const char *name;
    bool applied, placedAnew;
  } rows[] = {{"the answer not applied yet", false, false},
              {"the answer applied first", true, false},
              {"bounds given anew, not applied", false, true}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Form f;
    HeldBackReport answer, anew;
    QSize unanswered, answered;
    f.OnFrameChange = [&](Form *, const QMargins &old) {
      if (!unanswered.isEmpty()) return;
      unanswered = f.size();
      if (!r.applied) f.windowHandle()->installEventFilter(&answer);
      f.SetBounds(f.Left(), f.Top(), f.ClientWidth() + old.left() + old.right(),
                  f.ClientHeight() + old.top() + old.bottom());
      answered = answer.size = f.size();
    };
    f.PlaceOnScreen(want.x(), want.y(), want.width(), want.height());
    f.show();
    ASSERT_TRUE(WaitFor([&] { return f.FrameSettled() && !answered.isEmpty(); })) << "framed and settled";
    ASSERT_NE(unanswered, answered) << "the frame has a size";
    ASSERT_TRUE(WaitFor([&] { return answer.held != r.applied; })) << "the answer's report";
    if (r.placedAnew) {
      anew.size = answered + QSize(20, 10);
      f.windowHandle()->installEventFilter(&anew);
      f.SetBounds(f.Left(), f.Top(), f.Width() + 20, f.Height() + 10);
      ASSERT_TRUE(WaitFor([&] { return anew.held; })) << "the new bounds' report";
    }
    // The late report of the old client size, after the frame has settled.
    f.windowHandle()->setGeometry(QRect(f.geometry().topLeft(), unanswered));
    ASSERT_TRUE(WaitFor([&] { return f.size() == unanswered; })) << "the late report came";
    if (r.applied || r.placedAnew) {
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      EXPECT_EQ(f.size(), unanswered) << "the user's resize stays";
    } else {
      EXPECT_TRUE(WaitFor([&] { return f.size() == answered; })) << "the bounds asked for again";
      EXPECT_EQ(f.OuterBounds(), want);
    }
  }
}

// In the second after framing, a report of another place or size than the client size from
// before the form answered the frame is the user's: the window stays where the user put it.
TEST(FormEvents, TheUsersMovesAndResizesWhileTheFrameSettlesStay) {
  const QRect area = AvailableArea();
  const QRect placed(area.left() + 100, area.top() + 80, 200, 150);
  const struct Row {
    const char *name;
    QPoint by;
    QSize grown;
  } rows[] = {{"moved", {30, 20}, {0, 0}}, {"resized", {0, 0}, {40, 30}}, {"moved and resized", {-50, 40}, {25, 35}}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Form f;
    bool reported = false;
    std::optional<QRect> users;  // the user's outer bounds
    f.OnFrameChange = [&](Form *, const QMargins &old) {
      f.SetBounds(f.Left(), f.Top(), f.ClientWidth() + old.left() + old.right(),
                  f.ClientHeight() + old.top() + old.bottom());
      if (std::exchange(reported, true)) return;
      // The user's move or resize, once the form's answer has gone out.
      QTimer::singleShot(0, &f, [&] {
        users = QRect(f.OuterBounds().topLeft() + r.by, f.OuterBounds().size() + r.grown);
        f.windowHandle()->setGeometry(QRect(f.geometry().topLeft() + r.by, f.size() + r.grown));
      });
    };
    f.PlaceOnScreen(placed.x(), placed.y(), placed.width(), placed.height());
    f.show();
    ASSERT_TRUE(WaitFor([&] { return users && f.frameGeometry() == *users; })) << "the user's report came";
    // The frame settles within a second; asked for again, the bounds would be back at once.
    EXPECT_FALSE(WaitFor([&] { return f.frameGeometry() != *users; }, 1500))
        << "the form took its bounds back: " << f.frameGeometry().x() << ", " << f.frameGeometry().y() << ", "
        << f.frameGeometry().width() << " x " << f.frameGeometry().height();
    EXPECT_EQ(f.OuterBounds(), *users);
  }
}

TEST(FormEvents, PlacedOnceMovedOrShown) {
  Form shown, moved, neither;
  shown.show();
  moved.SetBounds(5, 6, 100, 50);
  EXPECT_TRUE(shown.Placed());
  EXPECT_TRUE(moved.Placed());
  EXPECT_FALSE(neither.Placed());
}

TEST(FormEvents, CentredUntilPlaced) {
  Form owner;
  owner.SetBounds(100, 60, 400, 300);
  owner.show();
  Form f(&owner);
  f.resize(100, 50);
  f.SetPosition(FormPosition::OwnerCenter);
  f.show();
  EXPECT_NEAR(f.Left() + f.Width() / 2, owner.Left() + owner.Width() / 2, 1);
  EXPECT_NEAR(f.Top() + f.Height() / 2, owner.Top() + owner.Height() / 2, 1);
  f.hide();
  f.SetBounds(5, 6, 100, 50);
  f.show();
  EXPECT_EQ(f.Left(), 5);
  EXPECT_EQ(f.Top(), 6);
}

// A dialog centred on a small owner in the screen's corner stays whole on the screen; where
// it fits, centring is the rule.
TEST(FormEvents, CentredWhereItFitsOnTheScreen) {
  const QRect area = AvailableArea();
  Form owner;
  owner.SetBounds(area.x(), area.y(), 200, 200);
  owner.show();
  Form f(&owner);
  f.resize(300, 350);
  f.SetPosition(FormPosition::OwnerCenter);
  f.show();
  EXPECT_EQ(QPoint(f.Left(), f.Top()), area.topLeft());
  f.hide();
  owner.SetBounds(area.x() + 300, area.y() + 300, 200, 200);
  f.show();
  EXPECT_NEAR(f.Left() + f.Width() / 2, owner.Left() + owner.Width() / 2, 1);
  EXPECT_NEAR(f.Top() + f.Height() / 2, owner.Top() + owner.Height() / 2, 1);
}

TEST(FormEvents, FitIntoMovesByAsLittleAsItTakes) {
  const QRect area(0, 0, 800, 600);
  struct Row {
    int left, top, width, height;
    QPoint want;
  } rows[] = {{10, 20, 100, 100, {10, 20}},       {-50, -77, 300, 350, {0, 0}},       {750, 550, 100, 100, {700, 500}},
              {INT32_MAX, INT32_MIN, 100, 100, {700, 0}}, {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, {0, 0}},
              {5, 5, 900, 50, {0, 5}}};
  for (const Row &r : rows)
    EXPECT_EQ(FitInto(r.left, r.top, r.width, r.height, area), r.want) << r.left << ", " << r.top;
}

// Bounds at the ends of the 32-bit range: no arithmetic overflows, and the window reports the
// bounds it really has, within the limits. Shown, the sizes stay small: a window of the
// largest size would need a backing store of a petabyte.
TEST(FormEvents, SetBoundsTakesAnyInt32) {
  const int values[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 300, INT32_MAX - 1, INT32_MAX};
  Form f;
  for (bool shown : {false, true}) {
    f.setVisible(shown);
    for (int position : values)
      for (int size : values) {
        if (shown && (size < 0 || size > 300)) continue;
        f.SetBounds(position, position, size, size);
        QApplication::processEvents();
        const int wantPosition = std::clamp(position, -kMaxWindowCoord, kMaxWindowCoord);
        EXPECT_EQ(f.Left(), wantPosition) << position << " " << size;
        EXPECT_EQ(f.Top(), wantPosition) << position << " " << size;
        EXPECT_LE(f.Width(), kMaxWindowCoord + f.Frame().left() + f.Frame().right());
        EXPECT_EQ(QRect(f.Left(), f.Top(), f.Width(), f.Height()), f.frameGeometry());
      }
  }
}

// A window placed from the settings keeps its whole frame on the screen whenever it is
// shown, until it is placed elsewhere; a resize alone keeps the rule.
TEST(FormEvents, PlacedOnScreenIsKeptOnTheScreenWhenShown) {
  const QRect area = AvailableArea();
  Form f;
  f.PlaceOnScreen(area.right() - 10, area.bottom() - 10, 200, 100);
  EXPECT_EQ(f.Left(), area.right() - 10) << "hidden, it keeps the place given";
  f.show();
  EXPECT_TRUE(area.contains(f.frameGeometry()));
  f.hide();
  f.SetBounds(f.Left(), f.Top(), 300, 100);
  f.show();
  EXPECT_TRUE(area.contains(f.frameGeometry()));
  f.hide();
  f.SetBounds(area.right() - 10, area.y(), 300, 100);
  f.show();
  EXPECT_EQ(f.Left(), area.right() - 10) << "placed by SetBounds: where it was put";
}

// The moves of a widget that the window system reports.
struct ReportedMoves : QObject {
  std::vector<QPoint> to;
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Move && e->spontaneous()) to.push_back(static_cast<QMoveEvent *>(e)->pos());
    return false;
  }
};

// A window that SetBounds moved past the screen's edge goes exactly there at every show, also
// after the window manager's own reports while it frames the window; once its frame has
// settled, the user moves or resizes it, and from then on it is kept whole on the screen.
TEST(FormEvents, MovedBySetBoundsItStaysSoUntilTheUserMovesIt) {
  const QRect area = AvailableArea();
  const QPoint moved(area.right() - 10, area.top() + 50);
  const struct Row {
    const char *name;
    QPoint by;
    QSize grown;
  } rows[] = {{"moved by the user", {-20, 30}, {0, 0}}, {"resized by the user", {0, 0}, {30, 20}}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Form f;
    ReportedMoves reported;
    f.installEventFilter(&reported);
    f.PlaceOnScreen(area.left() + 100, area.top() + 100, 200, 100);
    f.SetBounds(moved.x(), moved.y(), 200, 100);
    // As openbox does on X11, the manager reports the client area at the screen's corner and
    // back as it frames the window.
    QPoint client;
    f.OnFrameChange = [&](Form *, const QMargins &) {
      QTimer::singleShot(0, &f, [&] {
        client = f.geometry().topLeft();
        f.windowHandle()->setPosition(area.topLeft());
      });
    };
    f.show();
    ASSERT_TRUE(WaitFor([&] { return reported.to.size() == 1; })) << "the manager's first report came";
    f.windowHandle()->setPosition(client);
    ASSERT_TRUE(WaitFor([&] { return reported.to.size() == 2; })) << "the manager's second report came";
    EXPECT_EQ(f.frameGeometry().topLeft(), moved) << "where SetBounds put it";
    f.hide();
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.frameGeometry().topLeft(), moved) << "where SetBounds put it, shown again";
    ASSERT_TRUE(WaitFor([&] { return f.FrameSettled(); })) << "the frame settled";
    const QRect users(f.OuterBounds().topLeft() + r.by, f.OuterBounds().size() + r.grown);
    f.windowHandle()->setGeometry(QRect(f.geometry().topLeft() + r.by, f.size() + r.grown));
    ASSERT_TRUE(WaitFor([&] { return f.frameGeometry() == users; })) << "the user's report came";
    f.hide();
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.frameGeometry(), QRect(QPoint(area.right() + 1 - users.width(), users.top()), users.size()));
  }
}

TEST(ModalShow, ResultComesFromTheScriptedForm) {
  RecordingDialogs dialogs;
  EventForm f;
  auto *ok = new QPushButton("OK", &f);
  ok->setObjectName("ButOk");
  QObject::connect(ok, &QPushButton::clicked, &f, [&] { f.SetModalResult(mrOk); });
  dialogs.scripts["EventForm"] = [](Form &form) {
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.InModalShow());
    form.findChild<QPushButton *>("ButOk")->click();
  };
  EXPECT_EQ(f.ShowModal(), mrOk);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.shows, 1);
  EXPECT_EQ(f.hides, 1);
  EXPECT_EQ(dialogs.modalForms, std::vector<QString>{"EventForm"});

  dialogs.scripts["EventForm"] = [](Form &form) { form.hide(); };
  EXPECT_EQ(f.ShowModal(), mrCancel) << "hiding ends the show as cancelled";
  dialogs.scripts["EventForm"] = [](Form &form) { form.Close(); };
  EXPECT_EQ(f.ShowModal(), mrCancel);
  dialogs.scripts.clear();
  EXPECT_EQ(f.ShowModal(), mrCancel) << "an unanswered show does not block";
  EXPECT_EQ(f.hides, 4);
}

TEST(ModalShow, ShownFormBecomesModalAndMessagesAreRecorded) {
  RecordingDialogs dialogs;
  EventForm f;
  f.show();
  dialogs.scripts["EventForm"] = [](Form &form) { form.SetModalResult(7); };
  EXPECT_EQ(f.ShowModal(), 7);
  EXPECT_EQ(f.shows, 2);  // the show that ends it hides the form once
  ShowMessage("Текст");
  MessageBox(&f, "Другой", "Ошибка");
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].text, "Текст");
  EXPECT_EQ(dialogs.messages[1].caption, "Ошибка");
}

TEST(Messages, SendCallsTheHandlerInTheFormsThreadAndWaits) {
  Form f;
  QThread *handlerThread = nullptr;
  f.SetMessageHandler(WM_USER + 1, [&](Message &m) {
    handlerThread = QThread::currentThread();
    m.Result = m.WParam * 100 + m.LParam;
  });
  EXPECT_EQ(SendMessage(&f, WM_USER + 1, 2, 3), 203);
  EXPECT_EQ(handlerThread, QThread::currentThread());
  EXPECT_EQ(SendMessage(&f, WM_USER + 10, 2, 3), 0) << "no handler";
  EXPECT_EQ(SendMessage(nullptr, WM_USER + 1, 2, 3), 0);

  handlerThread = nullptr;
  intptr_t result = -1;
  std::thread sender([&] { result = SendMessage(&f, WM_USER + 1, 4, 5); });
  EXPECT_TRUE(WaitFor([&] { return result != -1; }));
  sender.join();
  EXPECT_EQ(result, 405);
  EXPECT_EQ(handlerThread, QThread::currentThread());
}

TEST(Controls, ToolButtonDownStateFollowsCodeOnly) {
  ToolButton b("ButPlay", "Непрерывный ввод");
  int clicks = 0;
  QObject::connect(&b, &QToolButton::clicked, [&] { ++clicks; });
  b.click();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b.Down());
  b.SetDown(true);
  b.click();
  EXPECT_TRUE(b.Down());
  EXPECT_EQ(b.toolTip(), "Непрерывный ввод");
  EXPECT_EQ(b.objectName(), "ButPlay");
}

TEST(Controls, StatusBarPanelsKeepTheirTexts) {
  StatusBar bar("StatusBar1", {50, 50, 80, 80, 100});
  EXPECT_EQ(bar.PanelCount(), 5);
  bar.SetPanelText(4, " Ввод из файла");
  bar.SetPanelText(5, "beyond");
  bar.SetPanelText(-1, "before");
  EXPECT_EQ(bar.PanelText(4), " Ввод из файла");
  EXPECT_EQ(bar.PanelText(5), "");
  EXPECT_EQ(bar.PanelText(0), "");
}

TEST(Controls, PaintBoxKeepsItsCanvasAndReportsTheMouse) {
  Form f;
  PaintBox *box = new PaintBox("Paint", &f);
  box->setGeometry(4, 40, 64, 32);
  f.show();
  ASSERT_EQ(box->Canvas().size(), QSize(64, 32));
  const QRgb background = box->palette().color(QPalette::Window).rgb();
  QImage blank(64, 32, QImage::Format_RGB32);
  blank.fill(background);
  EXPECT_EQ(box->Canvas(), blank) << "nothing but the background before anything is drawn";
  EXPECT_EQ(box->grab().toImage().convertToFormat(QImage::Format_RGB32), blank);
  box->Canvas().setPixel(10, 5, qRgb(200, 10, 20));
  box->resize(128, 64);
  EXPECT_EQ(box->Canvas().size(), QSize(128, 64));
  EXPECT_EQ(box->Canvas().pixel(10, 5), qRgb(200, 10, 20)) << "growing keeps the drawing";
  EXPECT_EQ(box->Canvas().pixel(0, 0), background);
  EXPECT_EQ(box->Canvas().pixel(127, 63), background);

  std::vector<std::tuple<Qt::MouseButton, int, int>> downs;
  std::vector<std::pair<int, int>> moves;
  box->OnMouseDown = [&](Qt::MouseButton b, ShiftState, int x, int y) { downs.emplace_back(b, x, y); };
  box->OnMouseMove = [&](ShiftState, int x, int y) { moves.emplace_back(x, y); };
  QMouseEvent move(QEvent::MouseMove, QPointF(7, 9), QPointF(7, 9), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(box, &move);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(box, &press);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], std::make_pair(7, 9));
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0], std::make_tuple(Qt::LeftButton, 3, 4));
}

TEST(Controls, TimerTicksOnlyWhileEnabled) {
  Timer t("PlayerTimer");
  int ticks = 0;
  t.OnTimer = [&] { ++ticks; };
  t.SetInterval(10);
  EXPECT_FALSE(t.Enabled());
  t.SetEnabled(true);
  EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }));
  t.SetEnabled(false);
  const int stopped = ticks;
  WaitFor([] { return false; }, 50);
  EXPECT_EQ(ticks, stopped);
  EXPECT_EQ(t.Interval(), 10);
}

TEST(StringTable, TextsByResourceId) {
  EXPECT_EQ(LoadStr(SBadDeviceName), "Не правильное имя устройства или библиотеки !");
  EXPECT_EQ(LoadStr(65158), "Ошибка подключения библиотеки !");
  EXPECT_EQ(LoadStr(65167), "Vidmora");
  EXPECT_EQ(LoadStr(65147), "Для установки параметров буфера видеозаписи\rнажмите кнопку \"Далее\".");
  const QString still = LoadStr(SCaptureStill);
  EXPECT_EQ(still.mid(14, 1), "C");  // Latin, as the status line has always shown it
  EXPECT_EQ(still.at(14).unicode(), u'C');
  EXPECT_EQ(LoadStr(65162).at(0).unicode(), 0x041E) << "Cyrillic О of ОК";
  EXPECT_TRUE(LoadStr(65168).isEmpty());
  EXPECT_TRUE(LoadStr(0).isEmpty());
}

TEST(StringTable, IdsAreUnique) {
  std::set<int> ids;
#define CHECK_ENTRY(id, name, text) EXPECT_TRUE(ids.insert(id).second) << id;
  VM_STRING_TABLE(CHECK_ENTRY)
#undef CHECK_ENTRY
}

}  // namespace
