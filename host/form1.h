// TForm1, the sample host's one window: loads the capture library and binds it, shows live
// and recorded frames, drives recording and browses the recorded frames with a slider, and
// shows, hides and moves the library's five windows. The library's callbacks reach the one
// window through Form1.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "vidmora_api.h"

class NumberLabel;
class QCheckBox;
class QPushButton;
class QSlider;
namespace plat {
class PaintBox;
}

// The capture library, loaded by plain file name: the program's folder comes first.
extern const char *const kCaptureLibraryFile;

// The four bytes of a version, highest first, in decimal joined by "." (0x01000000: "1.0.0.0").
QString VersionToText(uint32_t version);

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Start-up runs inside: a refused library has shown its message when this returns.
  explicit TForm1(const std::string &libraryFile = kCaptureLibraryFile);
  ~TForm1() override;

  // False when the capture library was refused; such a window ends the program unshown.
  bool Connected() const { return LibHandle != nullptr; }

  void FormCreate(const std::string &libraryFile);
  void FormDestroy();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void Button11Click();
  void Button12Click();
  void BitBtnShowClick(QObject *Sender);
  void BitBtnHideClick(QObject *Sender);
  void TrBarChange();

  // Bodies of the callbacks that need the window.
  void DrawLiveFrame(const void *Data, int32_t Width, int32_t Height, int32_t Bits);
  void DrawStoredFrame(const void *Data, int32_t Width, int32_t Height, int32_t Bits);
  void ShowCounts(int32_t RecStatus, int32_t InputStatus);
  void WindowClosed(int32_t Index);

 protected:
  void closeEvent(QCloseEvent *e) override;

 private:
  void CreateControls();
  void CreateWindowButtons(QWidget *group);
  void MoveCurrentWindow(int32_t dx, int32_t dy);
  void SetShowButtonColor(int32_t index, Qt::GlobalColor color);

  void *LibHandle = nullptr;  // the capture library; null when refused
  int32_t CurrentWindow = 0;  // library window shown last; target of the move buttons
  std::vector<uint8_t> FrameBuffer;  // 8-bit copy of the live frame; only grows
  int32_t FrameBufferSize = 0;
  QImage FrameBitmap;   // picture of the library's bitmap handle, drawn into Paint
  QImage StoredBitmap;  // picture of the library's device context, drawn into Paint1

  plat::PaintBox *Paint = nullptr;
  plat::PaintBox *Paint1 = nullptr;
  QSlider *TrBar = nullptr;
  NumberLabel *StaticText1 = nullptr, *StaticText2 = nullptr, *StaticText3 = nullptr;
  NumberLabel *StaticText4 = nullptr, *StaticText5 = nullptr, *StaticText6 = nullptr;
  QPushButton *ShowButtons[VM_WINDOW_COUNT] = {};  // BitBtn1-BitBtn5
  QCheckBox *StayOnTop = nullptr;
};

// The one window, while it exists.
extern TForm1 *Form1;

// The callbacks given to the capture library.
void VM_CALL PreFrameCallback(void *Data, int32_t Width, int32_t Height, int32_t Bits, int32_t InputStatus,
                              int32_t RecStatus, int32_t *Keep);
void VM_CALL LiveFrameCallback(void *Data, int32_t Width, int32_t Height, int32_t Bits, int32_t InputStatus,
                               int32_t RecStatus, int32_t *Keep);
void VM_CALL StoredFrameCallback(void *Data, int32_t Width, int32_t Height, int32_t Bits, int32_t InputStatus,
                                 int32_t RecStatus, int32_t *Keep);
void VM_CALL WindowClosedCallback(int32_t Index, int32_t Reserved);
