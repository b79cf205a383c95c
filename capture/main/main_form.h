// TMain: the capture library's main window and control centre. It owns the open device,
// the frame boxes, the recording buffer and every other window of the library; its
// creation is the library's start-up and its destruction the shutdown.
//   main_form.cpp          controls, window registry, hide notifications, buttons
//   main_form_startup.cpp  start-up and shutdown with the settings files
//   main_form_capture.cpp  device opening and closing, view modes, the frame callback
//   main_form_choice.cpp   the device chooser loop and the first-start wizard's steps
//   main_form_draw.cpp     the frame message, status line, frame rate and DSP bank loading
//   main_form_view.cpp     layout, zoom, pan, coordinate conversions and mouse selection
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QString>

#include "main_config.h"
#include "main_view_canvas.h"
#include "vidmora_api.h"
#include "vm_form.h"

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QToolButton;
class TAboutBox;
class TDeviceDialog;
class TDeviceSetup;
class TEditSignal;
class TFrameStorage;
class THistogram;
class TImageBox;
class TStartForm;
class TStorageDialog;
class TWinBox;
namespace plat {
class Bitmap;
class PaintBox;
class StatusBar;
class Timer;
class ToolBar;
class ToolButton;
}  // namespace plat
namespace zyproxy {
class TZy5nnDevice;
}

// What the main window shows.
enum TViewMode : uint8_t { ViewPicture = 0, ViewIdle = 1, ViewLive = 2, ViewStill = 3 };

// Source of a drawn frame: the lParam of WM_DRAWFRAME and the high byte of a status code.
enum TFrameSource : int32_t {
  SourceLive = 0,
  SourceStill = 1,
  SourceOutput = 2,
  SourcePicture = 3,
  SourcePictureOutput = 4
};

// The frame message of the main window: wParam the TInputStatus, lParam the TFrameSource.
constexpr uint32_t WM_DRAWFRAME = plat::WM_USER + 1;

constexpr int32_t kCopyBufferBytes = 2097152;  // the copy box's own frame buffer
constexpr int32_t kMaxRegisteredForms = 32;

class TMain;
// The one main window of the process, from its construction to its destruction.
extern TMain *Main;
// The main window's settings; they outlive a main window within the process.
extern TMainConfig MainConfig;
// The bytes of MainConfig's texts, which are set and read through it or the two below.
extern TConfigTexts MainConfigTexts;
std::string MainConfigText(Text255 TMainConfig::*Field);
void SetMainConfigText(Text255 TMainConfig::*Field, std::string_view Text);

// Full path of the capture library's own file; the settings files lie next to it.
std::string GetModulePath();
// Makes GetModulePath report `path` (empty: the library's file again), for code that
// runs the library's core outside the library file.
void SetModulePath(const std::string &path);

// Limits a stored window position to the screen, which is the whole desktop (all screens
// together, plat::DesktopArea), so that a place on any screen is kept. False when either
// value is -1 (never stored), decided before the limits: values before the desktop's left
// or top edge (0 where it begins at the origin, as on one screen) become that edge, Left is
// at most the desktop's right edge - 20 and Top its bottom edge - 20.
bool ClampFormPosition(int32_t &Left, int32_t &Top);

// Puts a 32-bit picture of the whole window (of the whole screen when nil) on the
// clipboard; false when nothing could be grabbed.
bool CopyWindowToClipboard(plat::Form *Window);

// Requests of the device settings window about the DSP bank: 0 clear it, 1 load it from
// the picture, 4 clear the strobe's bank; other codes do nothing.
void DspBankAction(int32_t Code);

// The device's frame callback: hands each frame to the main window.
void VM_CALL FrameReady(int32_t InputStatus, int32_t Reserved, uint8_t *Continue);

class TMain : public plat::Form {
  Q_OBJECT

 public:
  explicit TMain(int32_t ShowWizard);
  ~TMain() override;

  // Start-up and shutdown (OnCreate, OnDestroy).
  void FormCreate();
  void FormDestroy();

  // Device and capture.
  bool OpenDevice(const std::string &LibraryName, const std::string &DeviceName,
                  const std::string &FirmwareName);
  void ButPlayClick();
  void ButPauseClick();
  void ButNextClick();
  bool PlayBitmap(plat::Bitmap &Bitmap);
  void FormShow();
  void FormHide();
  void EnableDeviceControl(bool Enable);
  // The device chooser loop: until a chosen device opens or the chooser is cancelled.
  void ButSelectDeviceClick();
  // The first-start wizard's step callback.
  void PrepareToWorq(int32_t &Step, QString &Text, bool &Finish);
  // The body of FrameReady, in the main window's thread.
  void TakeFrame(int32_t InputStatus, uint8_t *Continue);
  // False once the library has let go of this window: the host closed it from one of its
  // callbacks, and what still runs in the window returns at once.
  bool IsCurrent() const { return Main == this; }
  // Start-up is over (its last step sets CloseMode) and shutdown has not begun: every window
  // of the library exists. Start-up and shutdown let events run, in which a host may call in.
  bool Ready() const { return CloseMode != 0 && LayoutState != 3; }

  // The frame message, and the redraw timer of still frames and pictures.
  void DrawFrame(plat::Message &Msg);
  void PlayerTimerTimer();
  void TimerTimer();
  void VideoStatus(uint32_t Code);
  void DspOperandStep();

  // Hide notifications of windows 1 to 4.
  void DeviceSetupHide();
  void HistogramHide();
  void DeviceDialogHide();
  void StorageDialogHide();

  // Window handling used by start-up.
  void FormCanResize(int &NewWidth, int &NewHeight);
  void FormFrameChange(const QMargins &OldFrame);
  void FormClose(plat::CloseAction &Action);
  void ButHistClick(QObject *Sender);
  void ButSetupClick();
  // The recording buffer dialog for the current device frame, and the about box.
  void ButRecSetupClick();
  void ButAboutClick();
  void MmZoomClick();
  void SetZoom();

  // Layout, zoom, pan and the conversions between paint-box and frame coordinates.
  void FormResize();
  void ResizeForm(int32_t FrameWidth, int32_t FrameHeight);
  void ButDecZoomClick();
  void ButIncZoomClick();
  void ScrollBarXChange();
  void ScrollBarYChange();
  void ButCentreClick();
  int32_t OfsLeft(int32_t X) const;
  int32_t OfsTop(int32_t Y) const;
  QPoint FrameToPaint(QPoint P) const;
  QRect WindowItemToRect(const TWindowItem &Item) const;  // right and bottom exclusive
  void DrawRect(int32_t Index, bool Force);
  void PaintMouseMove(plat::ShiftState Shift, int X, int Y);
  void PaintMouseDown(Qt::MouseButton Button, plat::ShiftState Shift, int X, int Y);
  void MmShowWindowClick();
  void MmColorWindowClick();
  void RegisterForm(plat::Form *Window);
  void OnFormActivate(plat::Form *Sender);
  void OnFormKeyDown(plat::Form *Sender, int &Key, plat::ShiftState Shift);
  void MmCopyWindowClick() { CopyWindowToClipboard(ActiveForm); }

  // Controls, by their names.
  plat::ToolBar *ToolBar = nullptr;
  plat::ToolButton *ButPlay, *ButPause, *ButNext, *ButSetup, *ButHist, *ButDecZoom, *ButIncZoom,
      *ButSelectDevice, *ButRecSetup, *ButAbout, *ButClose;
  QLabel *StZoom;
  plat::PaintBox *Paint;
  QScrollBar *ScrollBarX, *ScrollBarY;
  QToolButton *ButCentre;
  plat::StatusBar *StatusBar1;
  QMenu *ViewMenu;
  QAction *PmShowStrobe, *PmSetColor;
  plat::Timer *Timer, *PlayerTimer;

  // The other windows of the library.
  TAboutBox *AboutBox = nullptr;
  TDeviceDialog *DeviceDialog = nullptr;
  THistogram *Histogram = nullptr;
  TStartForm *StartForm = nullptr;
  TStorageDialog *StorageDialog = nullptr;
  TDeviceSetup *DeviceSetup = nullptr;
  TEditSignal *EditSignal = nullptr;

  // Device, frames and recording.
  zyproxy::TZy5nnDevice *DeviceProxy = nullptr;  // non-nil exactly while a device is open
  std::unique_ptr<TImageBox> DmaBox, CopyBox;
  TImageBox *FrameBox = nullptr;  // DmaBox or CopyBox: the current frame
  std::unique_ptr<TFrameStorage> FrameStorage;
  std::unique_ptr<TWinBox> WinBox;
  std::unique_ptr<plat::Bitmap> NoVideoBitmap, DisplayBitmap, HostBitmap;
  std::vector<uint8_t> FrameStatuses;  // TInputStatus of each recorded frame
  std::vector<uint8_t> StoredFrameBuffer;
  TViewMode ViewMode = ViewPicture;
  uint8_t ContinueFlag = 0;  // 1 continuous capture, 0 a single frame
  uint8_t RecStatus = VM_REC_STOPPED;
  TFrameCallback FrameCallback = nullptr, DrawCallback = nullptr;
  std::array<TWindowCallback, VM_WINDOW_COUNT> WindowCallbacks{};
  bool MainShown = false, HistogramShown = false, SetupShown = false;
  uint32_t FramesDrawn = 0;
  int32_t LastStatusCode = -1;
  int32_t DeviceBufferSize = 0;
  int32_t WantedCaptureMode = 0;
  int32_t DspStep = 0;
  uint8_t SavedDspOperation = 0;
  bool StrobeStatistics = false;
  uint8_t CloseMode = 0;  // 1: closing only hides the window; 2: it closes
  // A memory commit was stopped by a request to quit (start-up's) or by a signal (the
  // recording buffer dialog's): the program ends before it records anything, and memory mode
  // stays the stored choice.
  bool CommitStopped = false;
  int32_t ShowWizard;

  // Zoom, layout and selection.
  uint8_t ZoomLevel = 3, ZoomIndexX = 3, ZoomIndexY = 3;
  double ZoomX = 1, ZoomY = 1;
  bool ZoomChanged = false;
  int32_t NonClientWidth = 0, NonClientHeight = 0, MinFormWidth = 0, MinFormHeight = 0;
  uint8_t LayoutState = 0;  // 0 creating, 1 ready, 2 laying out, 3 destroying
  bool LayoutAgain = false;  // a layout was asked for while one ran
  uint8_t SelectState = 0;  // 1 not ready, 5 idle, 6 first corner set, 7 both set
  uint8_t SelectItem = 0;
  QPoint SelectCorner1, SelectCorner2;
  int32_t FrameOffsetX = 0, FrameOffsetY = 0, PaintOffsetX = 0, PaintOffsetY = 0;
  int32_t MouseFrameX = 0, MouseFrameY = 0;
  int32_t LastFrameWidth = 0, LastFrameHeight = 0, LastPaintWidth = 0, LastPaintHeight = 0;
  // Puts the display bitmap, the texts and the rectangles on the paint box.
  mainview::TViewCanvas ViewCanvas;
  uint32_t ShownAmplitude = UINT32_MAX;  // the value status panel 2 shows; none yet
  int64_t ShownFrameCount = -1;          // the count status panel 3 was made from; none yet

  // Window registry: each window with the handlers it had before.
  struct TRegisteredForm {
    plat::Form *Window;
    plat::Form::NotifyEvent OldActivate;
    plat::Form::KeyEvent OldKeyDown;
  };
  std::vector<TRegisteredForm> FormRegistry;
  plat::Form *ActiveForm = nullptr;
  int CopyHotKey = 87;  // W
  plat::ShiftState CopyHotShift = plat::ssCtrl;

  std::string IniFileName;

 protected:
  void resizeEvent(QResizeEvent *e) override;

 private:
  void CreateControls();
  void CreateToolBar();
  void CreateBitmaps();
  void CreateFrameBoxes();
  void InitLayoutConstants();
  void TakeNonClientSizes();
  void CreateFrameStorage();
  void ExecuteStorageDialog(double FrameTime);
  void CreateChildWindows();
  void RegisterWindows();
  void InstallHideNotifications();
  void PlaceWindows();
  // A stored main window geometry brought onto the screen: the position as ClampFormPosition
  // limits it, the size at least the window's minimum and at most the available area of the
  // screen that holds the window there (plat::AvailableAreaFor).
  void ClampMainWindowBounds(int32_t &Left, int32_t &Top, int32_t &Width, int32_t &Height) const;
  void CollectWindowState();
  void FreeChildWindows();
  void FreeFrameObjects();
  TStorageSettings StorageSettings() const;
  void StepZoom(int Steps);
  void CloseOpenDevice();
  bool FailOpen(int stringId);
  void ApplyDeviceInfo();
  void ApplyStoredSettings();
  bool TakeDeviceFrame();
  void RecordFrame(int32_t InputStatus);
  void PaintFrame(int32_t status, int32_t source);
  void SyncStrobe();
  void NotifyHidden(int index);
};
