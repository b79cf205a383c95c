// TForm1: start-up and shutdown, the handlers of its controls and the four callbacks.
// The controls themselves are laid out in form1_controls.cpp.
#include "form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cstring>

#include "bitmap_image.h"
#include "number_label.h"
#include "vidmo_def.h"
#include "vm_controls.h"
#include "vm_dialogs.h"
#include "vm_dynlib.h"

const char *const kCaptureLibraryFile = "Vidmora.so";
TForm1 *Form1 = nullptr;

namespace {
const char *const kRefusalText = "Ошибка подключения библиотеки !";
const char *const kRefusalCaption = "Ошибка";
constexpr int32_t kBlankLines = 16;  // lines of Width bytes that PreFrameCallback clears
constexpr int32_t kMoveStep = 4;     // pixels per press of a move button

// Bytes of a frame of Width x Height samples of Bits bits; 0 for a frame without samples.
int64_t FrameBytes(int32_t Width, int32_t Height, int32_t Bits) {
  if (Width <= 0 || Height <= 0 || Bits <= 0) return 0;
  return int64_t{Width} * Height * ((int64_t{Bits} + 7) / 8);
}

// Puts the top-left width x height pixels of `picture` at (0, 0) of `box`, clipped to it.
// Copied pixel by pixel: a painter would convert the 8-bit picture anew for every frame.
void DrawPicture(plat::PaintBox *box, const QImage &picture, int width, int height) {
  QImage &canvas = box->Canvas();
  const int w = std::min({width, picture.width(), canvas.width()});
  const int h = std::min({height, picture.height(), canvas.height()});
  if (canvas.format() != QImage::Format_RGB32 || w <= 0 || h <= 0) return;
  const bool indexed = picture.format() == QImage::Format_Indexed8;
  QRgb colors[256] = {};
  for (int i = 0; indexed && i < std::min(picture.colorCount(), 256); ++i) colors[i] = picture.color(i);
  for (int y = 0; y < h; ++y) {
    auto *dst = reinterpret_cast<QRgb *>(canvas.scanLine(y));
    const uchar *src = picture.constScanLine(y);
    for (int x = 0; x < w; ++x) dst[x] = 0xFF000000u | (indexed ? colors[src[x]] : picture.pixel(x, y));
  }
  box->Invalidate();
}
}  // namespace

QString VersionToText(uint32_t version) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(version >> 24)
      .arg((version >> 16) & 0xFF)
      .arg((version >> 8) & 0xFF)
      .arg(version & 0xFF);
}

TForm1::TForm1(const std::string &libraryFile) {
  Form1 = this;
  CreateControls();
  FormCreate(libraryFile);
}

TForm1::~TForm1() {
  FormDestroy();
  Form1 = nullptr;
}

void TForm1::FormCreate(const std::string &libraryFile) {
  LibHandle = plat::LoadLibrary(libraryFile);
  if (!BindCaptureLibrary(LibHandle)) {
    plat::FreeLibrary(LibHandle);  // nothing of it stays bound
    LibHandle = nullptr;
    plat::MessageBox(this, QString::fromUtf8(kRefusalText), QString::fromUtf8(kRefusalCaption));
    return;
  }
  Vidmora_OpenDevice(1);
  FrameBufferSize = 0;
  setWindowTitle(windowTitle() + " - " + VersionToText(Vidmora_LibraryVersion()));
}

void TForm1::FormDestroy() {
  FrameBuffer = {};
  FrameBufferSize = 0;
  if (!LibHandle) return;
  Vidmora_CloseDevice();
  ClearCaptureLibrary();
  plat::FreeLibrary(LibHandle);
  LibHandle = nullptr;
}

// Closing the window ends the program, even while windows of the library are shown. The
// loop is left with exit(): quit() first asks every window to close and gives up when one
// refuses, as the library's windows do (they only hide).
void TForm1::closeEvent(QCloseEvent *e) {
  e->accept();
  QCoreApplication::exit(0);
}

void TForm1::Button1Click() { Vidmora_StartCapture(PreFrameCallback, LiveFrameCallback); }

void TForm1::Button2Click() {
  Vidmora_StopCapture();
  Button6Click();
}

void TForm1::Button3Click() {
  Vidmora_StartRec();
  StaticText1->SetNumber(Vidmora_GetCapacity());
  StaticText2->SetNumber(Vidmora_GetCountFrames());
  StaticText3->SetNumber(Vidmora_GetRecStatus());
  TrBar->setEnabled(false);
  TrBar->setRange(0, 0);
  TrBar->setValue(0);
  StaticText4->SetNumber(0);
}

void TForm1::Button4Click() { Vidmora_PauseRec(); }
void TForm1::Button5Click() { Vidmora_ContinueRec(); }

// Stops recording and shows recorded frame 1, once, with the slider on it.
void TForm1::Button6Click() {
  Vidmora_StopRec();
  QCoreApplication::processEvents();
  const int32_t n = Vidmora_GetCountFrames();
  if (n <= 0) return;
  {
    const QSignalBlocker quiet(TrBar);
    TrBar->setRange(1, n);
    TrBar->setValue(1);
  }
  TrBarChange();
  TrBar->setEnabled(true);
}

void TForm1::TrBarChange() {
  const int32_t position = TrBar->value();
  StaticText4->SetNumber(position);
  if (position != 0) Vidmora_GetFrame(position, StoredFrameCallback);
}

void TForm1::BitBtnShowClick(QObject *Sender) {
  const int32_t n = Sender->property("Tag").toInt();
  SetShowButtonColor(n, Qt::red);
  Vidmora_ShowWindow(n, StayOnTop->isChecked() ? VM_SHOW_STAY_ON_TOP : 0, WindowClosedCallback);
  CurrentWindow = n;
  StaticText5->SetNumber(n);
}

void TForm1::BitBtnHideClick(QObject *Sender) { Vidmora_HideWindow(Sender->property("Tag").toInt()); }

void TForm1::Button8Click() { MoveCurrentWindow(-kMoveStep, 0); }
void TForm1::Button7Click() { MoveCurrentWindow(kMoveStep, 0); }
void TForm1::Button11Click() { MoveCurrentWindow(0, -kMoveStep); }
void TForm1::Button12Click() { MoveCurrentWindow(0, kMoveStep); }

void TForm1::MoveCurrentWindow(int32_t dx, int32_t dy) {
  int32_t left = 0, top = 0;
  Vidmora_GetWindowPos(CurrentWindow, &left, &top);
  Vidmora_SetWindowPos(CurrentWindow, left + dx, top + dy);
}

void TForm1::SetShowButtonColor(int32_t index, Qt::GlobalColor color) {
  QPushButton *button = ShowButtons[index];
  QPalette p = button->palette();
  p.setColor(QPalette::ButtonText, color);
  button->setPalette(p);
}

void TForm1::WindowClosed(int32_t Index) {
  if (static_cast<uint32_t>(Index) < VM_WINDOW_COUNT) SetShowButtonColor(Index, Qt::black);
}

void TForm1::DrawLiveFrame(const void *Data, int32_t Width, int32_t Height, int32_t Bits) {
  const int64_t n = FrameBytes(Width, Height, Bits);
  if (!Data || n == 0 || n > INT32_MAX) return;
  if (n > FrameBufferSize) {
    FrameBuffer.resize(static_cast<size_t>(n));
    FrameBufferSize = static_cast<int32_t>(n);
  }
  Vidmora_CopyFrame(Data, FrameBuffer.data(), Width, Height, Bits, 1, 1);
  if (BitmapToImage(Vidmora_FrameToHBITMAP(FrameBuffer.data(), Width, Height, 8, 0), FrameBitmap))
    DrawPicture(Paint, FrameBitmap, FrameBitmap.width(), FrameBitmap.height());
}

void TForm1::DrawStoredFrame(const void *Data, int32_t Width, int32_t Height, int32_t Bits) {
  if (!Data || FrameBytes(Width, Height, Bits) == 0) return;
  const VmHDC dc = Vidmora_FrameToHDC(Data, Width, Height, Bits, 1);
  if (dc && BitmapToImage(dc->Bitmap, StoredBitmap)) DrawPicture(Paint1, StoredBitmap, Width, Height);
}

void TForm1::ShowCounts(int32_t RecStatus, int32_t InputStatus) {
  StaticText1->SetNumber(Vidmora_GetCapacity());
  StaticText2->SetNumber(Vidmora_GetCountFrames());
  StaticText3->SetNumber(RecStatus);
  StaticText6->SetNumber(InputStatus);
}

// Runs where the device reports frames; touches only the frame, never the window.
void VM_CALL PreFrameCallback(void *Data, int32_t Width, int32_t Height, int32_t Bits, int32_t, int32_t,
                              int32_t *) {
  const int64_t frame = FrameBytes(Width, Height, Bits);
  if (!Data || frame == 0) return;
  const int64_t blank = int64_t{kBlankLines} * Width;
  std::memset(Data, 0, static_cast<size_t>(blank < frame ? blank : frame));
}

void VM_CALL LiveFrameCallback(void *Data, int32_t Width, int32_t Height, int32_t Bits, int32_t InputStatus,
                               int32_t RecStatus, int32_t *) {
  if (!Form1) return;
  Form1->DrawLiveFrame(Data, Width, Height, Bits);
  Form1->ShowCounts(RecStatus, InputStatus);
}

void VM_CALL StoredFrameCallback(void *Data, int32_t Width, int32_t Height, int32_t Bits, int32_t InputStatus,
                                 int32_t RecStatus, int32_t *) {
  if (!Form1) return;
  Form1->DrawStoredFrame(Data, Width, Height, Bits);
  Form1->ShowCounts(RecStatus, InputStatus);
}

void VM_CALL WindowClosedCallback(int32_t Index, int32_t) {
  if (Form1) Form1->WindowClosed(Index);
}
