// The main page "Главная" of the device settings window: brightness and contrast with the
// automatic setting, the ADC range, the converter bits, accumulation for both channels,
// the statistics-area radios and the image format box; and the input selector.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "device_setup_form.h"
#include "device_setup_values.h"
#include "vm_strings.h"

namespace {

// Each setting pairs the device's setter with its getter; ApplyBar and ApplyEdit receive the pair
// to write a value to the device. Brightness and contrast each have their own pair.
constexpr setupval::Setting kBrightness{&zyproxy::TZy5nnDevice::SetBrightness, &zyproxy::TZy5nnDevice::Brightness};
constexpr setupval::Setting kContrast{&zyproxy::TZy5nnDevice::SetContrast, &zyproxy::TZy5nnDevice::Contrast};

// Capture modes in which the output runs, so the output bits follow the converter bits.
bool OutputActive(int32_t mode) { return (mode >= 17 && mode <= 20) || (mode >= 25 && mode <= 28); }

// A track bar with its numeric edit to its right.
void NewBarAndEdit(QWidget *box, int y, const char *bar, const char *edit, setupctl::TTrackBar *&b,
                   setupctl::TNumEdit *&e) {
  // The page step of 16 is the jump a page click or Page Up/Down makes on the bar. The edit sits 4
  // pixels right of the 176-pixel bar and 2 pixels lower, so the two line up on the same row.
  b = new setupctl::TTrackBar(bar, box);
  b->setGeometry(4, y, 176, 26);
  b->setPageStep(16);
  e = new setupctl::TNumEdit(edit, box);
  e->setGeometry(184, y + 2, 47, 21);
}

}  // namespace

// Only builds and connects the controls. Ranges and values come later from InitPanel, because at
// construction there may be no device yet.
void TDeviceSetup::CreateMainPage(QWidget *page) {
  QGroupBox *adc = setupctl::NewGroup("BoxADC", " Настройка   АЦП ", page, {4, 4, 239, 258});
  setupctl::NewLabel("", "Яркость", adc, {8, 16, 100, 14});
  NewBarAndEdit(adc, 30, "TrBarBright", "EditBright", TrBarBright, EditBright);
  setupctl::NewLabel("", "Контраст", adc, {8, 58, 100, 14});
  NewBarAndEdit(adc, 72, "TrBarContrast", "EditContrast", TrBarContrast, EditContrast);
  // valueChanged also fires when code calls setValue. So refills such as ReadBrightContrast and
  // BrightContrastChange run TrBarBrightChange too, which passes the new value to ApplyBar.
  connect(TrBarBright, &QSlider::valueChanged, this, [this] { TrBarBrightChange(); });
  connect(TrBarContrast, &QSlider::valueChanged, this, [this] { TrBarContrastChange(); });
  EditBright->OnKeyPress = [this](int &key) { EditBrightKeyPress(key); };
  EditBright->OnExit = [this] { EditBrightExit(); };
  EditContrast->OnKeyPress = [this](int &key) { EditContrastKeyPress(key); };
  EditContrast->OnExit = [this] { EditContrastExit(); };

  // The range bar is a display only. With its thumb hidden, mouse events passed through and no
  // focus, the user cannot move it. SetMinMax draws the frame's range as its selection.
  QGroupBox *range = setupctl::NewGroup("BoxADCRange", " Диапазон значений  АЦП ", adc, {6, 100, 227, 106});
  TrBarMinMax = new setupctl::TTrackBar("TrBarMinMax", range);
  TrBarMinMax->setGeometry(4, 16, 219, 24);
  TrBarMinMax->SetThumbHidden(true);
  TrBarMinMax->setAttribute(Qt::WA_TransparentForMouseEvents);
  TrBarMinMax->setFocusPolicy(Qt::NoFocus);
  StADCmin = setupctl::NewLabel("StADCmin", "Минимум", range, {8, 42, 80, 14});
  StADCmax = setupctl::NewLabel("StADCmax", "Максимум", range, {140, 42, 80, 14});
  StADCmax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QGroupBox *area = setupctl::NewGroup("BoxStatArea", " Область вычисления ", range, {4, 58, 156, 42});
  RbStatInFrame = setupctl::NewButton<QRadioButton>("RbStatInFrame", "Весь кадр", area, {6, 18, 88, 18});
  RbStatInStrobe = setupctl::NewButton<QRadioButton>("RbStatInStrobe", "Строб", area, {94, 18, 60, 18});
  // toggled fires for the radio being unchecked as well as the one being checked. Only the checked
  // one calls ChangeStatArea, so one click makes one call.
  for (QRadioButton *rb : {RbStatInFrame, RbStatInStrobe})
    connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
      if (on) ChangeStatArea(rb);
    });
  ButAutoBrgContr = setupctl::NewButton<QPushButton>("ButAutoBrgContr", "Авто", range, {164, 66, 57, 25});
  connect(ButAutoBrgContr, &QPushButton::clicked, this, [this] { ButAutoBrgContrClick(); });

  QGroupBox *bits = setupctl::NewGroup("BoxBits", " Глубина оцифровки, бит/пиксел  ", adc, {6, 210, 227, 42});
  // The radio, its object name and its click handler share the index i. For example, i = 2 gives n
  // = 12, the radio "Rb12bit" and Rb12bitClick.
  QRadioButton **radios[] = {&Rb8bit, &Rb10bit, &Rb12bit, &Rb14bit};
  void (TDeviceSetup::*const clicks[])() = {&TDeviceSetup::Rb8bitClick, &TDeviceSetup::Rb10bitClick,
                                            &TDeviceSetup::Rb12bitClick, &TDeviceSetup::Rb14bitClick};
  for (int i = 0; i < 4; ++i) {
    const int n = 8 + 2 * i;
    *radios[i] = setupctl::NewButton<QRadioButton>(QString("Rb%1bit").arg(n), QString::number(n), bits,
                                                   {12 + i * 52, 18, 46, 18});
    connect(*radios[i], &QRadioButton::toggled, this, [this, click = clicks[i]](bool on) {
      if (on) (this->*click)();
    });
  }

  ButAdd = setupctl::NewButton<QPushButton>("ButAdd", "Дополнительно", page, {4, 266, 239, 25});
  connect(ButAdd, &QPushButton::clicked, this, [this] { ButAddClick(); });
  // An empty suffix builds the main channel's accumulation group here. The constructor builds the
  // strobe twin on "Строб" with suffix "Stb".
  CreateAccumBox(page, {4, 295, 239, 96}, "", Accum);

  QGroupBox *format = setupctl::NewGroup("BoxImageFormat", " Формат изображения  ", page, {4, 395, 239, 72});
  ChBoxVertReflection = setupctl::NewButton<QCheckBox>("ChBoxVertReflection", "Вертикальное отражение", format,
                                                       {8, 18, 220, 18});
  connect(ChBoxVertReflection, &QCheckBox::toggled, this, [this] { ChBoxVertReflectionClick(); });
  setupctl::NewLabel("", "Формат", format, {8, 44, 50, 14});
  BoxFormatFrame = new QComboBox(format);
  BoxFormatFrame->setObjectName("BoxFormatFrame");
  BoxFormatFrame->setGeometry(60, 40, 172, 22);
  for (StringId id : {SFullFrame, SOddField, SEvenField, SBothFields}) BoxFormatFrame->addItem(LoadStr(id));
  connect(BoxFormatFrame, &QComboBox::activated, this, [this] { BoxFormatFrameSelect(); });
}

void TDeviceSetup::CreateAccumBox(QWidget *page, const QRect &place, const char *suffix, TAccumControls &c) {
  const QString sfx = suffix;
  // Whether the group is the strobe channel's is decided only by a non-empty suffix. The handlers
  // capture that flag.
  const bool strobe = !sfx.isEmpty();
  c.Box = setupctl::NewGroup("AccumBox" + sfx, " Накопление ", page, place);
  QGroupBox *method = setupctl::NewGroup("BoxAccumMethod" + sfx, " Метод  ", c.Box, {6, 14, 227, 38});
  c.RbAverage = setupctl::NewButton<QRadioButton>("RbAverageAccum" + sfx, "Усреднение", method, {8, 16, 104, 18});
  c.RbRecurse = setupctl::NewButton<QRadioButton>("RbRecurseAccum" + sfx, "Рекурсия", method, {120, 16, 100, 18});
  for (QRadioButton *rb : {c.RbAverage, c.RbRecurse})
    connect(rb, &QRadioButton::toggled, this, [this, rb, strobe](bool on) {
      if (!on) return;
      if (strobe)
        AccumMethodStbChange(rb);
      else
        AccumMethodChange(rb);
    });
  c.MethodName = setupctl::NewLabel("AccumMethodName" + sfx, "", c.Box, {8, 60, 152, 14});
  c.Value = new QComboBox(c.Box);
  c.Value->setObjectName("AccumValue" + sfx);
  c.Value->setGeometry(162, 56, 69, 22);
  c.Value->setEditable(true);
  setupctl::KeepToItems(*c.Value);
  // The entry "Откл." carries data 0. A device accumulation value of 0 selects it through findData
  // in ReInitAccumChannel.
  c.Value->addItem("Откл.", 0);
  // activated fires only on a choice by the user, not on setCurrentIndex. So refilling the combo
  // does not write to the device.
  connect(c.Value, &QComboBox::activated, this, [this, strobe] {
    if (strobe)
      AccumValueStbChange();
    else
      AccumValueChange();
  });
}

// Auto-exclusive radios ignore unchecking the checked one. Turning the flag off for each button
// lets any index outside 0..3 leave all four unchecked. For example, a device input of 0 gives
// index -1.
void TDeviceSetup::SetVideoInIndex(int index) {
  // The input selector takes its index from code without running VideoInClick: its re-read
  // would otherwise move bars whose ranges are not set yet.
  for (int i = 0; i < 4; ++i) {
    const QSignalBlocker quiet(RbVideoIn[i]);
    RbVideoIn[i]->setAutoExclusive(false);
    RbVideoIn[i]->setChecked(i == index);
    RbVideoIn[i]->setAutoExclusive(true);
  }
}

// The device counts inputs from 1: the third radio (index 2) sets input 3. If no radio is checked,
// nothing is written. The brightness, contrast, input signal, capture and strobe windows and sync
// boxes are then re-read from the device.
void TDeviceSetup::VideoInClick() {
  if (!HasDevice()) return;
  int index = 0;
  while (index < 4 && !RbVideoIn[index]->isChecked()) ++index;
  if (index == 4) return;
  Dev().SetVideoIn(index + 1);
  ReadBrightContrast();
  ReInitBoxFrameIn();
  ReInitHeight();
  ReInitWidth();
  ReInitHeightStb();
  ReInitWidthStb();
  ReadSyncBoxes();
}

void TDeviceSetup::ReadBrightContrast() {
  TrBarContrast->setValue(Dev().Contrast());
  EditContrast->setText(QString::number(Dev().Contrast()));
  TrBarBright->setValue(Dev().Brightness());
  EditBright->setText(QString::number(Dev().Brightness()));
}

void TDeviceSetup::TrBarBrightChange() {
  if (HasDevice()) setupval::ApplyBar(Dev(), kBrightness, *TrBarBright, *EditBright);
}
void TDeviceSetup::TrBarContrastChange() {
  if (HasDevice()) setupval::ApplyBar(Dev(), kContrast, *TrBarContrast, *EditContrast);
}
void TDeviceSetup::EditBrightExit() {
  if (HasDevice()) setupval::ApplyEdit(Dev(), kBrightness, *EditBright, *TrBarBright);
}
void TDeviceSetup::EditContrastExit() {
  if (HasDevice()) setupval::ApplyEdit(Dev(), kContrast, *EditContrast, *TrBarContrast);
}
void TDeviceSetup::EditBrightKeyPress(int &key) { setupval::OnEnter(key, [this] { EditBrightExit(); }); }
void TDeviceSetup::EditContrastKeyPress(int &key) { setupval::OnEnter(key, [this] { EditContrastExit(); }); }

// The device later calls AutoBrightContrastCallback. That sends WM_BRIGHTCONTRAST to this window,
// whose handler moves both bars to the device's values.
void TDeviceSetup::ButAutoBrgContrClick() {
  if (HasDevice()) Dev().AutoBrightnessContrast(&AutoBrightContrastCallback);
}

// Both the ADC bits and the image bits are written. A width other than 8 that the device does not
// keep counts as refused, and the window falls back to 8 bits. If Rb8bit is already checked,
// checking it again would not emit toggled, so Rb8bitClick is called directly.
void TDeviceSetup::RbBitsClick(int bits) {
  if (!HasDevice()) return;
  zyproxy::TZy5nnDevice &d = Dev();
  d.SetADCBits(bits);
  d.SetImageBits(bits);
  if (bits != 8 && d.ADCBits() != bits) {  // refused: back to 8 bits with all its effects
    if (Rb8bit->isChecked())
      Rb8bitClick();
    else
      Rb8bit->setChecked(true);
    return;
  }
  // In the capture modes with active output, the output bits follow: 8 for 8-bit capture, else the
  // device's DAC maximum. Notification 8 tells the main window the converter bits changed.
  if (OutputActive(d.CaptureMode())) d.SetDACBits(bits == 8 ? 8 : d.DACMax());
  Notify(8);
}

void TDeviceSetup::ReInitAccumBox() {
  if (!HasDevice()) return;
  // The flag stays set across both channels' refills. Checking radios and refilling combos there
  // would otherwise reach AccumMethodChanged and AccumValueChanged and write back to the device.
  AccumUpdating = true;
  const TDeviceInfo info = Info();
  ReInitAccumChannel(info, false);
  ReInitAccumChannel(info, true);
  AccumUpdating = false;
}

void TDeviceSetup::ReInitAccumChannel(const TDeviceInfo &info, bool strobe) {
  zyproxy::TZy5nnDevice &d = Dev();
  TAccumControls &c = strobe ? AccumStb : Accum;
  const uint32_t accum = static_cast<uint32_t>(strobe ? info.AccumMaskStb : info.AccumMask);
  const uint32_t recurse = static_cast<uint32_t>(strobe ? info.RecurseMaskStb : info.RecurseMask);
  const int32_t method = strobe ? d.AccumMethodStb() : d.AccumMethod();
  const int32_t value = strobe ? d.AccumValueStb() : d.AccumValue();
  c.RbAverage->setEnabled(accum != 0);
  c.RbRecurse->setEnabled(recurse != 0);
  QRadioButton *const methods[] = {c.RbAverage, c.RbRecurse};
  // Method 0 checks "Усреднение". Methods 1 and 2 both check "Рекурсия".
  setupctl::CheckOnly(methods, [method](int i) { return (i == 0) == (method == 0); });
  c.MethodName->setText(method == 0 ? "Усреднение, кадров" : "Коэффициент рекурсии");
  c.Value->clear();
  c.Value->addItem("Откл.", 0);
  for (int i = 0; i < 16; ++i) {
    // Bit i of the mask offers 2 << i frames. For example, bit 3 offers 16, shown as "16" for
    // averaging and "1/16" for recursion, with data 16 in both cases.
    const int32_t frames = 2 << i;
    if (method == 0 && (accum >> i & 1)) c.Value->addItem(QString::number(frames), frames);
    if (method == 1 && (recurse >> i & 1)) c.Value->addItem("1/" + QString::number(frames), frames);
  }
  // Method 2 takes its denominator n from the recursion mask's high 16 bits. It lists k/n for k
  // from n-1 down to 1 with data k: n = 4 gives "3/4", "2/4" and "1/4".
  if (method == 2) {
    const int32_t n = static_cast<int32_t>(recurse >> 16);
    for (int32_t k = n - 1; k >= 1; --k) c.Value->addItem(QString("%1/%2").arg(k).arg(n), k);
  }
  // A device value that matches no entry gives index -1, so nothing is selected.
  c.Value->setCurrentIndex(c.Value->findData(value));
}

void TDeviceSetup::AccumMethodChange(QObject *Sender) { AccumMethodChanged(false, Sender); }
void TDeviceSetup::AccumMethodStbChange(QObject *Sender) { AccumMethodChanged(true, Sender); }

void TDeviceSetup::AccumMethodChanged(bool strobe, QObject *Sender) {
  if (AccumUpdating || !HasDevice()) return;
  const TAccumControls &c = strobe ? AccumStb : Accum;
  const TDeviceInfo info = Info();
  const uint32_t recurse = static_cast<uint32_t>(strobe ? info.RecurseMaskStb : info.RecurseMask);
  // The average radio gives method 0. The recursion radio gives 2 when the mask has any of its
  // high 16 bits set, else 1. The refill that follows rebuilds both lists, since the entries
  // depend on the method.
  const int32_t method = Sender == c.RbAverage ? 0 : (recurse & 0xFFFF0000u) != 0 ? 2 : 1;
  if (strobe)
    Dev().SetAccumMethodStb(method);
  else
    Dev().SetAccumMethod(method);
  ReInitAccumBox();
}

void TDeviceSetup::AccumValueChange() { AccumValueChanged(false); }
void TDeviceSetup::AccumValueStbChange() { AccumValueChanged(true); }

void TDeviceSetup::AccumValueChanged(bool strobe) {
  if (AccumUpdating || !HasDevice()) return;
  const QComboBox &box = *(strobe ? AccumStb : Accum).Value;
  // Index -1, with no entry chosen, writes nothing. Otherwise the entry's data is written: a frame
  // count, a numerator k, or 0 for "Откл.".
  if (box.currentIndex() < 0) return;
  const int32_t value = box.currentData().toInt();
  if (strobe)
    Dev().SetAccumValueStb(value);
  else
    Dev().SetAccumValue(value);
}

// This runs without checking for a device. Then Info() is all zero, so only "Весь кадр" stays
// enabled. "Строб" needs bit 0 of StatFlags.
void TDeviceSetup::ReInitStatBox() {
  RbStatInFrame->setEnabled(true);
  RbStatInStrobe->setEnabled((Info().StatFlags & 1) != 0);
}

void TDeviceSetup::ReInitFormatBox() {
  if (!HasDevice()) return;
  zyproxy::TZy5nnDevice &d = Dev();
  // Only the low byte of InverseOrderLines decides the check mark.
  ChBoxVertReflection->setChecked((d.InverseOrderLines() & 0xFF) != 0);
  // The combo's four entries are in the order of FieldsShowMode 0..3. Any other mode leaves
  // nothing selected.
  BoxFormatFrame->setCurrentIndex(d.FieldsShowMode() >= 0 && d.FieldsShowMode() < 4 ? d.FieldsShowMode() : -1);
  TTvSignal signal{};
  d.GetInSignal(&signal);
  // Choosing fields makes sense only for an interlaced input signal, so the combo is disabled
  // otherwise.
  BoxFormatFrame->setEnabled(signal.Interlaced != 0);
}
