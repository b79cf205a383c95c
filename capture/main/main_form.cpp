// The main window's controls, its window handling (closing, resizing limits, zoom reset),
// the registry of the library's windows and the hide notifications to the host.
#include "main_form.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "about_form.h"
#include "call_scope.h"
#include "device_setup_form.h"
#include "frame_storage.h"
#include "histogram_form.h"
#include "image_box.h"
#include "storage_dialog_form.h"
#include "vm_controls.h"
#include "vm_bitmap.h"
#include "window_grab.h"
#include "vm_dynlib.h"
#include "vm_strings.h"
#include "zy_proxy.h"

// The TMain constructor sets this, and the destructor clears it only while it still points at that
// window.
TMain *Main = nullptr;
TMainConfig MainConfig{};
TConfigTexts MainConfigTexts;

// The member pointer picks the text field; its bytes live in MainConfigTexts, not in MainConfig.
std::string MainConfigText(Text255 TMainConfig::*Field) { return MainConfigTexts.Get(MainConfig, Field); }

void SetMainConfigText(Text255 TMainConfig::*Field, std::string_view Text) {
  MainConfigTexts.Set(MainConfig, Field, Text);
}

namespace {

// Empty means no override: GetModulePath then asks the platform for the file.
std::string modulePathOverride;

// The tool bar from left to right; a row without a name is a separator, the row of
// StZoom marks where the zoom panel goes.
struct ToolSpec {
  const char *name;
  const char *hint;
  QStyle::StandardPixmap icon;
};
// Besides separators and StZoom, the rows must keep the order of the targets list in
// CreateToolBar, which takes the created buttons one by one.
constexpr ToolSpec kTools[] = {
    {"ButPlay", "Непрерывный ввод", QStyle::SP_MediaPlay},
    {"ButPause", "Стоп-кадр", QStyle::SP_MediaPause},
    {"ButNext", "Ввод одного кадра", QStyle::SP_MediaSkipForward},
    {nullptr, nullptr, {}},
    {"ButSetup", "Настройка устройства видео-ввода", QStyle::SP_FileDialogDetailedView},
    {"ButHist", "Гистограмма распределения уровня сигнала", QStyle::SP_FileDialogInfoView},
    {nullptr, nullptr, {}},
    {"ButDecZoom", "Уменьшить масштаб", QStyle::SP_ArrowDown},
    {"StZoom", "Текущий масштаб изображения", {}},
    {"ButIncZoom", "Увеличить масштаб", QStyle::SP_ArrowUp},
    {nullptr, nullptr, {}},
    {"ButSelectDevice", "Выбор устройства видео-ввода", QStyle::SP_ComputerIcon},
    {"ButRecSetup", "Настройка буфера видеозаписи", QStyle::SP_DriveHDIcon},
    {"ButAbout", "О программе", QStyle::SP_MessageBoxInformation},
    {nullptr, nullptr, {}},
    {"ButClose", "Закрыть окно", QStyle::SP_DialogCloseButton},
};

// The size the constructor gives the window through resize.
constexpr int kDesignedWidth = 549, kDesignedHeight = 445;
// Wide enough for four-digit coordinates, 16-bit amplitudes and rates up to 999.9 Hz in the
// window's font.
const std::vector<int> kStatusPanelWidths = {60, 60, 96, 86, 100};

}  // namespace

std::string GetModulePath() {
  if (!modulePathOverride.empty()) return modulePathOverride;
  // An address inside this code is passed so that the file holding it is named, not the host
  // program's.
  return plat::ModuleFileName(reinterpret_cast<const void *>(&GetModulePath));
}

void SetModulePath(const std::string &path) { modulePathOverride = path; }

bool ClampFormPosition(int32_t &Left, int32_t &Top) {
  // This is decided first because the clamping below would turn a -1 into the desktop's edge.
  const bool stored = Left != -1 && Top != -1;
  const QRect desktop = plat::DesktopArea();
  // For example, with a desktop at x 0 and 1920 wide, -1 becomes 0 and 5000 becomes 1900; the
  // inner max keeps the upper limit from falling below the left edge on a desktop narrower than 20
  // pixels.
  Left = std::min(std::max(Left, desktop.x()), std::max(desktop.x(), desktop.x() + desktop.width() - 20));
  Top = std::min(std::max(Top, desktop.y()), std::max(desktop.y(), desktop.y() + desktop.height() - 20));
  return stored;
}

void TMain::ClampMainWindowBounds(int32_t &Left, int32_t &Top, int32_t &Width, int32_t &Height) const {
  ClampFormPosition(Left, Top);
  // The size is limited to 1..kMaxWindowCoord only for this query; Width and Height themselves are
  // clamped below.
  const QRect area = plat::AvailableAreaFor(QRect(Left, Top, std::clamp(Width, 1, plat::kMaxWindowCoord),
                                                  std::clamp(Height, 1, plat::kMaxWindowCoord)));
  // The outer max keeps std::clamp's low bound no larger than its high bound; for example, with a
  // minimum of 400 and an area 300 wide, the width becomes 400.
  Width = std::clamp(Width, MinFormWidth, std::max(MinFormWidth, area.width()));
  Height = std::clamp(Height, MinFormHeight, std::max(MinFormHeight, area.height()));
}

bool CopyWindowToClipboard(plat::Form *Window) {
  plat::Bitmap picture;  // 32 bits per pixel
  const bool grabbed = Window ? CaptureWindow(Window, Window->Width(), Window->Height(), picture)
                              : CaptureScreen(picture);
  // The picture goes on the clipboard whether or not the grab worked; only the return value tells
  // the two apart.
  if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setImage(picture.ToImage());
  return grabbed;
}

TMain::TMain(int32_t ShowWizard) : ShowWizard(ShowWizard) {
  // Main is set before the controls are built, so code run during construction already finds this
  // window.
  Main = this;
  setObjectName("Main");
  setWindowTitle(LoadStr(SLibraryName));
  resize(kDesignedWidth, kDesignedHeight);
  SetPosition(plat::FormPosition::ScreenCenter);
  // This must come before the timer handlers below, because PlayerTimer and Timer exist only once
  // CreateControls has run.
  CreateControls();
  OnCreate = [this](plat::Form *) { FormCreate(); };
  OnDestroy = [this](plat::Form *) { FormDestroy(); };
  OnShow = [this](plat::Form *) { FormShow(); };
  OnHide = [this](plat::Form *) { FormHide(); };
  OnClose = [this](plat::Form *, plat::CloseAction &a) { FormClose(a); };
  OnCanResize = [this](plat::Form *, int &w, int &h, bool &) { FormCanResize(w, h); };
  OnFrameChange = [this](plat::Form *, const QMargins &old) { FormFrameChange(old); };
  SetMessageHandler(WM_DRAWFRAME, [this](plat::Message &m) { DrawFrame(m); });
  OnResize = [this](plat::Form *) { FormResize(); };
  PlayerTimer->OnTimer = [this] { PlayerTimerTimer(); };
  Timer->OnTimer = [this] { TimerTimer(); };
}

TMain::~TMain() {
  // Another main window may have replaced this one in Main; that pointer is then left alone.
  if (Main == this) Main = nullptr;
}

void TMain::CreateToolBar() {
  ToolBar = new plat::ToolBar("ToolBar", this);
  std::vector<plat::ToolButton *> buttons;
  for (const ToolSpec &t : kTools) {
    if (!t.name) {
      ToolBar->AddSeparator();
    } else if (QString(t.name) == "StZoom") {
      StZoom = new QLabel("100%");
      StZoom->setObjectName(t.name);
      StZoom->setToolTip(QString::fromUtf8(t.hint));
      StZoom->setAlignment(Qt::AlignCenter);
      StZoom->setFixedSize(48, plat::ToolButton::kHeight);
      ToolBar->Add(StZoom);
    } else {
      auto *b = new plat::ToolButton(t.name, QString::fromUtf8(t.hint));
      b->setIcon(style()->standardIcon(t.icon));
      ToolBar->Add(b);
      buttons.push_back(b);
    }
  }
  // These are filled in the order the buttons were made from kTools; a new tool row without a
  // matching entry here would index past this array.
  plat::ToolButton **targets[] = {&ButPlay, &ButPause, &ButNext, &ButSetup, &ButHist, &ButDecZoom,
                                &ButIncZoom, &ButSelectDevice, &ButRecSetup, &ButAbout, &ButClose};
  for (size_t i = 0; i < buttons.size(); ++i) *targets[i] = buttons[i];
  connect(ButPlay, &QToolButton::clicked, this, [this] { ButPlayClick(); });
  connect(ButPause, &QToolButton::clicked, this, [this] { ButPauseClick(); });
  connect(ButNext, &QToolButton::clicked, this, [this] { ButNextClick(); });
  connect(ButSetup, &QToolButton::clicked, this, [this] { ButSetupClick(); });
  connect(ButHist, &QToolButton::clicked, this, [this] { ButHistClick(ButHist); });
  connect(ButSelectDevice, &QToolButton::clicked, this, [this] { ButSelectDeviceClick(); });
  connect(ButRecSetup, &QToolButton::clicked, this, [this] { ButRecSetupClick(); });
  connect(ButAbout, &QToolButton::clicked, this, [this] { ButAboutClick(); });
  // Closing goes through FormClose, which only hides the window while CloseMode is 1.
  connect(ButClose, &QToolButton::clicked, this, [this] { Close(); });
  connect(ButDecZoom, &QToolButton::clicked, this, [this] { ButDecZoomClick(); });
  connect(ButIncZoom, &QToolButton::clicked, this, [this] { ButIncZoomClick(); });
}

void TMain::CreateControls() {
  CreateToolBar();
  ToolBar->setGeometry(0, 0, width(), plat::ToolBar::kHeight);
  ViewMenu = new QMenu(this);
  ViewMenu->setObjectName("ViewMenu");
  PmShowStrobe = ViewMenu->addAction("Показать строб");
  PmShowStrobe->setObjectName("PmShowStrobe");
  PmShowStrobe->setCheckable(true);
  PmSetColor = ViewMenu->addAction("Выбрать цвет");
  PmSetColor->setObjectName("PmSetColor");
  Paint = new plat::PaintBox("Paint", this);
  Paint->SetPopupMenu(ViewMenu);
  ScrollBarX = new QScrollBar(Qt::Horizontal, this);
  ScrollBarX->setObjectName("ScrollBarX");
  ScrollBarY = new QScrollBar(Qt::Vertical, this);
  ScrollBarY->setObjectName("ScrollBarY");
  // The bars keep the style's thickness; the layout reads it back from their sizes.
  ScrollBarX->resize(ScrollBarX->sizeHint());
  ScrollBarY->resize(ScrollBarY->sizeHint());
  ButCentre = new QToolButton(this);
  ButCentre->setObjectName("ButCentre");
  ButCentre->setToolTip("Центрировать окно по вертикали и горизонтали");
  ButCentre->setFixedSize(ScrollBarY->width(), ScrollBarX->height());
  // The bars and the corner button start hidden.
  for (QWidget *w : {static_cast<QWidget *>(ScrollBarX), static_cast<QWidget *>(ScrollBarY),
                     static_cast<QWidget *>(ButCentre)})
    w->hide();
  connect(ScrollBarX, &QScrollBar::valueChanged, this, [this] { ScrollBarXChange(); });
  connect(ScrollBarY, &QScrollBar::valueChanged, this, [this] { ScrollBarYChange(); });
  connect(ButCentre, &QToolButton::clicked, this, [this] { ButCentreClick(); });
  connect(PmShowStrobe, &QAction::triggered, this, [this] { MmShowWindowClick(); });
  connect(PmSetColor, &QAction::triggered, this, [this] { MmColorWindowClick(); });
  Paint->OnMouseMove = [this](plat::ShiftState s, int x, int y) { PaintMouseMove(s, x, y); };
  Paint->OnMouseDown = [this](Qt::MouseButton b, plat::ShiftState s, int x, int y) { PaintMouseDown(b, s, x, y); };
  StatusBar1 = new plat::StatusBar("StatusBar1", kStatusPanelWidths, this);
  StatusBar1->setGeometry(0, height() - plat::StatusBar::kHeight, width(), plat::StatusBar::kHeight);
  Timer = new plat::Timer("Timer", this);
  PlayerTimer = new plat::Timer("PlayerTimer", this);
}

void TMain::resizeEvent(QResizeEvent *e) {
  // The constructor calls resize before CreateControls, so a resize event can arrive while ToolBar
  // is still null.
  if (ToolBar) ToolBar->resize(width(), plat::ToolBar::kHeight);  // the tool bar spans the window's top
  plat::Form::resizeEvent(e);
}

void TMain::FormCanResize(int &NewWidth, int &NewHeight) {
  // Only lower limits are applied here; the upper limit comes from ClampMainWindowBounds on stored
  // geometry.
  NewWidth = std::max(NewWidth, MinFormWidth);
  NewHeight = std::max(NewHeight, MinFormHeight);
}

// The layout and the limits count the frame. A frame, the first or one the window manager
// corrects later, does not change the outer size the window had (from start-up or the user):
// the stored size is the outer one, and it is stored back so.
void TMain::FormFrameChange(const QMargins &OldFrame) {
  // The old outer size is rebuilt from the old frame; for example, a 500x400 client with margins
  // 4, 30, 4, 4 gives 508x434.
  const int outerWidth = ClientWidth() + OldFrame.left() + OldFrame.right();
  const int outerHeight = ClientHeight() + OldFrame.top() + OldFrame.bottom();
  TakeNonClientSizes();
  // After the frame is measured again, the old outer size is set back if the window's current one
  // differs.
  if (outerWidth != Width() || outerHeight != Height()) SetBounds(Left(), Top(), outerWidth, outerHeight);
  FormResize();
}

void TMain::FormClose(plat::CloseAction &Action) {
  // In any other mode the close goes ahead with the action it came with.
  if (CloseMode != 1) return;
  // The close is cancelled and the window is only hidden.
  Action = plat::CloseAction::None;
  hide();
}

void TMain::EnableDeviceControl(bool Enable) {
  // ButHist, the zoom buttons, ButSelectDevice, ButAbout and ButClose stay as they are.
  for (plat::ToolButton *b : {ButPlay, ButPause, ButNext, ButSetup, ButRecSetup}) b->setEnabled(Enable);
  // Pending events run here, so a host call may come in before this returns.
  plat::ProcessMessages();
}

void TMain::ButHistClick(QObject *Sender) {
  // The call comes from HistogramHide: the window is already hidden, so only the button is raised.
  if (Sender == Histogram) {
    HistogramShown = false;
    ButHist->SetDown(false);
  } else if (HistogramShown) {
    HistogramShown = false;
    // The hide runs HistogramHide, which calls back here with Histogram as Sender.
    Histogram->hide();  // its hide notification raises ButHist
  } else {
    Histogram->show();
    ButHist->SetDown(true);
    HistogramShown = true;
  }
}

void TMain::ButSetupClick() { DeviceSetup->Execute(); }

void TMain::RegisterForm(plat::Form *Window) {
  // The library registers seven windows; a registration beyond the table is refused.
  if (!Window || FormRegistry.size() >= kMaxRegisteredForms) return;
  // The previous handlers are kept so that they are chained from OnFormActivate and OnFormKeyDown.
  FormRegistry.push_back({Window, Window->OnActivate, Window->OnKeyDown});
  Window->OnActivate = [this](plat::Form *s) { OnFormActivate(s); };
  Window->OnKeyDown = [this](plat::Form *s, int &key, plat::ShiftState shift) { OnFormKeyDown(s, key, shift); };
  Window->SetKeyPreview(true);
}

void TMain::OnFormActivate(plat::Form *Sender) {
  // An unregistered sender changes nothing, not even ActiveForm.
  for (TRegisteredForm &r : FormRegistry)
    if (r.Window == Sender) {
      ActiveForm = Sender;
      if (r.OldActivate) r.OldActivate(Sender);
      return;
    }
}

void TMain::OnFormKeyDown(plat::Form *Sender, int &Key, plat::ShiftState Shift) {
  for (TRegisteredForm &r : FormRegistry) {
    if (r.Window != Sender) continue;
    ActiveForm = Sender;
    // With Ctrl or no modifier the window's own key handler is never called; only Ctrl+W is
    // consumed, and other such keys pass on unhandled.
    if (Shift == plat::ssCtrl || Shift == 0) {
      if (Key == CopyHotKey && Shift == CopyHotShift) {
        MmCopyWindowClick();
        // Zeroing the key stops it from going further.
        Key = 0;
      }
    } else if (r.OldKeyDown) {
      r.OldKeyDown(Sender, Key, Shift);
    }
    return;
  }
}

void TMain::ButRecSetupClick() {
  // Without a device the buffer keeps its frame, and the estimate assumes 40 frames a second.
  double frameTime_s = 0.025;
  if (DeviceProxy) {
    zyproxy::TZy5nnDevice &d = *DeviceProxy;
    // The buffer takes the open device's frame size and bit depth before the dialog estimates from
    // it.
    FrameStorage->SetWidth(d.Width());
    FrameStorage->SetHeight(d.Height());
    FrameStorage->SetBits(d.ADCBits());
    frameTime_s = d.TimeCapture();
  }
  ExecuteStorageDialog(frameTime_s);
}

void TMain::ExecuteStorageDialog(double FrameTime) {
  StorageDialog->Execute(FrameStorage.get(), FrameTime);
  // This only ever sets the flag; a dialog that did not stop a commit leaves an earlier true in
  // place.
  if (StorageDialog->CommitStopped) CommitStopped = true;
}

void TMain::ButAboutClick() { AboutBox->Execute(); }

void TMain::NotifyHidden(int index) {
  // The index must be below VM_WINDOW_COUNT, since operator[] does not check it; CallHost skips a
  // null callback and counts the call in callscope, so a close inside it defers the freeing.
  callscope::CallHost(WindowCallbacks[static_cast<size_t>(index)], int32_t{index}, int32_t{0});
}

void TMain::DeviceSetupHide() {
  SetupShown = false;
  // SetupShown is cleared before the host hears of the hide, so the host's callback already sees
  // it as false.
  NotifyHidden(VM_WINDOW_DEVICE_SETUP);
}

void TMain::HistogramHide() {
  HistogramShown = false;
  // This raises ButHist; the flag is already clear, so nothing is hidden again.
  ButHistClick(Histogram);
  NotifyHidden(VM_WINDOW_HISTOGRAM);
}

void TMain::DeviceDialogHide() { NotifyHidden(VM_WINDOW_DEVICE_DIALOG); }
void TMain::StorageDialogHide() { NotifyHidden(VM_WINDOW_STORAGE_DIALOG); }
