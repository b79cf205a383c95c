// TDeviceSetup: the modeless settings window of the open device. Every control writes its
// value to the device at once and shows what the device kept. The window as a whole, its
// pages and groups, InitPanel, Execute and the ADC range display live in
// device_setup_form.cpp; the main page in device_setup_main.cpp; processing,
// synchronisation, the divider and the output bits in device_setup_processing.cpp; the
// frame-format box with the standards and the capture, strobe and output window controls in
// the files that build them (see the section near the end of the class).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "vm_form.h"
#include "tv_standards.h"
#include "zy_device_types.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QToolButton;
class TUpDown;
namespace setupctl {
class TNumEdit;
class TTrackBar;
}  // namespace setupctl
namespace zyproxy {
class TZy5nnDevice;
}

class TDeviceSetup : public plat::Form {
  Q_OBJECT

 public:
  // Notifications to the main window: 0 clear the DSP bank, 1 write the next frame to it,
  // 4 clear the strobe DSP bank; 5 (strobe "Записать"), 6 (strobe "Из файла") and 8 (the
  // converter bits changed) are sent too.
  using TNotifyProc = void (*)(int32_t code);
  // The window message of the automatic brightness and contrast.
  static constexpr uint32_t WM_BRIGHTCONTRAST = plat::WM_USER + 10;
  // Pages of PageControlIn.
  enum : int { kPageADC = 0, kPageFrame = 1, kPageWorqing = 2, kPageStrob = 3 };

  explicit TDeviceSetup(QWidget *owner);
  ~TDeviceSetup() override;

  // Takes the proxy the variable holds now (a later change of the variable is not seen),
  // with the device's MaxLevel, and refreshes the statistics-area radios. Given none, the
  // window first hides, while it still holds the old proxy. Without a device, Execute, the
  // refills, SetMinMax and the handlers of the controls do nothing.
  void SetDevice(zyproxy::TZy5nnDevice *const &device);
  // Refills every control and shows the window in front; a device with its own panel
  // shows that instead (StatArea then becomes -1). Nothing without a device.
  void Execute();
  // Refills every control of every page and group from the device.
  void InitPanel();
  // Shows the frame's minimum and maximum on the ADC range bar.
  void SetMinMax(int32_t Min, int32_t Max);
  // Handler of WM_BRIGHTCONTRAST: the two bars move to the device's values.
  void BrightContrastChange(plat::Message &Msg);

  // Refills of the main page.
  void ReInitAccumBox();
  void ReInitStatBox();
  void ReInitFormatBox();

  // Statistics area from outside: the strobe when `strobe` is non-zero and the device
  // offers it, else the whole frame.
  void SetStatArea(int32_t strobe);
  // Handler of both statistics-area radios; another sender changes nothing.
  void ChangeStatArea(QObject *Sender);
  // Output bits: with a radio, applies its value; then (and with nullptr) shows the
  // device's output bits.
  void RbxxbitOutClick(QObject *Sender);
  // Frame rate divider: the combo's text applied and the device's divider shown.
  void BoxDividerSelect();
  void SetDivider(int32_t N);
  int32_t GetDivider();

  TNotifyProc OnNotify = nullptr;
  bool WinChanged = false;     // capture window, statistics area or line order changed
  int32_t StatArea = 0;        // 0 whole frame, 1 strobe, -1 the device's own panel
  int32_t MaxLevel = 0;        // TDeviceInfo.MaxLevel of the device
  bool AccumUpdating = false;  // ReInitAccumBox is refilling the accumulation controls

  // The window's own controls.
  QGroupBox *VideoIn;
  QRadioButton *RbVideoIn[4];
  QTabWidget *PageControlIn;

  // Main page "Главная".
  setupctl::TTrackBar *TrBarBright, *TrBarContrast, *TrBarMinMax;
  setupctl::TNumEdit *EditBright, *EditContrast;
  QLabel *StADCmin, *StADCmax;
  QRadioButton *RbStatInFrame, *RbStatInStrobe;
  QPushButton *ButAutoBrgContr;
  QRadioButton *Rb8bit, *Rb10bit, *Rb12bit, *Rb14bit;
  QPushButton *ButAdd;
  QCheckBox *ChBoxVertReflection;
  QComboBox *BoxFormatFrame;

  // Accumulation: the main channel on "Главная", the strobe channel on "Строб".
  struct TAccumControls {
    QGroupBox *Box;
    QRadioButton *RbAverage, *RbRecurse;
    QLabel *MethodName;
    QComboBox *Value;
  };
  TAccumControls Accum, AccumStb;

  // DSP processing and contrast: the main channel on "Обрабтка", the strobe twins on
  // "Строб". Rb[code] is the radio of DSP operation code 0..7.
  struct TDspControls {
    QGroupBox *Box;
    QRadioButton *Rb[8];
    setupctl::TTrackBar *TrBarLevel;
    setupctl::TNumEdit *EditLevel;
    QPushButton *ButOpen, *ButWrite, *ButClear;
    setupctl::TTrackBar *TrBarContrMul, *TrBarContrOfs;
    QLineEdit *EditContrMul;
    setupctl::TNumEdit *EditContrOfs;
  };
  TDspControls Dsp, DspStb;

  // Synchronisation and divider, in BoxFrameIn below the signal rows.
  QGroupBox *BoxSync;
  QCheckBox *ChBoxExternalSyncMode, *ChBoxCaptureRange1, *ChBoxCaptureRange2;
  QLineEdit *EditFreqFrame;  // read-only: the frame rate, written by ReInitBoxFrameIn
  QComboBox *BoxDivider;

  // Output bits (hidden group BoxBitsOut) and the output signal's "Восстановить".
  QRadioButton *Rb8bitOut, *Rb10bitOut, *Rb12bitOut, *Rb14bitOut;
  QPushButton *ButRestoreOut;

  // Group boxes whose contents the signal and window files build. On page "Сигнал":
  //   BoxFrameIn " Формат кадра " at (4, 4, 239, 300): the signal and line length rows
  //     take y 14..205; BoxSync (y 206..271) and the divider row (y 274) follow;
  //   BoxWinIn " Окно ввода основного канала   " at (4, 306, 239, 190);
  //   BoxWinStb " Окно ввода строба " at the same place, hidden.
  // On the window itself, right of the client area and hidden:
  //   BoxFrameOut " Параметры сигнала  " at (268, 0, 239, 260): rows y 14..225, then
  //     ButRestoreOut at y 228;
  //   BoxWinOut " Окно вывода " at (268, 264, 239, 170);
  //   BoxBitsOut " Глубина оцифровки, бит/пиксел  " at (268, 438, 239, 64): the bit
  //     radios on y 16, room for "Гашение экрана" on y 38;
  //   BoxImagePos " Положение изображения " at (512, 0, 239, 140).
  QGroupBox *BoxFrameIn, *BoxWinIn, *BoxWinStb;
  QGroupBox *BoxFrameOut, *BoxWinOut, *BoxBitsOut, *BoxImagePos;

  // ---- Signal standards and window geometry ----------------------------------------
  // Built into the groups above by their own files. The constructor calls the two
  // builders after all groups exist; InitPanel and the input selector call the refills.
  void CreateFrameFormatControls();  // signal half of BoxFrameIn and BoxFrameOut
  void CreateWindowControls();       // BoxWinIn, BoxWinStb, BoxWinOut, BoxImagePos, line lengths
  void ReInitBoxFrameIn();           // the input signal, its standard and frame rate
  void ReInitBoxFrameOut();          // the same for the output signal
  void ReInitWidth();                // capture window: Left, LenLine, Width, pixel clock
  void ReInitHeight();               // capture window: Top, Height
  void ReInitWidthStb();
  void ReInitHeightStb();
  void ReInitWidthOut();
  void ReInitHeightOut();
  // InitPanel: "Показать границы строба" and the strobe window's enabled state and values.
  void InitStrobeWindowControls(const TDeviceInfo &info);
  // InitPanel: "Режим замещения  полей", "Гашение экрана" and the output window's values.
  void InitOutputWindowControls();
  QCheckBox *ChBoxAutoAlign = nullptr;  // "Центрировать окно" of BoxImagePos
  // ---- end of signal standards and window geometry ---------------------------------

  // ---- Signal standards and window geometry: controls, state and handlers -----------
 public:
  // The signal rows of BoxFrameIn (input) and BoxFrameOut (output).
  struct TSignalControls {
    QComboBox *BoxStandarts;
    QToolButton *ButStandart;
    QLabel *StSignalType, *StTotalLineNs, *StTotalLinesCount, *StFreqFrame;
  };
  TSignalControls SignalIn{}, SignalOut{};
  QPushButton *Button1 = nullptr;  // "Восстановить" of the input signal
  // Copies of the standards table behind the two combos, with one more entry
  // "Неизвестный стандарт" when no standard names the device's signal.
  TTvStandardList InStandards{}, OutStandards{};

  // Checks the signal against the device's limits and applies it, or tells the user that
  // it is not supported; true when it was applied.
  bool SetInSignal(const TTvSignal &Signal);
  bool SetOutSignal(const TTvSignal &Signal);
  // The standards editor's apply callbacks.
  void ApplyInSignal(TTvSignal Signal) { SetInSignal(Signal); }
  void ApplyOutSignal(TTvSignal Signal) { SetOutSignal(Signal); }
  void BoxStandartsChange();
  void BoxStandartsOutChange();
  void ButStandartInClick();
  void ButStandartOutClick();
  void Button1Click();

  // The three windows of the device, in the order of TWin.
  enum TWin : int { WinCapture = 0, WinStrobe = 1, WinOutput = 2 };
  struct TWinControls {
    setupctl::TTrackBar *TrBarLeft, *TrBarTop, *TrBarLenLine;  // no LenLine for the strobe
    setupctl::TNumEdit *EditLeft, *EditTop, *EditWidth, *EditHeight, *EditLenLine;
    TUpDown *UpDownWidth, *UpDownHeight;
    QLabel *StFreq;  // pixel clock; none for the strobe
    QPushButton *ButDefault, *ButToCentre;
    // False while the refresh of the group runs; the Width flag also guards LenLine.
    bool WidthControlsReady, HeightControlsReady;
  };
  TWinControls Win[3]{};
  QCheckBox *ChBoxStrobeRect = nullptr, *CbOneFieldMode = nullptr, *CbScreenOff = nullptr;
  setupctl::TTrackBar *TrBarOfsLeft = nullptr, *TrBarOfsTop = nullptr;
  QLabel *StLeft = nullptr, *StTop = nullptr;
  QPushButton *ButAutoCentre = nullptr;
  QCheckBox *ChBoxShowWinRect = nullptr;
  int32_t OfsRangeX = 0, OfsRangeY = 0;  // free space last seen by GetLeftTop
  // Called by "Показывать границы окна" and "Центрировать окно"; empty = none.
  std::function<void()> OnImagePosChange;

  // Places a Width1 x Height1 rectangle inside a Width2 x Height2 one with the offsets of
  // the image position group.
  void GetLeftTop(int32_t &Left, int32_t &Top, int32_t Width1, int32_t Height1, int32_t Width2, int32_t Height2);

  void TrBarLeftChange(TWin w);
  void TrBarTopChange(TWin w);
  void TrBarLenLineChange(TWin w);
  void EditLeftExit(TWin w);
  void EditTopExit(TWin w);
  void EditWidthExit(TWin w);
  void EditHeightExit(TWin w);
  void EditLenLineExit(TWin w);
  bool UpDownWidthChangingEx(TWin w, int16_t NewValue);
  bool UpDownHeightChangingEx(TWin w, int16_t NewValue);
  void ButWinToCentreClick(TWin w);
  void ButWinDefaultClick();
  void ButWinStbDefaultClick();
  void ButWinOutDefaultClick();
  void ButAutoCentreClick();
  void ChBoxStrobeRectClick();
  void CbOneFieldModeClick();
  void CbScreenOffClick();
  void ChBoxShowWinRectClick();
  void ChBoxAutoAlignClick();
  void TrBarOfsLeftChange();
  void TrBarOfsTopChange();

 private:
  void CreateSignalRows(QGroupBox *box, TSignalControls &c, const char *suffix);
  void CreateWindowGroup(QGroupBox *box, TWin w, const char *suffix);
  void CreateLineLength(QGroupBox *box, TWin w, const char *suffix, int y);
  void CreateImagePosGroup();
  void ReInitSignalBox(bool output);
  void ApplyStandard(bool output);
  void RunStandardsEditor(bool output);
  void ReInitWidthOf(TWin w);
  void ReInitHeightOf(TWin w);
  void ShowLeft(TWin w);
  void ShowTop(TWin w);
  void EditPositionExit(TWin w, bool top);
  void FillActiveArea(TWin w);
  // ---- end of signal standards and window geometry: controls, state and handlers ----


 private:
  // Builders of the pages and groups.
  void CreateGroups();
  void CreateInputSelector();
  void CreateMainPage(QWidget *page);
  void CreateAccumBox(QWidget *page, const QRect &place, const char *suffix, TAccumControls &c);
  void CreateDspPage(QWidget *page, const char *suffix, TDspControls &c);
  void CreateSyncControls();
  void CreateOutputBits();

  // Input selector and main page.
  void VideoInClick();
  void SetVideoInIndex(int index);
  void TrBarBrightChange();
  void TrBarContrastChange();
  void EditBrightKeyPress(int &key);
  void EditBrightExit();
  void EditContrastKeyPress(int &key);
  void EditContrastExit();
  void ButAutoBrgContrClick();
  void RbBitsClick(int bits);
  void Rb8bitClick() { RbBitsClick(8); }
  void Rb10bitClick() { RbBitsClick(10); }
  void Rb12bitClick() { RbBitsClick(12); }
  void Rb14bitClick() { RbBitsClick(14); }
  void ReadBrightContrast();
  void ReInitAccumChannel(const TDeviceInfo &info, bool strobe);
  void AccumMethodChange(QObject *Sender);
  void AccumMethodStbChange(QObject *Sender);
  void AccumMethodChanged(bool strobe, QObject *Sender);
  void AccumValueChange();
  void AccumValueStbChange();
  void AccumValueChanged(bool strobe);

  // Processing, synchronisation, divider, output.
  void InitDspChannel(const TDeviceInfo &info, bool strobe);
  void InitContrastChannel(const TDeviceInfo &info, bool strobe);
  void RbDspClick(int code);
  void RbDspStbClick(int code);
  void ShowDspOperation(TDspControls &c, int32_t op);
  void TrBarDSPLevelChange();
  void EditDSPLevelKeyPress(int &key);
  void EditDSPLevelExit();
  void ButWriteDSPClick() { Notify(1); }
  void ButClearDSPClick() { Notify(0); }
  void ButOpenDspClick() {}  // no file format for a DSP bank exists
  void ButWriteDSPStbClick() { Notify(5); }
  void ButClearDSPStbClick() { Notify(4); }
  void ButOpenDspStbClick() { Notify(6); }
  void TrBarContrMulChange(bool strobe);
  void EditContrMulChange(bool strobe);
  void TrBarContrOfsChange(bool strobe);
  void EditContrOfsKeyPress(bool strobe, int &key);
  void EditContrOfsExit(bool strobe);
  void ButAddClick();
  void ButRestoreOutClick();
  void ChBoxCaptureRange1Click();
  void ChBoxCaptureRange2Click();
  void ApplyCaptureRangeBit(QCheckBox &box, int32_t bit);
  void ChBoxExternalSyncModeClick();
  void ReadSyncBoxes();
  void ChBoxVertReflectionClick();
  void BoxFormatFrameSelect();
  void BoxDividerKeyPress(int &key);
  void BoxDividerExit() { BoxDividerSelect(); }

  void Notify(int32_t code);
  TDeviceInfo Info() const;

 public:
  // The window's device proxy; every device call of the window goes through it.
  zyproxy::TZy5nnDevice &Dev() const { return *device_; }
  bool HasDevice() const { return device_ != nullptr; }

 private:
  zyproxy::TZy5nnDevice *device_ = nullptr;
};

// The device's callback of the automatic brightness and contrast: sends WM_BRIGHTCONTRAST
// (wParam the input status) to the settings window and waits until it is handled. The
// Continue byte is left alone.
void VM_CALL AutoBrightContrastCallback(int32_t InputStatus, int32_t Reserved, uint8_t *Continue);
