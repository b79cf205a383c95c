// Start-up and shutdown of the main window: the settings files next to the library, the
// bitmaps, frame boxes, recording buffer and child windows, opening the stored device and
// placing the windows; at the end closing the device and writing the settings back.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QTabWidget>
#include <cstring>
#include <optional>

#include "about_form.h"
#include "call_scope.h"
#include "device_dialog_form.h"
#include "device_setup_form.h"
#include "frame_storage.h"
#include "histogram_form.h"
#include "image_box.h"
#include "main_form.h"
#include "no_video_picture.h"
#include "start_notice_form.h"
#include "storage_dialog_form.h"
#include "tv_standards_form.h"
#include "vm_bitmap.h"
#include "vm_cfg.h"
#include "vm_controls.h"
#include "vm_dynlib.h"
#include "vm_qt_texts.h"
#include "wizard_form.h"

namespace {
constexpr uint64_t kMiB = 1048576;
}

void TMain::FormCreate() {
  const std::string libraryPath = GetModulePath();
  IniFileName = plat::ChangeFileExt(libraryPath, ".ini");
  SetCfgFileName(plat::ChangeFileExt(libraryPath, ".sav"));
  LayoutState = 0;
  SetConfigDefaults(MainConfig);
  LoadCfgFile();
  ReadCfgBlock(kMainCfgBlockName, &MainConfig, kMainCfgBlockSize);
  ReadIniSettings(IniFileName, MainConfig, MainConfigTexts);
  MainConfig.StartFlag = 0;
  LastStatusCode = -1;
  CreateBitmaps();
  MmZoomClick();
  WinBox = std::make_unique<TWinBox>();
  Timer->SetInterval(1100);
  Timer->SetEnabled(true);
  PlayerTimer->SetInterval(40);
  PlayerTimer->SetEnabled(false);
  CreateFrameBoxes();
  InitLayoutConstants();
  StoredFrameBuffer.assign(kCopyBufferBytes, 0);
  CreateFrameStorage();
  plat::UseRussianQtTexts();  // Qt's own texts in the windows' controls (edit menus) too
  CreateChildWindows();
  RegisterWindows();
  InstallHideNotifications();
  DeviceProxy = nullptr;
  if (ShowWizard == 1 && MainConfigText(&TMainConfig::DeviceName).empty())
    StartForm->Execute([this](int32_t &Step, QString &Text, bool &Finish) { PrepareToWorq(Step, Text, Finish); });
  OpenDevice(MainConfigText(&TMainConfig::LibraryName), MainConfigText(&TMainConfig::DeviceName),
             MainConfigText(&TMainConfig::FirmwareName));
  EnableDeviceControl(DeviceProxy != nullptr);
  PlaceWindows();
  SelectState = 5;
  SelectItem = 1;
  CloseMode = 1;
  FrameStatuses.clear();
}

// NoVideoBitmap is the "NOVIDEOCPU" picture; DisplayBitmap starts as a copy of it.
void TMain::CreateBitmaps() {
  const QImage picture = NoVideoPicture();
  NoVideoBitmap = CreateGrayBitmap();
  NoVideoBitmap->SetSize(picture.width(), picture.height());
  for (int y = 0; y < picture.height(); ++y)
    std::memcpy(NoVideoBitmap->ScanLine(y), picture.constScanLine(y), static_cast<size_t>(picture.width()));
  VmPaletteEntry gray[256];
  MakeGrayPalette(gray);
  DisplayBitmap = CreatePaletteBitmap(gray);
  DisplayBitmap->Assign(*NoVideoBitmap);
  HostBitmap = CreateGrayBitmap();
}

void TMain::CreateFrameBoxes() {
  DmaBox = std::make_unique<TImageBox>();
  CopyBox = std::make_unique<TImageBox>();
  CopyBox->AllocBuffer(kCopyBufferBytes);
  FrameBox = CopyBox.get();
}

void TMain::InitLayoutConstants() {
  const int paintTop = ToolBar->y() + ToolBar->height() + 5;
  Paint->setGeometry(4, paintTop, DisplayBitmap->Width(), DisplayBitmap->Height());
  QFont font = Paint->font();
  font.setPointSize(10);
  Paint->setFont(font);
  TakeNonClientSizes();
  LayoutState = 1;
  SetHeight(DisplayBitmap->Height() - 64 + MinFormHeight);
  SelectState = 1;
}

// The window's frame is known only once a window manager has framed the shown window; until
// then it is none, and FormFrameChange takes the sizes again.
void TMain::TakeNonClientSizes() {
  NonClientWidth = Width() - ClientWidth();
  NonClientHeight = Height() - ClientHeight();
  MinFormWidth = NonClientWidth + 68;
  MinFormHeight = ToolBar->y() + ToolBar->height() + 64 + 15 + ScrollBarX->height() + NonClientHeight;
}

void TMain::CreateFrameStorage() {
  FrameStorage = std::make_unique<TFrameStorage>();
  FrameStorage->SetSystemFiles({IniFileName, CfgStore().FileName(), GetModulePath()});
  FrameStorage->SetTempDir(MainConfigText(&TMainConfig::TempDir));  // a path is its bytes
  FrameStorage->SetTempFile(MainConfigText(&TMainConfig::TempFileName));
  FrameStorage->F.MemoryReserve = MainConfig.MemorySpaceReserved * kMiB;
  FrameStorage->F.DiskReserve = MainConfig.DiskSpaceReserved * kMiB;
  if (MainConfig.Allocation != StorageFile && MainConfig.Allocation != StorageMemory)
    MainConfig.Allocation = StorageFile;
  // No device is open yet: the commit lets the events run, so that the program can end. In
  // memory mode it is the long step of the start, and no window of the program shows yet: the
  // notice shows meanwhile that the start is under way. Without a block to commit there is no
  // such step, and no word either: a host may run unattended, and the buffer's zero capacity
  // (and the file at the next start) is the whole answer.
  std::optional<TStartNotice> notice;
  if (MainConfig.Allocation == StorageMemory && FrameStorage->MemoryBlockBytes() > 0 &&
      qobject_cast<QApplication *>(QCoreApplication::instance()))
    notice.emplace();
  CommitStopped = SetStorageAllocation(*FrameStorage, static_cast<uint8_t>(MainConfig.Allocation), true) ==
                  AllocationOutcome::Stopped;
}

void TMain::CreateChildWindows() {
  AboutBox = plat::CreateForm<TAboutBox>(this);
  AboutBox->SetVersionFrom(GetModulePath());
  DeviceDialog = plat::CreateForm<TDeviceDialog>(this);
  Histogram = plat::CreateForm<THistogram>(this);
  StartForm = plat::CreateForm<TStartForm>(this);
  StorageDialog = plat::CreateForm<TStorageDialog>(this);
  DeviceSetup = plat::CreateForm<TDeviceSetup>(this);
  EditSignal = plat::CreateForm<TEditSignal>(DeviceSetup);
  DeviceSetup->OnNotify = &DspBankAction;
}

// Every library window but the about box copies itself to the clipboard on Ctrl+W.
void TMain::RegisterWindows() {
  FormRegistry.clear();
  CopyHotKey = 87;
  CopyHotShift = plat::ssCtrl;
  for (plat::Form *w : std::initializer_list<plat::Form *>{this, Histogram, DeviceSetup, EditSignal,
                                                            DeviceDialog, StartForm, StorageDialog})
    RegisterForm(w);
}

void TMain::InstallHideNotifications() {
  Histogram->OnHide = [this](plat::Form *) { HistogramHide(); };
  DeviceDialog->OnHide = [this](plat::Form *) { DeviceDialogHide(); };
  DeviceSetup->OnHide = [this](plat::Form *) { DeviceSetupHide(); };
  StorageDialog->OnHide = [this](plat::Form *) { StorageDialogHide(); };
}

namespace {
void PlaceAt(plat::Form *w, int32_t left, int32_t top) { w->PlaceOnScreen(left, top, w->Width(), w->Height()); }

// A window with a stored position goes there, limited to the screen; one never stored (-1)
// keeps its designed position, and the stored value stays as it was.
void PlaceStored(plat::Form *w, int32_t left, int32_t top) {
  if (ClampFormPosition(left, top)) PlaceAt(w, left, top);
}

// A window that was neither placed nor shown in this run has no position to store: the
// stored one is kept.
void TakePosition(const plat::Form *w, int32_t &left, int32_t &top) {
  if (w->Placed()) left = w->Left(), top = w->Top();
}

template <class F>
void FreeWindow(F *&window) {
  callscope::FreeForm(window);  // the host may have closed the library from this window's callback
  window = nullptr;
}
}  // namespace

void TMain::PlaceWindows() {
  TMainConfig &c = MainConfig;
  ClampMainWindowBounds(c.MainWindowLeft, c.MainWindowTop, c.MainWindowWidth, c.MainWindowHeight);
  PlaceOnScreen(c.MainWindowLeft, c.MainWindowTop, c.MainWindowWidth, c.MainWindowHeight);
  ClampFormPosition(c.DeviceSetupLeft, c.DeviceSetupTop);
  PlaceAt(DeviceSetup, c.DeviceSetupLeft, c.DeviceSetupTop);
  DeviceSetup->PageControlIn->setCurrentIndex(c.PageIndexIn);
  DeviceSetup->ChBoxAutoAlign->setChecked(c.AutoAlign != 0);
  PmShowStrobe->setChecked(c.ShowStrobe != 0);
  ClampFormPosition(c.HistogramLeft, c.HistogramTop);
  PlaceAt(Histogram, c.HistogramLeft, c.HistogramTop);
  PlaceStored(DeviceDialog, c.DeviceDialogLeft, c.DeviceDialogTop);
  PlaceStored(StorageDialog, c.StorageDialogLeft, c.StorageDialogTop);
}

void TMain::FormDestroy() {
  LayoutState = 3;
  PlayerTimer->SetEnabled(false);
  Timer->SetEnabled(false);
  if (DeviceProxy) CloseOpenDevice();
  plat::ProcessMessages();
  CollectWindowState();
  FreeChildWindows();
  // The stored items are taken back only once the first drawn frame has applied them.
  if (WinBox->Restored())
    for (int i = 0; i < 3; ++i) MainConfig.WindowItems[i] = WinBox->GetWindow(i + 1);
  WriteCfgBlock(kMainCfgBlockName, &MainConfig, kMainCfgBlockSize);
  SaveCfgFile();
  WriteIniSettings(IniFileName, MainConfig, MainConfigTexts, StorageSettings());
  FreeFrameObjects();
}

void TMain::CollectWindowState() {
  TMainConfig &c = MainConfig;
  c.PageIndexIn = DeviceSetup->PageControlIn->currentIndex();
  c.AutoAlign = DeviceSetup->ChBoxAutoAlign->isChecked() ? 1 : 0;
  TakePosition(DeviceSetup, c.DeviceSetupLeft, c.DeviceSetupTop);
  TakePosition(Histogram, c.HistogramLeft, c.HistogramTop);
  TakePosition(DeviceDialog, c.DeviceDialogLeft, c.DeviceDialogTop);
  TakePosition(StorageDialog, c.StorageDialogLeft, c.StorageDialogTop);
  c.StatArea = static_cast<uint8_t>(DeviceSetup->StatArea & 0xFF);
  c.MainWindowLeft = Left(), c.MainWindowTop = Top();
  c.MainWindowWidth = Width(), c.MainWindowHeight = Height();
}

void TMain::FreeChildWindows() {
  FormRegistry.clear();
  ActiveForm = nullptr;
  FreeWindow(AboutBox);
  FreeWindow(DeviceDialog);
  FreeWindow(Histogram);
  FreeWindow(StartForm);
  FreeWindow(StorageDialog);
  FreeWindow(EditSignal);
  FreeWindow(DeviceSetup);
}

TStorageSettings TMain::StorageSettings() const {
  const uint8_t allocation =
      CommitStopped && FrameStorage->F.Allocation == StorageNone ? uint8_t(StorageMemory) : FrameStorage->F.Allocation;
  return {allocation, FrameStorage->GetTempDir(), FrameStorage->GetTempFile(),
          static_cast<int64_t>(FrameStorage->F.MemoryReserve), static_cast<int64_t>(FrameStorage->F.DiskReserve)};
}

void TMain::FreeFrameObjects() {
  std::vector<uint8_t>().swap(StoredFrameBuffer);
  WinBox.reset();
  FrameBox = nullptr;
  CopyBox.reset();
  DmaBox.reset();
  HostBitmap.reset();
  NoVideoBitmap.reset();
  DisplayBitmap.reset();
  std::vector<uint8_t>().swap(FrameStatuses);
  FrameStorage.reset();  // closes and deletes a recording file, or frees its memory
}
