// The signal half of the frame-format box of the device settings window and its hidden
// output twin: the standard that names the device's signal, applying a standard or a
// signal from the standards editor, and re-applying the input signal.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <cstring>

#include "device_setup_form.h"
#include "setup_controls.h"
#include "tv_signal.h"
#include "tv_standards_form.h"
#include "vm_dialogs.h"
#include "zy_proxy.h"

namespace {

const QString kNotSupported = "Видеосигнал не поддерживается !";
constexpr int32_t kOutputModes = 16;  // capture modes above this one drive the output too

// A device Boolean: its low byte.
bool Yes(VmBool b) { return (b & 0xFF) != 0; }

// Value labels of the signal rows: caption, control name, place of the caption's row.
struct SignalRow {
  const char *caption, *name;
  int y;
};
const SignalRow kSignalRows[] = {
    {"Тип развертки", "StSignalType", 42},
    {"Длительность строки, нс", "StTotalLineNs", 60},
    {"Строк в кадре", "StTotalLinesCount", 78},
    {"Частота кадров, Гц", "StFreqFrame", 96},
};

}  // namespace

void TDeviceSetup::CreateSignalRows(QGroupBox *box, TSignalControls &c, const char *suffix) {
  const QString sfx = QString::fromUtf8(suffix);
  setupctl::NewLabel("LbSignal" + sfx, "Сигнал", box, {8, 18, 50, 13});
  c.BoxStandarts = new QComboBox(box);
  c.BoxStandarts->setObjectName("BoxStandarts" + sfx);
  c.BoxStandarts->setEditable(true);
  c.BoxStandarts->setGeometry(60, 14, 148, 21);
  setupctl::KeepToItems(*c.BoxStandarts);
  c.ButStandart = new QToolButton(box);
  c.ButStandart->setObjectName(sfx.isEmpty() ? "ButStandartIn" : "ButStandartOut");
  c.ButStandart->setToolTip("Таблица стандартов");
  c.ButStandart->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  c.ButStandart->setGeometry(setupctl::kRowRight - 21, 14, 21, 21);
  QLabel **values[] = {&c.StSignalType, &c.StTotalLineNs, &c.StTotalLinesCount, &c.StFreqFrame};
  for (size_t i = 0; i < std::size(kSignalRows); ++i) {
    const SignalRow &row = kSignalRows[i];
    *values[i] = setupctl::NewCaptionAndValue(QString("Lb") + row.name + sfx, QString::fromUtf8(row.caption),
                                              row.name + sfx, box, row.y);
  }
}

void TDeviceSetup::CreateFrameFormatControls() {
  CreateSignalRows(BoxFrameIn, SignalIn, "");
  CreateSignalRows(BoxFrameOut, SignalOut, "Out");
  Button1 = setupctl::NewButton<QPushButton>("Button1", "Восстановить", BoxFrameIn, {8, 180, 100, 23});
  connect(SignalIn.BoxStandarts, &QComboBox::activated, this, [this] { BoxStandartsChange(); });
  connect(SignalOut.BoxStandarts, &QComboBox::activated, this, [this] { BoxStandartsOutChange(); });
  connect(SignalIn.ButStandart, &QToolButton::clicked, this, [this] { ButStandartInClick(); });
  connect(SignalOut.ButStandart, &QToolButton::clicked, this, [this] { ButStandartOutClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TDeviceSetup::ReInitBoxFrameIn() { ReInitSignalBox(false); }
void TDeviceSetup::ReInitBoxFrameOut() { ReInitSignalBox(true); }

// The combo names the device's signal by the first standard that matches it, or by an
// entry "Неизвестный стандарт" of the window's own copy when there is room for one.
void TDeviceSetup::ReInitSignalBox(bool output) {
  TTvSignal signal{};
  output ? Dev().GetOutSignal(&signal) : Dev().GetInSignal(&signal);
  TTvStandardList &list = output ? OutStandards : InStandards;
  TEditSignal::GetStandartsList(list);
  if (!StandardsListSound(list)) list = TTvStandardList{};  // never read outside the copy
  const TSignalControls &c = output ? SignalOut : SignalIn;
  int32_t match = -1;
  for (int32_t i = 0; i < list.Count && match < 0; ++i)
    if (SameSignal(list.Items[i].Signal, signal)) match = i;
  if (match < 0 && list.Count < list.Capacity) {
    TTvStandard &unknown = list.Items[list.Count];
    std::memset(&unknown, 0, sizeof unknown);
    SetStandardName(unknown, "Неизвестный стандарт");
    unknown.Signal = signal;
    match = list.Count++;
  }
  c.BoxStandarts->clear();
  for (int32_t i = 0; i < list.Count; ++i) c.BoxStandarts->addItem(QString::fromStdString(StandardName(list.Items[i])));
  c.BoxStandarts->setCurrentIndex(match);
  c.StSignalType->setText(signal.Interlaced != 0 ? "Чересстрочная" : "Прогрессивная");
  c.StTotalLineNs->setText(QString::number(static_cast<uint32_t>(signal.LineTimeNs)));
  c.StTotalLinesCount->setText(QString::number(signal.LinesCount));
  const QString rate = QString::asprintf("%8.3f", output ? Dev().FreqFrameOut() : Dev().FreqFrame());
  c.StFreqFrame->setText(rate);
  if (!output && EditFreqFrame) EditFreqFrame->setText(rate);
}

bool TDeviceSetup::SetInSignal(const TTvSignal &Signal) {
  if (!HasDevice()) return false;
  const TTvSignal signal = Signal;  // the refill below replaces the copy Signal may lie in
  bool accepted = Yes(Dev().CheckSignalFields(signal, 0));
  if (accepted && Dev().CaptureMode() > kOutputModes) accepted = Yes(Dev().CheckSignalFields(signal, 1));
  if (accepted) {
    Dev().SetInSignal(signal);
    ReInitWidth();
    ReInitHeight();
    ReInitWidthStb();
    ReInitHeightStb();
    ReInitBoxFrameIn();
    if (Dev().CaptureMode() > kOutputModes) SetOutSignal(signal);
  } else {
    plat::ShowMessage(kNotSupported);
  }
  ReInitFormatBox();
  return accepted;
}

bool TDeviceSetup::SetOutSignal(const TTvSignal &Signal) {
  if (!HasDevice()) return false;
  const TTvSignal signal = Signal;
  const bool accepted = Yes(Dev().CheckSignalFields(signal, 1));
  if (accepted) {
    Dev().SetOutSignal(signal);
    ReInitHeightOut();
    ReInitWidthOut();
    ReInitBoxFrameOut();
  } else {
    plat::ShowMessage(kNotSupported);
  }
  return accepted;
}

// Only an item of the copy is applied; a text that names none applies nothing.
void TDeviceSetup::ApplyStandard(bool output) {
  if (!HasDevice()) return;
  const TTvStandardList &list = output ? OutStandards : InStandards;
  const int i = (output ? SignalOut : SignalIn).BoxStandarts->currentIndex();
  if (i >= 0 && i < list.Count) output ? SetOutSignal(list.Items[i].Signal) : SetInSignal(list.Items[i].Signal);
  ReInitSignalBox(output);
}

void TDeviceSetup::BoxStandartsChange() { ApplyStandard(false); }
void TDeviceSetup::BoxStandartsOutChange() { ApplyStandard(true); }

// The editor applies through the window while it is open; afterwards the box follows the
// device and the editor's changes to the table.
void TDeviceSetup::RunStandardsEditor(bool output) {
  if (!HasDevice()) return;
  TTvSignal signal{};
  output ? Dev().GetOutSignal(&signal) : Dev().GetInSignal(&signal);
  if (auto *editor = findChild<TEditSignal *>(QString(), Qt::FindDirectChildrenOnly)) {
    if (output)
      editor->OnApplySignal = [this](TTvSignal s) { ApplyOutSignal(s); };
    else
      editor->OnApplySignal = [this](TTvSignal s) { ApplyInSignal(s); };
    editor->Execute(signal);
  }
  ReInitSignalBox(output);
}

void TDeviceSetup::ButStandartInClick() { RunStandardsEditor(false); }
void TDeviceSetup::ButStandartOutClick() { RunStandardsEditor(true); }

// The device derives its window limits from the signal again.
void TDeviceSetup::Button1Click() {
  if (!HasDevice()) return;
  TTvSignal signal{};
  Dev().GetInSignal(&signal);
  Dev().SetInSignal(signal);
  ReInitWidth();
  ReInitHeight();
  ReInitWidthStb();
  ReInitHeightStb();
  WinChanged = true;
}
