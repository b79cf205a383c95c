// Construction of the window geometry controls of the device settings window (capture,
// strobe and output groups, the line lengths in the two signal groups) and the image
// position group with GetLeftTop.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "device_setup_form.h"
#include "device_setup_values.h"
#include "setup_controls.h"
#include "up_down.h"

namespace {

// Captions of a window group's buttons: "По умолчанию" (the output's is "Восстановить").
const char *const kDefaultCaption[3] = {"По умолчанию", "По умолчанию", "Восстановить"};
// The name arrays, like kDefaultCaption, are indexed by the TWin value given to CreateWindowGroup.
// By their names the entries run capture, strobe, output, the order CreateWindowControls builds
// the groups in.
const char *const kDefaultName[3] = {"ButWinDefault", "ButWinStbDefault", "ButWinOutDefault"};
const char *const kCentreName[3] = {"ButWinToCentre", "ButWinStbToCentre", "ButWinOutToCentre"};
// One tooltip serves the default button of every group.
const char kDefaultHint[] = "Установить значения параметров в соответствии со стандартом";

// The edit is parented to `parent`, so Qt deletes it with the group box. `place` is in the box's
// own coordinates.
setupctl::TNumEdit *NewEdit(const QString &name, QWidget *parent, const QRect &place) {
  auto *edit = new setupctl::TNumEdit(name, parent);
  edit->setGeometry(place);
  return edit;
}

setupctl::TTrackBar *NewBar(const QString &name, QWidget *parent, const QRect &place) {
  auto *bar = new setupctl::TTrackBar(name, parent);
  bar->setGeometry(place);
  return bar;
}

// An edit takes its value on Enter (swallowed) and when it loses the focus.
void TieEdit(setupctl::TNumEdit *edit, const std::function<void()> &take) {
  // The lambda holds its own copy of `take`, so the callback outlives the caller's temporary
  // std::function. The key arrives by reference so OnEnter can change it.
  edit->OnKeyPress = [take](int &key) { setupval::OnEnter(key, take); };
  // Focus loss runs the same callback as Enter, so both paths go through one exit handler.
  edit->OnExit = take;
}

// A new free space becomes the offset bar's range; a bar without free space is disabled.
void FitOffsetBar(QSlider &bar, QLabel &text, int32_t &range, int64_t free64) {
  // The free space is an int64 absolute difference of two int32 sizes, so it can exceed INT32_MAX.
  // It is clamped rather than allowed to wrap negative.
  const auto free = static_cast<int32_t>(std::min<int64_t>(free64, INT32_MAX));
  // An unchanged range leaves the bar, its value and its label alone, so repeated GetLeftTop calls
  // with the same sizes keep any offset the user chose.
  if (free == range) return;
  range = free;
  bar.setEnabled(free > 0);
  setupctl::SetRange(bar, 0, free);
  // The value is pulled into 0..free before the label is set. For example, value 120 with a new
  // free space of 80 becomes 80 and the label reads "80".
  if (bar.value() > free) bar.setValue(free);
  // Outside a range change the label follows the bar through TrBarOfsLeftChange and
  // TrBarOfsTopChange.
  text.setText(QString::number(bar.value()));
}

}  // namespace

// The controls go into the Win[w] slot at fixed positions. `suffix` keeps object names unique
// across the three boxes, and each handler receives `w`, so one set of handlers serves every
// group.
void TDeviceSetup::CreateWindowGroup(QGroupBox *box, TWin w, const char *suffix) {
  const QString sfx = QString::fromUtf8(suffix);
  TWinControls &c = Win[w];
  setupctl::NewLabel("LbLeft" + sfx, "Слева", box, {8, 18, 100, 13});
  c.EditLeft = NewEdit("EditLeft" + sfx, box, {170, 14, 60, 21});
  c.TrBarLeft = NewBar("TrBarLeft" + sfx, box, {8, 38, 222, 22});
  setupctl::NewLabel("LbTop" + sfx, "Сверху", box, {8, 66, 100, 13});
  c.EditTop = NewEdit("EditTop" + sfx, box, {170, 62, 60, 21});
  c.TrBarTop = NewBar("TrBarTop" + sfx, box, {8, 86, 222, 22});
  setupctl::NewLabel("LbWidth" + sfx, "Ширина", box, {8, 114, 48, 13});
  c.EditWidth = NewEdit("EditWidth" + sfx, box, {57, 110, 44, 21});
  c.UpDownWidth = new TUpDown("UpDownWidth" + sfx, c.EditWidth, box);
  c.UpDownWidth->setGeometry(101, 110, 16, 21);
  setupctl::NewLabel("LbHeight" + sfx, "Высота", box, {124, 114, 46, 13});
  c.EditHeight = NewEdit("EditHeight" + sfx, box, {170, 110, 44, 21});
  c.UpDownHeight = new TUpDown("UpDownHeight" + sfx, c.EditHeight, box);
  c.UpDownHeight->setGeometry(214, 110, 16, 21);
  // The default button's click is connected in CreateWindowControls, with a separate handler for
  // each group.
  c.ButDefault = setupctl::NewButton<QPushButton>(kDefaultName[w], QString::fromUtf8(kDefaultCaption[w]), box,
                                                  {8, 138, 108, 23});
  c.ButDefault->setToolTip(kDefaultHint);
  c.ButToCentre = setupctl::NewButton<QPushButton>(kCentreName[w], "По центру", box, {122, 138, 108, 23});

  // QSlider emits valueChanged on programmatic setValue as well, so this handler also runs when
  // code moves the bar.
  connect(c.TrBarLeft, &QSlider::valueChanged, this, [this, w] { TrBarLeftChange(w); });
  connect(c.TrBarTop, &QSlider::valueChanged, this, [this, w] { TrBarTopChange(w); });
  TieEdit(c.EditLeft, [this, w] { EditLeftExit(w); });
  TieEdit(c.EditTop, [this, w] { EditTopExit(w); });
  TieEdit(c.EditWidth, [this, w] { EditWidthExit(w); });
  TieEdit(c.EditHeight, [this, w] { EditHeightExit(w); });
  // The handler's result is passed back to the up-down as the result of OnChangingEx.
  c.UpDownWidth->OnChangingEx = [this, w](int16_t v) { return UpDownWidthChangingEx(w, v); };
  c.UpDownHeight->OnChangingEx = [this, w](int16_t v) { return UpDownHeightChangingEx(w, v); };
  connect(c.ButToCentre, &QPushButton::clicked, this, [this, w] { ButWinToCentreClick(w); });
}

// "Длина строки" with its edit and track bar, and the pixel clock above them.
void TDeviceSetup::CreateLineLength(QGroupBox *box, TWin w, const char *suffix, int y) {
  // `y` is the top of the block: the frequency row sits at y, the caption at y+20, the edit at
  // y+16 and the bar at y+40. With y = 114 the bar lands at 154.
  const QString sfx = QString::fromUtf8(suffix);
  TWinControls &c = Win[w];
  c.StFreq = setupctl::NewCaptionAndValue("LbFreq" + sfx, "Частота оцифровки, МГц", "StFreq" + sfx, box, y);
  setupctl::NewLabel("LbLenLine" + sfx, "Длина строки", box, {8, y + 20, 100, 13});
  c.EditLenLine = NewEdit("EditLenLine" + sfx, box, {170, y + 16, 60, 21});
  c.TrBarLenLine = NewBar("TrBarLenLine" + sfx, box, {8, y + 40, 222, 22});
  connect(c.TrBarLenLine, &QSlider::valueChanged, this, [this, w] { TrBarLenLineChange(w); });
  TieEdit(c.EditLenLine, [this, w] { EditLenLineExit(w); });
}

// Only this group's controls are members of TDeviceSetup itself rather than of a Win slot.
void TDeviceSetup::CreateImagePosGroup() {
  QGroupBox *box = BoxImagePos;
  setupctl::NewLabel("LbOfsLeft", "Отступ слева", box, {8, 16, 150, 13});
  StLeft = setupctl::NewLabel("StLeft", "0", box, {190, 16, 40, 13});
  TrBarOfsLeft = NewBar("TrBarOfsLeft", box, {8, 32, 222, 22});
  setupctl::NewLabel("LbOfsTop", "Отступ сверху", box, {8, 58, 150, 13});
  StTop = setupctl::NewLabel("StTop", "0", box, {190, 58, 40, 13});
  TrBarOfsTop = NewBar("TrBarOfsTop", box, {8, 74, 222, 22});
  // Both offset bars start with the empty range 0..0 until GetLeftTop finds free space for them.
  for (setupctl::TTrackBar *bar : {TrBarOfsLeft, TrBarOfsTop}) setupctl::SetRange(*bar, 0, 0);
  ButAutoCentre = setupctl::NewButton<QPushButton>("ButAutoCentre", "По центру", box, {8, 100, 80, 23});
  ChBoxAutoAlign = setupctl::NewButton<QCheckBox>("ChBoxAutoAlign", "Центрировать окно", box, {96, 98, 140, 17});
  ChBoxShowWinRect = setupctl::NewButton<QCheckBox>("ChBoxShowWinRect", "Показывать границы окна", box, {96, 118, 140, 17});
  // The check box starts disabled, and nothing in this code enables it.
  ChBoxShowWinRect->setEnabled(false);
  connect(TrBarOfsLeft, &QSlider::valueChanged, this, [this] { TrBarOfsLeftChange(); });
  connect(TrBarOfsTop, &QSlider::valueChanged, this, [this] { TrBarOfsTopChange(); });
  connect(ButAutoCentre, &QPushButton::clicked, this, [this] { ButAutoCentreClick(); });
  connect(ChBoxAutoAlign, &QCheckBox::toggled, this, [this] { ChBoxAutoAlignClick(); });
  connect(ChBoxShowWinRect, &QCheckBox::toggled, this, [this] { ChBoxShowWinRectClick(); });
}

void TDeviceSetup::CreateWindowControls() {
  // The capture group has an empty suffix, so its controls carry the plain names such as
  // "EditLeft".
  CreateWindowGroup(BoxWinIn, WinCapture, "");
  CreateWindowGroup(BoxWinStb, WinStrobe, "Stb");
  CreateWindowGroup(BoxWinOut, WinOutput, "Out");
  // Only the capture and output groups get a line length block; the strobe has none.
  CreateLineLength(BoxFrameIn, WinCapture, "", 114);
  CreateLineLength(BoxFrameOut, WinOutput, "Out", 114);
  // It sits at y 166, just under the capture group's buttons, which end at 138 + 23 = 161.
  ChBoxStrobeRect = setupctl::NewButton<QCheckBox>("ChBoxStrobeRect", "Показать границы строба", BoxWinIn, {8, 166, 220, 17});
  CbOneFieldMode = setupctl::NewButton<QCheckBox>("CbOneFieldMode", "Режим замещения  полей", BoxFrameOut, {8, 202, 220, 17});
  CbScreenOff = setupctl::NewButton<QCheckBox>("CbScreenOff", "Гашение экрана", BoxBitsOut, {8, 38, 220, 17});
  CreateImagePosGroup();
  connect(Win[WinCapture].ButDefault, &QPushButton::clicked, this, [this] { ButWinDefaultClick(); });
  connect(Win[WinStrobe].ButDefault, &QPushButton::clicked, this, [this] { ButWinStbDefaultClick(); });
  connect(Win[WinOutput].ButDefault, &QPushButton::clicked, this, [this] { ButWinOutDefaultClick(); });
  connect(ChBoxStrobeRect, &QCheckBox::toggled, this, [this] { ChBoxStrobeRectClick(); });
  connect(CbOneFieldMode, &QCheckBox::toggled, this, [this] { CbOneFieldModeClick(); });
  connect(CbScreenOff, &QCheckBox::toggled, this, [this] { CbScreenOffClick(); });
}

void TDeviceSetup::TrBarOfsLeftChange() { StLeft->setText(QString::number(TrBarOfsLeft->value())); }
void TDeviceSetup::TrBarOfsTopChange() { StTop->setText(QString::number(TrBarOfsTop->value())); }

void TDeviceSetup::ButAutoCentreClick() {
  // This is the integer midpoint, rounded down: a range of 0..7 gives 3. setValue emits
  // valueChanged, which refreshes the label.
  for (setupctl::TTrackBar *bar : {TrBarOfsLeft, TrBarOfsTop}) bar->setValue((bar->minimum() + bar->maximum()) / 2);
}

void TDeviceSetup::ChBoxShowWinRectClick() {
  // OnImagePosChange is optional; with no handler set, toggling the box only changes its state.
  if (OnImagePosChange) OnImagePosChange();
}
void TDeviceSetup::ChBoxAutoAlignClick() {
  if (OnImagePosChange) OnImagePosChange();
}

// Each call refits both bars to the absolute size differences, centres them when auto-align is on,
// and returns the bar values. For example, widths 720 and 640 give a range of 0..80, and a centred
// Left of 40.
void TDeviceSetup::GetLeftTop(int32_t &Left, int32_t &Top, int32_t Width1, int32_t Height1, int32_t Width2,
                              int32_t Height2) {
  const bool centre = ChBoxAutoAlign->isChecked();
  // Subtracting in int64 keeps a difference of two extreme int32 sizes from overflowing. Because
  // of llabs, the order of the two sizes does not matter.
  FitOffsetBar(*TrBarOfsLeft, *StLeft, OfsRangeX, std::llabs(int64_t{Width2} - Width1));
  FitOffsetBar(*TrBarOfsTop, *StTop, OfsRangeY, std::llabs(int64_t{Height2} - Height1));
  // With auto-align on, every call recentres the bars and overrides any position the user chose.
  if (centre) ButAutoCentreClick();
  // The results are offsets of 0 up to the free space. They do not say which of the two sizes is
  // the larger.
  Left = TrBarOfsLeft->value();
  Top = TrBarOfsTop->value();
}
