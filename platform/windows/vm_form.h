// Forms: the top-level windows of the libraries, with the window events their handlers use
// (create, destroy, show, hide, close, activate, key down with key preview, can-resize,
// resize, frame change), outer bounds, stay-on-top, modal show, the dialog keys Enter and
// Escape, and window message handlers.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "vm_messages.h"

class QAbstractButton;
class QEventLoop;
class QKeyEvent;
class QPushButton;

namespace plat {

// What closing a form does; OnClose may change it.
enum class CloseAction { None, Hide };

// Modifier keys held during a key or mouse event.
enum ShiftFlag : unsigned { ssShift = 1u, ssAlt = 2u, ssCtrl = 4u };
using ShiftState = unsigned;
ShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers);

// Virtual key code of a Qt key: letters as upper-case ASCII (W = 87), digits as ASCII,
// Enter 13, Escape 27, Tab 9, Backspace 8; 0 for keys without a code here.
int VirtualKey(int qtKey);

// Where a form appears when it is shown without having been placed by SetBounds.
enum class FormPosition { Designed, ScreenCenter, OwnerCenter };

// Results of a modal show.
enum ModalResultCode : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Size of the primary screen in pixels.
int ScreenWidth();
int ScreenHeight();
// The part of the primary screen that windows may cover (without panels and docks).
QRect AvailableArea();
// The desktop: the smallest rectangle around all screens (on one screen, that screen).
QRect DesktopArea();
// The part that windows may cover of the screen that holds the largest part of `outer` (a
// window of no size counts as the pixel at its place); the primary screen's when `outer`
// lies on no screen.
QRect AvailableAreaFor(const QRect &outer);
// Where `outer` goes to lie on `area`: moved by as little as it takes, and with its top left
// corner on the area's where it is larger. Any int32 rectangle, QRect's overflow aside.
QPoint FitInto(int left, int top, int width, int height, const QRect &area);

// Window coordinates and sizes are kept within this bound, so that no sum of a position and
// a size overflows and no window is larger than Qt makes one.
inline constexpr int kMaxWindowCoord = 16777215;

// The wait cursor over every window of the program while the object lives, shown before the
// work that follows it starts (the event loop does not run meanwhile).
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;

 private:
  bool shown_ = false;
};

class Form : public QWidget {
  Q_OBJECT

 public:
  using NotifyEvent = std::function<void(Form *sender)>;
  using KeyEvent = std::function<void(Form *sender, int &key, ShiftState shift)>;
  using CloseEvent = std::function<void(Form *sender, CloseAction &action)>;
  using CanResizeEvent = std::function<void(Form *sender, int &newWidth, int &newHeight, bool &resize)>;
  using MessageHandler = std::function<void(Message &)>;
  using FrameEvent = std::function<void(Form *sender, const QMargins &oldFrame)>;

  // A form with an owner is a window of its own that is deleted with its owner.
  // Forms are made with CreateForm and freed with FreeForm, so that OnCreate and OnDestroy
  // run while the whole object exists.
  explicit Form(QWidget *owner = nullptr);
  ~Form() override;

  // Event slots; each holds one handler, which another object may replace (and keep the
  // old one to call on).
  NotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnResize;
  KeyEvent OnKeyDown;  // key 0 after the call: the key is consumed
  CloseEvent OnClose;
  CanResizeEvent OnCanResize;
  // The frame changed: a window manager framed the shown window (the first time, the old
  // frame is empty) or framed it anew.
  FrameEvent OnFrameChange;

  // With key preview on, OnKeyDown sees every key pressed in any control of the form
  // before the control does.
  void SetKeyPreview(bool on);
  bool KeyPreview() const { return keyPreview_; }

  // Outer bounds in screen pixels, window frame included, as windows are placed and stored.
  // A window is framed (by the window manager on X11) only once it is shown; that frame
  // counts from then on, also while the window is hidden again. Before its first show a
  // window has no frame. A window shown again comes back at the outer place it had when hidden
  // (or was placed at since). A window that answered a frame with another client size keeps
  // the bounds it answered with (or was given since) against a report of its old client size
  // until the frame has settled and the window system has applied the answer, however late
  // that is; other reports are the user's moves and resizes.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  QRect OuterBounds() const { return QRect(Left(), Top(), Width(), Height()); }
  int ClientWidth() const { return width(); }
  int ClientHeight() const { return height(); }
  // Any int32 values: positions and sizes are first brought within kMaxWindowCoord, sizes
  // to at least 0.
  void SetBounds(int left, int top, int width, int height);
  // SetBounds for a place from the settings or from the window's design: from then on, until
  // SetBounds moves it elsewhere, the window's whole frame is kept on the available area of
  // the screen that holds it (AvailableAreaFor) each time it is shown and each time the window
  // manager reports its frame, and when the screens change while it is shown (a screen goes,
  // or its size changes). Centred forms keep themselves on the screen of the window they are
  // centred on the same way. A window that SetBounds moved goes exactly there, also past the
  // screen's edge, until the user moves or resizes it (a move or resize of the shown window,
  // its frame settled and the form's answer to it applied, that the window system reports and
  // the form did not ask for): from then on it is kept on the screen again, as one placed here.
  void PlaceOnScreen(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  // The frame around the client area as last seen on the shown window: outer minus client
  // bounds on each side.
  QMargins Frame() const { return frame_; }
  // Whether the frame of the window has settled: the window is hidden, or the window manager
  // framed it and has had a second more to correct the frame since (or framed it in no minute).
  // Until then a move or resize that the window system reports is the manager's own.
  bool FrameSettled() const { return !framePoll_.isActive(); }
  // Whether the window has a position of its own in this run: placed by SetBounds or shown.
  bool Placed() const { return placed_ || shown_; }

  // Until SetBounds places it, a form with a centred position is centred at every show.
  void SetPosition(FormPosition position) { position_ = position; }
  FormPosition Position() const { return position_; }

  void SetStayOnTop(bool on);
  bool StayOnTop() const;

  // Asks the form to close: OnClose decides (hide by default). In a modal show, closing
  // ends the show with mrCancel unless a result is set.
  void Close() { QWidget::close(); }

  // Shows the form modally through the dialog service and returns the modal result.
  int ShowModal();
  // The modal show itself, used by the dialog service: shows the form application-modal,
  // runs `whileShown` once inside the loop, and returns when a modal result is set or the
  // form is hidden; the form is hidden afterwards. A loop ended by a request to quit the
  // application (which also ends a later loop at once) ends the show as cancelled.
  int ExecModal(const std::function<void(Form &)> &whileShown = {});
  bool InModalShow() const { return modalLoop_ != nullptr; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result);

  // The dialog keys, for the Enter and Escape (without Ctrl, Alt or Shift) that neither
  // OnKeyDown nor the focused control took. Enter presses the push button that has the
  // focus, else `defaultButton`, which is drawn as the default while no other push button has
  // the focus. Escape presses `cancelButton`; without one it closes the form as its close
  // box does (a modal show ends as cancelled). A disabled or hidden button takes no key.
  // A held Enter or Escape acts once: its repeats reach no control of the form, so that one
  // key does not go on through the dialogs that open and close after it.
  void SetDialogButtons(QPushButton *defaultButton, QAbstractButton *cancelButton);

  void SetMessageHandler(uint32_t msg, MessageHandler handler);
  void DispatchMessage(Message &m);

  // OnCreate and OnDestroy; called by CreateForm and FreeForm. FireDestroy also silences
  // every further event, so a form being deleted reports no hiding.
  void FireCreate();
  void FireDestroy();

 protected:
  bool event(QEvent *e) override;
  void showEvent(QShowEvent *e) override;
  void hideEvent(QHideEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  bool Muted() const { return destroyed_ || restyling_; }
  void ApplyCanResize(int &width, int &height);
  bool FireKeyDown(QKeyEvent *e);  // true when the key was consumed
  int NonClientWidth() const;
  int NonClientHeight() const;

  void ApplyPosition();
  // Placed from the settings or centred: kept whole on a screen at a show and when the screens
  // change (one goes, or one's size or available area changes).
  bool KeepsToScreen() const;
  void WatchScreens();
  void ScreensChanged();
  void KeepOnScreen();
  void MoveOuter(QPoint outer);
  void TakeFrame();
  void KeepAsked();
  // A move or resize that the window system reported by itself: the user's once the frame has
  // settled and the window system has applied the form's answer to it, unless it came with a
  // new frame.
  void TakeReport(const QMargins &frameBefore);
  // The form answered the frame with another client size, which the window system has not
  // reported yet.
  bool AnswerPending() const;
  QSize AskedClientSize() const;  // the client size of asked_, by the known frame
  void TakeReportedSize(QSize reported);

  bool PressDialogButton(const QKeyEvent *e);  // true when a dialog key was taken
  void ShowDefaultButton(QWidget *focused);

  QMargins frame_;  // the frame last seen on the shown window
  std::optional<QPoint> hiddenAt_;  // outer position of the hidden window, once it was shown or placed
  // The outer position asked for before the window was ever framed. Qt puts a window whose
  // native window exists but has no frame yet with its client area there; the first frame
  // reported then moves it where it was meant to be.
  std::optional<QPoint> unframedAt_;
  // Kept whole on a screen: placed by PlaceOnScreen, or moved by the user since SetBounds moved it.
  bool keepOnScreen_ = false;
  // While a shown window has no frame, it is asked for one every kFramePollMs, at most
  // kFramePolls times from its show on (a minute: a busy machine may frame it late); once a
  // frame is seen, kFrameSettlePolls times more, since the manager may still correct it
  // without moving the client area, which brings no event.
  static constexpr int kFramePollMs = 20, kFramePolls = 3000, kFrameSettlePolls = 50;
  int framePolls_ = 0;
  // The outer bounds that the shown form settled on when its frame was last reported, or asked
  // for since, and its client size before it answered that frame: until the frame has settled,
  // the bounds are asked for again when the window system reports that size.
  std::optional<QRect> asked_;
  QSize unanswered_;
  // Whether the window system has reported the client size of the asked bounds since the frame
  // was answered, or SetBounds has given the window bounds anew. Until then, the bounds are
  // asked for again at a report of the old client size however late it comes, and no report is
  // the user's.
  bool answerReported_ = false;
  QTimer framePoll_;  // a member, so that no poll outlives the form (or the library it is in)
  QPointer<QWindow> watched_;  // the window system's window, whose events the form sees

  FormPosition position_ = FormPosition::Designed;
  bool placed_ = false;
  bool shown_ = false;
  bool keyPreview_ = false;
  bool destroyed_ = false;
  bool restyling_ = false;
  bool adjusting_ = false;
  int modalResult_ = mrNone;
  QEventLoop *modalLoop_ = nullptr;
  const QEvent *resent_ = nullptr;  // a previewed key on its way to the control
  bool dialogKeys_ = false;
  QPointer<QPushButton> defaultButton_;
  QPointer<QAbstractButton> cancelButton_;
  // The receiver of the application's focus changes: it goes with the form's members, before
  // the widget deletes its children (which moves the focus) and is no form any more.
  QObject focusWatch_;
  std::vector<std::pair<uint32_t, MessageHandler>> handlers_;
};

template <class F, class... Args>
F *CreateForm(Args &&...args) {
  F *form = new F(std::forward<Args>(args)...);
  form->FireCreate();
  return form;
}

// Runs OnDestroy and deletes the form. Accepts nullptr.
void FreeForm(Form *form);

}  // namespace plat
