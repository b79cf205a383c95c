// Form events over QWidget: show, hide, close, activation, key preview, can-resize and
// resize, stay-on-top restyling without spurious events, modal show, message handlers.
#include "vm_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "vm_dialogs.h"
#include "vm_held_keys.h"

namespace plat {

ShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers) {
  ShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ssShift;
  if (modifiers & Qt::AltModifier) s |= ssAlt;
  if (modifiers & Qt::ControlModifier) s |= ssCtrl;
  return s;
}

int VirtualKey(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return qtKey;  // Qt uses the ASCII codes of the upper-case letters and digits
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    default: return 0;
  }
}

namespace {
QRect PrimaryScreenArea() {
  QScreen *s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect();
}
}  // namespace

int ScreenWidth() { return PrimaryScreenArea().width(); }
int ScreenHeight() { return PrimaryScreenArea().height(); }

QRect AvailableArea() {
  QScreen *s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect();
}

QRect DesktopArea() {
  QRect desktop;
  for (const QScreen *s : QGuiApplication::screens()) desktop |= s->geometry();
  return desktop;
}

QRect AvailableAreaFor(const QRect &outer) {
  const QRect probe(outer.topLeft(), outer.size().expandedTo(QSize(1, 1)));
  const QScreen *holder = nullptr;
  int64_t most = 0;
  // The primary screen comes first, so that it wins a tie.
  for (const QScreen *s : QGuiApplication::screens()) {
    const QRect common = s->geometry() & probe;
    const int64_t shared = int64_t{common.width()} * common.height();
    if (shared > most) most = shared, holder = s;
  }
  return holder ? holder->availableGeometry() : AvailableArea();
}

QPoint FitInto(int left, int top, int width, int height, const QRect &area) {
  auto fit = [](int64_t at, int64_t size, int64_t begin, int64_t length) {
    return static_cast<int>(std::max(begin, std::min(at, begin + length - size)));
  };
  return {fit(left, width, area.x(), area.width()), fit(top, height, area.y(), area.height())};
}

WaitCursor::WaitCursor() : shown_(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr) {
  if (!shown_) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  QGuiApplication::sync();  // the window system gets the cursor now, not when the loop runs
}

WaitCursor::~WaitCursor() {
  if (shown_) QGuiApplication::restoreOverrideCursor();
}

Form::Form(QWidget *owner) : QWidget(owner, Qt::Window) {
  // One timer that runs while polls are left, so that no poll registers a timer anew (live
  // frames are drawn meanwhile, and their path allocates nothing).
  framePoll_.setInterval(kFramePollMs);
  connect(&framePoll_, &QTimer::timeout, this, [this] {
    TakeFrame();
    KeepAsked();
    if (--framePolls_ > 0) return;
    framePoll_.stop();
    // The frame has settled: what the window system reports now is the user's, once it has
    // applied the form's answer to the frame.
    if (!AnswerPending()) asked_.reset();
  });
  WatchScreens();
}

// The connections go with the form, so that none outlives it (or the library it is in). They
// are queued: a screen that goes is still being taken away when it is reported.
void Form::WatchScreens() {
  auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
  if (!app) return;
  const auto watch = [this](QScreen *s) {
    connect(s, &QScreen::geometryChanged, this, &Form::ScreensChanged, Qt::QueuedConnection);
    connect(s, &QScreen::availableGeometryChanged, this, &Form::ScreensChanged, Qt::QueuedConnection);
  };
  for (QScreen *s : QGuiApplication::screens()) watch(s);
  connect(app, &QGuiApplication::screenAdded, this, watch);
  connect(app, &QGuiApplication::screenRemoved, this, &Form::ScreensChanged, Qt::QueuedConnection);
}

void Form::ScreensChanged() {
  if (isVisible() && !Muted() && KeepsToScreen()) KeepOnScreen();
}

Form::~Form() { destroyed_ = true; }

void Form::FireCreate() {
  if (OnCreate) OnCreate(this);
}

void Form::FireDestroy() {
  if (destroyed_) return;
  if (OnDestroy) OnDestroy(this);
  destroyed_ = true;
}

void FreeForm(Form *form) {
  if (!form) return;
  form->FireDestroy();
  delete form;
}

void Form::SetKeyPreview(bool on) {
  if (on == keyPreview_ || !qApp) return;
  keyPreview_ = on;
  // Keys go to the focused control first; only an application filter sees them before it.
  // Forms with dialog keys keep the filter for the held dialog keys.
  if (on)
    qApp->installEventFilter(this);
  else if (!dialogKeys_)
    qApp->removeEventFilter(this);
}

// Qt reports a frame only for a shown window that the window manager has framed, and for a
// hidden one whatever the platform did with it since (on X11 the manager takes the frame away,
// offscreen the old frame may stay or go). So the frame kept here is the one last seen, and a
// hidden window's position the outer one it had when hidden or was placed at since.
int Form::NonClientWidth() const { return frame_.left() + frame_.right(); }
int Form::NonClientHeight() const { return frame_.top() + frame_.bottom(); }
int Form::Left() const { return isVisible() || !hiddenAt_ ? geometry().x() - frame_.left() : hiddenAt_->x(); }
int Form::Top() const { return isVisible() || !hiddenAt_ ? geometry().y() - frame_.top() : hiddenAt_->y(); }
int Form::Width() const { return width() + NonClientWidth(); }
int Form::Height() const { return height() + NonClientHeight(); }

// The frame is asked of the window system itself: Qt's own count of it (frameGeometry) is
// renewed only by a move or resize of the client area, and a window manager that frames a
// window where it stands causes neither.
void Form::TakeFrame() {
  if (!isVisible() || !windowHandle()) return;
  QMargins frame = windowHandle()->frameMargins();
  // Counted while the manager builds its frame, the margins can come out negative (on X11
  // from a frame window still smaller than the client): no frame yet.
  if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0) frame = QMargins();
  // The window manager may report the frame only after the exposure, and correct it later:
  // the poll goes on for a while once it is seen.
  if (!frame.isNull()) framePolls_ = std::min(framePolls_, kFrameSettlePolls);
  if (frame.isNull() || frame == frame_) return;  // not framed (yet): the known frame stays
  // The outer position asked for before the window was framed, or the one it had by the frame
  // known so far, is kept with the new frame. A window manager may report a frame more than
  // once while it frames the window (on X11 first counted from where the client sits in the
  // manager's frame before it is placed inside it, then its real extents).
  const QPoint outer = unframedAt_ ? *unframedAt_ : QPoint(Left(), Top());
  const QSize unanswered = size();
  const QMargins old = std::exchange(frame_, frame);
  unframedAt_.reset();
  if (Muted()) return;
  // With the frame known a window that keeps to the screen is placed with its whole frame on
  // it, and a centred one is centred by its outer size: the size that the frame handler leaves
  // (the main window keeps the outer size it had), not client plus frame, so the handler runs
  // first.
  if (QPoint(Left(), Top()) != outer) MoveOuter(outer);
  if (OnFrameChange) OnFrameChange(this, old);
  ApplyPosition();
  asked_ = OuterBounds();
  unanswered_ = unanswered;
  answerReported_ = false;
}

QSize Form::AskedClientSize() const { return asked_->size() - QSize(NonClientWidth(), NonClientHeight()); }

bool Form::AnswerPending() const {
  return asked_ && !answerReported_ && AskedClientSize() != unanswered_;
}

// The window system reported a client size: the answer to the frame has been applied when it
// is the answer's. Once the frame has settled too, later reports are the user's.
void Form::TakeReportedSize(QSize reported) {
  if (!AnswerPending() || reported != AskedClientSize()) return;
  answerReported_ = true;
  if (FrameSettled()) asked_.reset();
}

// A window manager that is still framing a window may report the client area's size from
// before the form answered the frame with another, or apply it over the form's answer; until
// the frame has settled, or however late it comes while the window system has not yet applied
// the form's answer, such a report is the manager's, not the user's, and the form asks for its
// bounds again. Any other report is the user's.
void Form::KeepAsked() {
  if (!asked_ || !isVisible() || Muted() || size() != unanswered_ || OuterBounds() == *asked_) return;
  if (AskedClientSize() == unanswered_) return;

  const QRect asked = *asked_;
  MoveOuter(asked.topLeft());
  adjusting_ = true;
  resize(std::max(0, asked.width() - NonClientWidth()), std::max(0, asked.height() - NonClientHeight()));
  adjusting_ = false;
}

void Form::ApplyCanResize(int &width, int &height) {
  bool allow = true;
  int w = width, h = height;
  if (OnCanResize) OnCanResize(this, w, h, allow);
  if (allow) width = w, height = h;
  else width = Width(), height = Height();
}

namespace {
int WindowCoord(int v) { return std::clamp(v, -kMaxWindowCoord, kMaxWindowCoord); }
int WindowSize(int v) { return std::clamp(v, 0, kMaxWindowCoord); }
}  // namespace

void Form::SetBounds(int left, int top, int width, int height) {
  left = WindowCoord(left), top = WindowCoord(top);
  width = WindowSize(width), height = WindowSize(height);
  ApplyCanResize(width, height);
  width = WindowSize(width), height = WindowSize(height);
  const QSize oldSize = size();
  if (left != Left() || top != Top()) keepOnScreen_ = false;  // a resize alone keeps the rule
  placed_ = true;
  MoveOuter(QPoint(left, top));
  adjusting_ = true;
  resize(std::max(0, width - NonClientWidth()), std::max(0, height - NonClientHeight()));
  adjusting_ = false;
  // A hidden window gets its resize event only when shown; the handler runs now.
  if (!isVisible() && size() != oldSize && OnResize && !Muted()) OnResize(this);
  if (asked_) asked_ = OuterBounds();
  answerReported_ = true;  // bounds given anew are no answer to wait for (a limit may refuse them)
}

void Form::PlaceOnScreen(int left, int top, int width, int height) {
  SetBounds(left, top, width, height);
  keepOnScreen_ = true;
}

// The client area goes where the known frame puts it, placed as a client area: QWidget::move
// places a window by the frame that Qt counts for it at the time, which may not (yet, or any
// more) be the frame it has, and a window moved so before it existed is placed by its frame
// from then on: on X11 the window manager then puts its client area back at the frame's corner
// each time it takes the frame away at a hide, which Qt may learn only once the window is shown
// again. Placed by its client area, a window stays where it is while hidden.
void Form::MoveOuter(QPoint outer) {
  setGeometry(QRect(outer + QPoint(frame_.left(), frame_.top()), size()));
  if (!isVisible()) hiddenAt_ = outer;
  if (frame_.isNull()) unframedAt_ = outer;
  if (asked_) asked_ = OuterBounds();
}

void Form::KeepOnScreen() {
  const QRect outer = OuterBounds();
  const QPoint fitted = FitInto(outer.x(), outer.y(), outer.width(), outer.height(), AvailableAreaFor(outer));
  if (fitted != QPoint(Left(), Top())) MoveOuter(fitted);
}

bool Form::StayOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void Form::SetStayOnTop(bool on) {
  if (StayOnTop() == on) return;
  // Changing window flags hides the window; it is shown again without reporting either.
  const bool shown = isVisible();
  restyling_ = true;
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) show();
  restyling_ = false;
}

int Form::ShowModal() { return Dialogs().RunModal(*this); }

int Form::ExecModal(const std::function<void(Form &)> &whileShown) {
  if (isVisible()) {  // a shown window must be hidden before it can become modal
    restyling_ = true;
    hide();
    restyling_ = false;
  }
  QEventLoop loop;
  modalResult_ = mrNone;
  modalLoop_ = &loop;
  setWindowModality(Qt::ApplicationModal);
  show();
  if (whileShown) QTimer::singleShot(0, &loop, [this, &whileShown] { whileShown(*this); });
  if (modalResult_ == mrNone && isVisible()) loop.exec(QEventLoop::DialogExec);
  // A loop ended without a result (the application was asked to quit) ends as cancelled.
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  modalLoop_ = nullptr;
  hide();
  setWindowModality(Qt::NonModal);
  return modalResult_;
}

void Form::SetModalResult(int result) {
  modalResult_ = result;
  if (modalLoop_ && result != mrNone) modalLoop_->quit();
}

void Form::SetMessageHandler(uint32_t msg, MessageHandler handler) {
  for (auto &h : handlers_)
    if (h.first == msg) {
      h.second = std::move(handler);
      return;
    }
  handlers_.emplace_back(msg, std::move(handler));
}

void Form::DispatchMessage(Message &m) {
  for (auto &h : handlers_)
    if (h.first == m.Msg && h.second) {
      h.second(m);
      return;
    }
}

bool Form::event(QEvent *e) {
  if (e->type() == QEvent::WindowActivate && OnActivate && !Muted()) OnActivate(this);
  // Qt learns the frame with the move or resize that the window manager's framing causes.
  if (e->type() == QEvent::Move || e->type() == QEvent::Resize) {
    const QMargins frameBefore = frame_;
    TakeFrame();
    if (e->spontaneous()) TakeReport(frameBefore);
  }
  return QWidget::event(e);
}

// The form's own moves and resizes reach it as events that it sends itself; a report of the
// window system that reaches it changed the window behind the form's back. While the window
// manager frames the shown window, until its frame has settled and the form's answer to the
// frame has been applied, and with a new frame, that is the manager's work (on X11 openbox
// reports the client area at the screen's corner, then back where it is, while it frames the
// window). Afterwards it is the user's: a place that the program gave the window by
// SetBounds is the user's from then on, kept on the screen.
void Form::TakeReport(const QMargins &frameBefore) {
  if (!isVisible() || Muted() || frame_ != frameBefore) return;
  if (AnswerPending()) {
    // The manager still frames the window: a late report of the size from before the answer
    // is answered once the event is through, as the poll does while the frame settles.
    if (FrameSettled()) QMetaObject::invokeMethod(this, [this] { KeepAsked(); }, Qt::QueuedConnection);
    return;
  }
  if (FrameSettled()) keepOnScreen_ = true;
}

// A centred form is centred where it fits on the screen of the window it is centred on, or on
// the primary screen; a form that keeps to the screen is brought onto the one that holds it.
namespace {
QRect OuterBoundsOf(const QWidget *w) {
  if (const Form *f = qobject_cast<const Form *>(w)) return f->OuterBounds();
  return w->frameGeometry();
}
}  // namespace

bool Form::KeepsToScreen() const { return keepOnScreen_ || (!placed_ && position_ != FormPosition::Designed); }

void Form::ApplyPosition() {
  if (placed_ || position_ == FormPosition::Designed) {
    if (keepOnScreen_) KeepOnScreen();
    return;
  }
  QWidget *owner = parentWidget();
  const bool onOwner = position_ == FormPosition::OwnerCenter && owner && owner->isVisible();
  const QRect around = onOwner ? OuterBoundsOf(owner) : PrimaryScreenArea();
  const QPoint centred = around.center() - QPoint(Width() / 2, Height() / 2);
  MoveOuter(FitInto(centred.x(), centred.y(), Width(), Height(), onOwner ? AvailableAreaFor(around) : AvailableArea()));
}

void Form::showEvent(QShowEvent *e) {
  if (windowHandle() && windowHandle() != watched_) {  // its exposure shows when it is framed
    watched_ = windowHandle();
    watched_->installEventFilter(this);
  }
  // A window shown again goes where it was hidden, by the frame it had: the platform may have
  // moved its client area meanwhile, or reported a place of the window manager's frame late.
  if (hiddenAt_ && QPoint(Left(), Top()) != *hiddenAt_) MoveOuter(*hiddenAt_);
  framePolls_ = kFramePolls;
  framePoll_.start();
  TakeFrame();  // where the platform frames a window itself, the frame is known already
  if (!e->spontaneous() && !Muted()) ApplyPosition();
  shown_ = true;
  hiddenAt_.reset();
  QWidget::showEvent(e);
  if (!e->spontaneous() && OnShow && !Muted()) OnShow(this);
}

void Form::hideEvent(QHideEvent *e) {
  hiddenAt_ = QPoint(Left(), Top());  // with the frame the window had
  framePoll_.stop();
  asked_.reset();
  QWidget::hideEvent(e);
  if (e->spontaneous() || Muted()) return;
  if (modalLoop_) {
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    modalLoop_->quit();
  }
  if (OnHide) OnHide(this);
}

void Form::closeEvent(QCloseEvent *e) {
  e->ignore();  // the form is never deleted by closing; the action says what happens
  CloseAction action = CloseAction::Hide;
  if (OnClose && !Muted()) OnClose(this, action);
  if (action == CloseAction::None) return;
  if (modalLoop_ && modalResult_ == mrNone) modalResult_ = mrCancel;
  hide();
}

void Form::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  if (Muted()) return;
  if (!adjusting_ && OnCanResize) {
    int w = Width(), h = Height();
    ApplyCanResize(w, h);
    if (w != Width() || h != Height()) {
      resize(std::max(0, w - NonClientWidth()), std::max(0, h - NonClientHeight()));
      return;  // the corrected size comes with its own resize event
    }
  }
  if (OnResize) OnResize(this);
}

bool Form::FireKeyDown(QKeyEvent *e) {
  int key = VirtualKey(e->key());
  if (!key || !OnKeyDown || Muted()) return false;
  OnKeyDown(this, key, ShiftFromQt(e->modifiers()));
  return key == 0;
}

void Form::keyPressEvent(QKeyEvent *e) {
  // With key preview the application filter has shown this key to OnKeyDown already.
  if (!keyPreview_ && FireKeyDown(e)) return e->accept();
  if (PressDialogButton(e)) return e->accept();
  QWidget::keyPressEvent(e);
}

bool Form::eventFilter(QObject *watched, QEvent *e) {
  if (watched == windowHandle()) {
    if (e->type() == QEvent::Expose) TakeFrame();
    // The window's own resize events are the window system's reports (a size the form asks
    // for reaches the window only once the window system has applied it).
    if (e->type() == QEvent::Resize) TakeReportedSize(static_cast<QResizeEvent *>(e)->size());
    return false;
  }
  if (e->type() != QEvent::KeyPress || e == resent_ || !watched->isWidgetType()) return false;
  if (static_cast<QWidget *>(watched)->window() != this) return false;
  if (dialogKeys_ && HeldDialogKey(static_cast<QKeyEvent *>(e))) return true;
  if (!keyPreview_) return false;
  if (FireKeyDown(static_cast<QKeyEvent *>(e))) return true;
  // The key goes on to the control as a marked copy, so that its travel up through the
  // control's parents is not previewed again; the key's first event ends here.
  std::unique_ptr<QEvent> copy(e->clone());
  const QEvent *outer = resent_;
  resent_ = copy.get();
  QCoreApplication::sendEvent(watched, copy.get());
  resent_ = outer;
  e->accept();
  return true;
}

}  // namespace plat
