// Processing and synchronisation controls of the device settings window: DSP operation,
// threshold and bank buttons and the contrast multiplier and offset of both channels, the
// statistics area, the device's own panel, the image format handlers, the synchronisation
// boxes, the frame rate divider, the output bits and the output signal's "Восстановить".
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "device_setup_form.h"
#include "device_setup_values.h"

namespace {

using Dev = zyproxy::TZy5nnDevice;
// Threshold of the main channel only, as a setter and getter pair for setupval::ApplyBar and
// ApplyEdit; the strobe threshold has no pair here and is only read, through DspLevelStb in
// InitDspChannel.
constexpr setupval::Setting kDspLevel{&Dev::SetDspLevel, &Dev::DspLevel};
// Contrast multiplier and offset of the main [0] and strobe [1] channel.
constexpr setupval::Setting kContrastMul[] = {{&Dev::SetContrastMul, &Dev::ContrastMul},
                                              {&Dev::SetContrastMulStb, &Dev::ContrastMulStb}};
// Both arrays are indexed by the `strobe` flag as a bool, so false picks the main pair and true
// the strobe pair.
constexpr setupval::Setting kContrastOfs[] = {{&Dev::SetContrastOfs, &Dev::ContrastOfs},
                                              {&Dev::SetContrastOfsStb, &Dev::ContrastOfsStb}};

// The DSP operation radios by operation code: names on the main and the strobe page.
struct DspRadio {
  // The radio's object name on the main page, its object name on the strobe page, and the caption
  // both pages share.
  const char *name, *nameStb, *caption;
};
// The index is the operation code: CreateDspPage passes it to SetDspOperation or
// SetDspOperationStb, and InitDspChannel compares it with the low byte the device reports; code 0
// is "off".
constexpr DspRadio kDspRadios[8] = {
    {"RbDspOff", "RbDspOffStb", "Обработка отключена"},
    {"RbDspAverage", "RbDspAverageStb", "Усреднение полей"},
    {"RbDspSubBack", "RbDspSubBackStb", "Исключение фона"},
    {"RbDspSub", "RbDspSubStb", "Вычитание DSP банка"},
    {"RbDspAdd", "RbDspAddStb", "Сложение c DSP банком"},
    {"RbDspAnd", "RbDspANDStb", "Операция AND с DSP банком"},
    {"RbDspOr", "RbDspORStb", "Операция OR с DSP банком"},
    {"RbDspXor", "RbDspXORStb", "Операция XOR с DSP банком"},
};

// Preset divider choices. Any other value from 1 to kDividerMax can be typed, and BoxDividerSelect
// appends the value the device kept when it is not yet in the list.
constexpr const char *kDividers[] = {"1", "2", "3", "4", "5", "6", "8", "10", "20", "25", "30", "50", "60", "75", "100"};
constexpr int32_t kDividerMax = 1000;

// 2 to the power `exponent` in decimal, for any exponent the device may report.
QString Pow2Text(int32_t exponent) { return QString::number(std::ldexp(1.0, exponent), 'g', 20); }

}  // namespace

// Builds one channel's DSP and contrast controls on `page`. An empty suffix builds the main
// channel; any other suffix builds the strobe channel and is appended to every object name.
void TDeviceSetup::CreateDspPage(QWidget *page, const char *suffix, TDspControls &c) {
  const QString sfx = suffix;
  const bool strobe = !sfx.isEmpty();
  c.Box = setupctl::NewGroup("BoxDsp" + sfx, " DSP обработка ", page, {4, 4, 239, 272});
  // The radios are stacked 18 px apart from y 16: code 7 sits at 16 + 7 * 18 = 142 and ends at
  // 160, just above the "Порог" label at 164.
  for (int code = 0; code < 8; ++code) {
    const DspRadio &r = kDspRadios[code];
    c.Rb[code] = setupctl::NewButton<QRadioButton>(strobe ? r.nameStb : r.name, r.caption, c.Box,
                                                   {8, 16 + code * 18, 225, 18});
    // toggled fires for the radio that goes off as well as the one that goes on, so the `!on`
    // check lets each selection reach the handler once, with the new code.
    connect(c.Rb[code], &QRadioButton::toggled, this, [this, code, strobe](bool on) {
      if (!on) return;
      if (strobe)
        RbDspStbClick(code);
      else
        RbDspClick(code);
    });
  }
  setupctl::NewLabel("", "Порог", c.Box, {8, 164, 60, 14});
  c.TrBarLevel = new setupctl::TTrackBar("TrBarDSPLevel" + sfx, c.Box);
  c.TrBarLevel->setGeometry(4, 178, 176, 26);
  c.EditLevel = new setupctl::TNumEdit("EditDSPLevel" + sfx, c.Box);
  c.EditLevel->setGeometry(184, 180, 47, 21);
  QGroupBox *bank = setupctl::NewGroup("BoxDspBank" + sfx, " DSP банк ", c.Box, {6, 208, 227, 56});
  c.ButOpen = setupctl::NewButton<QPushButton>("ButOpenDsp" + sfx, "Из файла", bank, {6, 20, 70, 25});
  c.ButWrite = setupctl::NewButton<QPushButton>("ButWriteDSP" + sfx, "Записать", bank, {80, 20, 70, 25});
  c.ButWrite->setToolTip("Записать изображение в DSP-банк");
  c.ButClear = setupctl::NewButton<QPushButton>("ButClearDSP" + sfx, "Очистить", bank, {154, 20, 67, 25});
  c.ButClear->setToolTip("Очистить изображение в DSP-банке");

  QGroupBox *contrast = setupctl::NewGroup("BoxContrast" + sfx, " Контрастирование ", page, {4, 280, 239, 108});
  setupctl::NewLabel("", "Множитель", contrast, {8, 16, 100, 14});
  c.TrBarContrMul = new setupctl::TTrackBar("TrBarContrMul" + sfx, contrast);
  c.TrBarContrMul->setGeometry(4, 30, 176, 26);
  // A plain line edit rather than a TNumEdit: it shows 2 to the device's multiplier, and any
  // change to its text is answered by EditContrMulChange.
  c.EditContrMul = new QLineEdit(contrast);
  c.EditContrMul->setObjectName("EditContrMul" + sfx);
  c.EditContrMul->setGeometry(184, 32, 47, 21);
  setupctl::NewLabel("", "Смещение", contrast, {8, 58, 100, 14});
  c.TrBarContrOfs = new setupctl::TTrackBar("TrBarContrOfs" + sfx, contrast);
  c.TrBarContrOfs->setGeometry(4, 72, 176, 26);
  c.EditContrOfs = new setupctl::TNumEdit("EditContrOfs" + sfx, contrast);
  c.EditContrOfs->setGeometry(184, 74, 47, 21);

  connect(c.TrBarContrMul, &QSlider::valueChanged, this, [this, strobe] { TrBarContrMulChange(strobe); });
  connect(c.EditContrMul, &QLineEdit::textChanged, this, [this, strobe] { EditContrMulChange(strobe); });
  connect(c.TrBarContrOfs, &QSlider::valueChanged, this, [this, strobe] { TrBarContrOfsChange(strobe); });
  // TNumEdit reports through callbacks instead of signals; the key is passed by reference so
  // setupval::OnEnter can swallow Enter by setting it to 0.
  c.EditContrOfs->OnKeyPress = [this, strobe](int &key) { EditContrOfsKeyPress(strobe, key); };
  c.EditContrOfs->OnExit = [this, strobe] { EditContrOfsExit(strobe); };
  // The strobe threshold only shows the device's value.
  if (strobe) {
    // On the strobe page only the bank buttons are wired. The return skips the main channel's
    // threshold wiring, so the strobe threshold bar and edit have no handlers.
    connect(c.ButOpen, &QPushButton::clicked, this, [this] { ButOpenDspStbClick(); });
    connect(c.ButWrite, &QPushButton::clicked, this, [this] { ButWriteDSPStbClick(); });
    connect(c.ButClear, &QPushButton::clicked, this, [this] { ButClearDSPStbClick(); });
    return;
  }
  connect(c.TrBarLevel, &QSlider::valueChanged, this, [this] { TrBarDSPLevelChange(); });
  c.EditLevel->OnKeyPress = [this](int &key) { EditDSPLevelKeyPress(key); };
  c.EditLevel->OnExit = [this] { EditDSPLevelExit(); };
  connect(c.ButOpen, &QPushButton::clicked, this, [this] { ButOpenDspClick(); });
  connect(c.ButWrite, &QPushButton::clicked, this, [this] { ButWriteDSPClick(); });
  connect(c.ButClear, &QPushButton::clicked, this, [this] { ButClearDSPClick(); });
}

// Puts the synchronisation check boxes and the frame rate line, read-only rate "/" divider combo,
// into the input frame box.
void TDeviceSetup::CreateSyncControls() {
  BoxSync = setupctl::NewGroup("BoxSync", " Синхронизация ", BoxFrameIn, {6, 206, 227, 66});
  ChBoxExternalSyncMode =
      setupctl::NewButton<QCheckBox>("ChBoxExternalSyncMode", "Внешняя синхронизация", BoxSync, {8, 14, 215, 16});
  ChBoxCaptureRange1 =
      setupctl::NewButton<QCheckBox>("ChBoxCaptureRange1", "Фильтр подавления помех", BoxSync, {8, 30, 215, 16});
  ChBoxCaptureRange2 =
      setupctl::NewButton<QCheckBox>("ChBoxCaptureRange2", "Расширение полосы ФАПЧ", BoxSync, {8, 46, 215, 16});
  connect(ChBoxExternalSyncMode, &QCheckBox::toggled, this, [this] { ChBoxExternalSyncModeClick(); });
  connect(ChBoxCaptureRange1, &QCheckBox::toggled, this, [this] { ChBoxCaptureRange1Click(); });
  connect(ChBoxCaptureRange2, &QCheckBox::toggled, this, [this] { ChBoxCaptureRange2Click(); });

  setupctl::NewLabel("", "Частота ввода, Гц", BoxFrameIn, {6, 277, 112, 14});
  EditFreqFrame = new QLineEdit(BoxFrameIn);
  EditFreqFrame->setObjectName("EditFreqFrame");
  EditFreqFrame->setGeometry(118, 274, 56, 21);
  // Written only by ReInitSignalBox, which copies the input frame rate into it.
  EditFreqFrame->setReadOnly(true);
  setupctl::NewLabel("", "/", BoxFrameIn, {176, 277, 8, 14});
  BoxDivider = new QComboBox(BoxFrameIn);
  BoxDivider->setObjectName("BoxDivider");
  BoxDivider->setGeometry(186, 274, 47, 22);
  // The combo's own line edit is replaced by a TNumEdit so that the key and exit callbacks below
  // see the typed text.
  auto *edit = new setupctl::TNumEdit("BoxDividerEdit", BoxDivider);
  BoxDivider->setLineEdit(edit);
  // Typed text never becomes an item by itself; BoxDividerSelect adds the value the device kept
  // instead.
  BoxDivider->setInsertPolicy(QComboBox::NoInsert);
  // The divider's text is taken by its own handlers only.
  disconnect(edit, &QLineEdit::editingFinished, BoxDivider, nullptr);
  for (const char *item : kDividers) BoxDivider->addItem(item);
  edit->OnKeyPress = [this](int &key) { BoxDividerKeyPress(key); };
  edit->OnExit = [this] { BoxDividerExit(); };
  // activated is emitted only for a user's choice, so the setCurrentIndex inside BoxDividerSelect
  // does not call it again.
  connect(BoxDivider, &QComboBox::activated, this, [this] { BoxDividerSelect(); });
}

void TDeviceSetup::CreateOutputBits() {
  QRadioButton **radios[] = {&Rb8bitOut, &Rb10bitOut, &Rb12bitOut, &Rb14bitOut};
  for (int i = 0; i < 4; ++i) {
    // i runs 0 to 3, giving n of 8, 10, 12 and 14 bits and x positions of 12, 64, 116 and 168.
    const int n = 8 + 2 * i;
    QRadioButton *rb = setupctl::NewButton<QRadioButton>(QString("Rb%1bitOut").arg(n), QString::number(n),
                                                         BoxBitsOut, {12 + i * 52, 16, 46, 18});
    *radios[i] = rb;
    // The radio is captured so RbxxbitOutClick can tell, by comparing pointers, which bit count
    // was chosen.
    connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
      if (on) RbxxbitOutClick(rb);
    });
  }
  ButRestoreOut = setupctl::NewButton<QPushButton>("ButRestoreOut", "Восстановить", BoxFrameOut, {8, 228, 100, 24});
  connect(ButRestoreOut, &QPushButton::clicked, this, [this] { ButRestoreOutClick(); });
}

void TDeviceSetup::InitDspChannel(const TDeviceInfo &info, bool strobe) {
  TDspControls &c = strobe ? DspStb : Dsp;
  const uint32_t mask = static_cast<uint32_t>(strobe ? info.DspMaskStb : info.DspMask);
  // Only the low byte is taken as the operation code, so it can be matched against the radio
  // indices 0 to 7.
  const int32_t op = static_cast<int32_t>((strobe ? Dev().DspOperationStb() : Dev().DspOperation()) & 0xFF);
  // Radio k (1 to 7) follows mask bit k - 1, and "off" is enabled when any bit is set. Example: a
  // mask of 0b101 enables radios 0, 1 and 3.
  c.Rb[0]->setEnabled(mask != 0);
  for (int k = 1; k < 8; ++k) c.Rb[k]->setEnabled((mask >> (k - 1) & 1) != 0);
  setupctl::CheckOnly(c.Rb, [op](int code) { return code == op; });
  // Sets the threshold and bank enables directly from `op`, independent of any radio handler run
  // by the check above.
  ShowDspOperation(c, op);
  // The range is set before the value so the value is not clamped to an older range. On the main
  // page the bar's valueChanged handler writes a changed value back to the device.
  setupctl::SetRange(*c.TrBarLevel, 0, info.DspLevelMax);
  const int32_t level = strobe ? Dev().DspLevelStb() : Dev().DspLevel();
  c.TrBarLevel->setValue(level);
  c.EditLevel->setText(QString::number(level));
}

void TDeviceSetup::InitContrastChannel(const TDeviceInfo &info, bool strobe) {
  TDspControls &c = strobe ? DspStb : Dsp;
  // Bit 0 of the channel's control flags switches all four contrast controls on or off together.
  const bool on = ((strobe ? info.ControlFlagsStb : info.ControlFlags) & 1) != 0;
  for (QWidget *w : std::initializer_list<QWidget *>{c.TrBarContrMul, c.EditContrMul, c.TrBarContrOfs, c.EditContrOfs})
    w->setEnabled(on);
  setupctl::SetRange(*c.TrBarContrMul, 0, info.ContrastMulMax);
  setupctl::SetRange(*c.TrBarContrOfs, 0, info.ContrastOfsMax);
  // Setting the bar can run TrBarContrMulChange, which writes the value to the device; the line
  // that sets the edit's text below runs after it and gives the final text.
  c.TrBarContrMul->setValue((Dev().*kContrastMul[strobe].get)());
  c.TrBarContrOfs->setValue((Dev().*kContrastOfs[strobe].get)());
  // The device value is an exponent. A value of 3 shows "8", and -1 shows "0.5".
  c.EditContrMul->setText(Pow2Text((Dev().*kContrastMul[strobe].get)()));
  c.EditContrOfs->setText(QString::number((Dev().*kContrastOfs[strobe].get)()));
}

void TDeviceSetup::RbDspClick(int code) {
  if (!HasDevice()) return;
  Dev().SetDspOperation(static_cast<VmByte>(code));
  // The operation is read back from the device, so the threshold and bank enables follow what the
  // device holds rather than the clicked code.
  ShowDspOperation(Dsp, static_cast<int32_t>(Dev().DspOperation() & 0xFF));
}

void TDeviceSetup::RbDspStbClick(int code) {
  if (!HasDevice()) return;
  Dev().SetDspOperationStb(static_cast<VmByte>(code));
  ShowDspOperation(DspStb, static_cast<int32_t>(Dev().DspOperationStb() & 0xFF));
}

// The threshold serves background subtraction only; the bank serves the bank operations.
void TDeviceSetup::ShowDspOperation(TDspControls &c, int32_t op) {
  c.TrBarLevel->setEnabled(op == DspSubBackground);
  c.EditLevel->setEnabled(op == DspSubBackground);
  const bool bank = op >= DspSubBackground && op <= DspXorBank;
  for (QPushButton *b : {c.ButOpen, c.ButWrite, c.ButClear}) b->setEnabled(bank);
}

// This handler serves the main channel only; ApplyBar sends the bar position to the device and the
// edit shows the value the device kept.
void TDeviceSetup::TrBarDSPLevelChange() {
  if (HasDevice()) setupval::ApplyBar(Dev(), kDspLevel, *Dsp.TrBarLevel, *Dsp.EditLevel);
}
void TDeviceSetup::EditDSPLevelExit() {
  if (HasDevice()) setupval::ApplyEdit(Dev(), kDspLevel, *Dsp.EditLevel, *Dsp.TrBarLevel);
}
// Enter commits the typed threshold exactly as leaving the edit does.
void TDeviceSetup::EditDSPLevelKeyPress(int &key) { setupval::OnEnter(key, [this] { EditDSPLevelExit(); }); }

// The bar position goes to the device as the exponent; the edit then shows 2 to the value the
// device kept.
void TDeviceSetup::TrBarContrMulChange(bool strobe) {
  if (!HasDevice()) return;
  const TDspControls &c = strobe ? DspStb : Dsp;
  (Dev().*kContrastMul[strobe].set)(c.TrBarContrMul->value());
  c.EditContrMul->setText(Pow2Text((Dev().*kContrastMul[strobe].get)()));
}

// The multiplier's edit takes no input: whatever changes its text, it shows the device's
// factor again.
void TDeviceSetup::EditContrMulChange(bool strobe) {
  if (!HasDevice()) return;
  (strobe ? DspStb : Dsp).EditContrMul->setText(Pow2Text((Dev().*kContrastMul[strobe].get)()));
}

// When ApplyEdit moves the bar, this handler runs too and writes the kept value once more.
void TDeviceSetup::TrBarContrOfsChange(bool strobe) {
  if (!HasDevice()) return;
  const TDspControls &c = strobe ? DspStb : Dsp;
  setupval::ApplyBar(Dev(), kContrastOfs[strobe], *c.TrBarContrOfs, *c.EditContrOfs);
}

void TDeviceSetup::EditContrOfsExit(bool strobe) {
  if (!HasDevice()) return;
  const TDspControls &c = strobe ? DspStb : Dsp;
  setupval::ApplyEdit(Dev(), kContrastOfs[strobe], *c.EditContrOfs, *c.TrBarContrOfs);
}

void TDeviceSetup::EditContrOfsKeyPress(bool strobe, int &key) {
  setupval::OnEnter(key, [this, strobe] { EditContrOfsExit(strobe); });
}

// Frame maps to 0 and strobe to 1. Any other sender returns early and leaves WinChanged as it is.
void TDeviceSetup::ChangeStatArea(QObject *Sender) {
  if (Sender == RbStatInFrame)
    StatArea = 0;
  else if (Sender == RbStatInStrobe)
    StatArea = 1;
  else
    return;
  WinChanged = true;
}

void TDeviceSetup::SetStatArea(int32_t strobe) {
  // A strobe request falls back to the frame radio when the strobe radio is disabled, so StatArea
  // becomes 0 in that case.
  QRadioButton *rb = strobe != 0 && RbStatInStrobe->isEnabled() ? RbStatInStrobe : RbStatInFrame;
  StatArea = rb == RbStatInStrobe ? 1 : 0;
  // An already checked radio emits no toggle, so the handler is called directly to still mark
  // WinChanged.
  if (rb->isChecked())
    ChangeStatArea(rb);
  else
    rb->setChecked(true);  // runs ChangeStatArea through the radio's toggle
}

void TDeviceSetup::ButAddClick() {
  // The window's native handle is passed to the device's panel; winId() creates a native window
  // first if there is none.
  if (HasDevice()) Dev().ShowControlPanel(reinterpret_cast<void *>(winId()), 0, 0);
}

void TDeviceSetup::ChBoxVertReflectionClick() {
  if (!HasDevice()) return;
  // The check box state goes to the device as 1 or 0.
  Dev().SetInverseOrderLines(ChBoxVertReflection->isChecked() ? 1 : 0);
  WinChanged = true;
}

void TDeviceSetup::BoxFormatFrameSelect() {
  // The combo's item index is passed to the device as the mode number.
  if (HasDevice()) Dev().SetFieldsShowMode(BoxFormatFrame->currentIndex());
}

// There is no HasDevice check here, so the caller must make sure a device exists. Checking the
// boxes can run their toggled handlers, which write the flags back to the device and read them
// again.
void TDeviceSetup::ReadSyncBoxes() {
  const int32_t range = Dev().CaptureRange();
  ChBoxCaptureRange1->setChecked((range & CaptureRangeFilter) != 0);
  ChBoxCaptureRange2->setChecked((range & CaptureRangePllExtend) != 0);
  ChBoxExternalSyncMode->setChecked(Dev().ExternalSyncMode() > 0);
}

// The two capture range boxes share one flag word; each keeps the other's bit.
void TDeviceSetup::ApplyCaptureRangeBit(QCheckBox &box, int32_t bit) {
  if (!HasDevice()) return;
  // Only the two capture-range flags are kept, minus the box's own bit. Example: with both flags
  // set and the filter box cleared, only CaptureRangePllExtend is written.
  const int32_t other = Dev().CaptureRange() & (CaptureRangeFilter | CaptureRangePllExtend) & ~bit;
  Dev().SetCaptureRange((box.isChecked() ? bit : 0) | other);
  // The box is set from what the device kept, so a flag the device does not take shows unchecked
  // again.
  box.setChecked((Dev().CaptureRange() & bit) != 0);
}

void TDeviceSetup::ChBoxCaptureRange1Click() { ApplyCaptureRangeBit(*ChBoxCaptureRange1, CaptureRangeFilter); }
void TDeviceSetup::ChBoxCaptureRange2Click() { ApplyCaptureRangeBit(*ChBoxCaptureRange2, CaptureRangePllExtend); }

void TDeviceSetup::ChBoxExternalSyncModeClick() {
  if (!HasDevice()) return;
  Dev().SetExternalSyncMode(ChBoxExternalSyncMode->isChecked() ? SyncExternal : SyncInternal);
  ChBoxExternalSyncMode->setChecked(Dev().ExternalSyncMode() > 0);
}

void TDeviceSetup::BoxDividerKeyPress(int &key) { setupval::OnEnter(key, [this] { BoxDividerSelect(); }); }

// A typed or chosen value from 1 to 1000 goes to the device. Example: typing 7 stores 7 and
// appends "7" at index 15; typing 0 sends nothing, and the combo shows the device's current
// divider.
void TDeviceSetup::BoxDividerSelect() {
  if (!HasDevice()) return;
  const std::optional<int32_t> n = setupctl::ReadInt(*BoxDivider->lineEdit());
  if (n && *n >= 1 && *n <= kDividerMax) Dev().SetFreqDivider(*n);
  const QString kept = QString::number(Dev().FreqDivider());
  int index = BoxDivider->findText(kept);
  if (index < 0) {
    BoxDivider->addItem(kept);
    index = BoxDivider->count() - 1;
  }
  BoxDivider->setCurrentIndex(index);
  // The combo is editable, so the edit text is set as well to match the device's value.
  BoxDivider->setEditText(kept);
}

void TDeviceSetup::SetDivider(int32_t N) {
  BoxDivider->setEditText(QString::number(N));
  // N is handled by BoxDividerExit exactly as if the user had typed it.
  BoxDividerExit();
}

// Returns 0 when there is no device.
int32_t TDeviceSetup::GetDivider() { return HasDevice() ? Dev().FreqDivider() : 0; }

void TDeviceSetup::RbxxbitOutClick(QObject *Sender) {
  if (!HasDevice()) return;
  QRadioButton *const radios[] = {Rb8bitOut, Rb10bitOut, Rb12bitOut, Rb14bitOut};
  // Radio i stands for 8 + 2 * i bits; a sender that matches none of the radios sets nothing.
  for (int i = 0; i < 4; ++i)
    if (Sender == radios[i]) Dev().SetDACBits(8 + 2 * i);
  const int32_t bits = Dev().DACBits();
  // The radios show the bit count the device kept; a count other than 8, 10, 12 or 14 matches no
  // radio.
  setupctl::CheckOnly(radios, [bits](int i) { return bits == 8 + 2 * i; });
}

void TDeviceSetup::ButRestoreOutClick() {
  if (!HasDevice()) return;
  TTvSignal signal{};
  Dev().GetOutSignal(&signal);
  // The device's current output signal is applied to it again, and the output window's width and
  // height groups are then read again. Unlike Button1Click, this does not set WinChanged.
  Dev().SetOutSignal(signal);
  ReInitWidthOut();
  ReInitHeightOut();
}
