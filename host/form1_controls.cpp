// The controls of TForm1: every one created in code at its place, named as its handlers
// and tests know it, with its caption and start value.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include "form1.h"
#include "number_label.h"
#include "vm_controls.h"

namespace {
// The window cannot be resized; the two paint boxes, the row of controls under them and the two
// group boxes are all placed inside this client area.
constexpr int kClientWidth = 817, kClientHeight = 542;
constexpr int kBoxWidth = 384, kBoxHeight = 288;
constexpr int kFrameWidth = 2;  // of the raised frame around a paint box

// Indexes the parents array in CreateControls, so the enumerators must stay in the same order as
// that array: form, recording group, window group.
enum Parent { kForm, kRecGroup, kWindowGroup };

// The plain buttons and their handlers.
struct ButtonRow {
  const char *Name;
  const char *Caption;
  Parent Where;
  QRect Bounds;
  // Called through a lambda that captures this pointer to member, so any public no-argument
  // handler of TForm1 can be listed.
  void (TForm1::*Click)();
};
// Bounds are relative to the parent named by Where; the last four buttons form a cross of up,
// left, right and down in the window group.
const ButtonRow kButtons[] = {
    {"Button1", "Захват", kForm, {8, 310, 90, 25}, &TForm1::Button1Click},
    {"Button2", "Стоп", kForm, {104, 310, 90, 25}, &TForm1::Button2Click},
    {"Button3", "Запись", kRecGroup, {12, 24, 88, 25}, &TForm1::Button3Click},
    {"Button4", "Пауза", kRecGroup, {106, 24, 88, 25}, &TForm1::Button4Click},
    {"Button5", "Продолжить", kRecGroup, {200, 24, 96, 25}, &TForm1::Button5Click},
    {"Button6", "Стоп запись", kRecGroup, {302, 24, 88, 25}, &TForm1::Button6Click},
    {"Button11", "Вверх", kWindowGroup, {100, 88, 80, 25}, &TForm1::Button11Click},
    {"Button8", "Влево", kWindowGroup, {12, 114, 80, 25}, &TForm1::Button8Click},
    {"Button7", "Вправо", kWindowGroup, {188, 114, 80, 25}, &TForm1::Button7Click},
    {"Button12", "Вниз", kWindowGroup, {100, 140, 80, 25}, &TForm1::Button12Click},
};

// Fixed labels, and the static texts beside them (all "0" at start).
struct TextRow {
  const char *Label;  // nullptr: a static text without a label
  QRect LabelBounds;
  const char *Name;
  QRect Bounds;
  Parent Where;
  // The TForm1 member that receives the created label, so the handlers can update it later.
  NumberLabel *TForm1::*Field;
};

QWidget *MakeGroup(QWidget *form, const char *caption, QRect bounds) {
  auto *group = new QGroupBox(QString::fromUtf8(caption), form);
  group->setGeometry(bounds);
  return group;
}

QLabel *MakeLabel(QWidget *parent, const QString &text, QRect bounds) {
  auto *label = new QLabel(text, parent);
  label->setGeometry(bounds);
  return label;
}

// The frame is 388 x 292 pixels (384 + 2 * 2 by 288 + 2 * 2) at y = 8, so it ends at y = 300,
// above the button row at 310. The box sits inside the frame's border.
plat::PaintBox *MakePaintBox(QWidget *form, const char *name, int left) {
  auto *frame = new QFrame(form);
  frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  frame->setLineWidth(kFrameWidth);
  frame->setGeometry(left, 8, kBoxWidth + 2 * kFrameWidth, kBoxHeight + 2 * kFrameWidth);
  auto *box = new plat::PaintBox(name, frame);
  box->setGeometry(kFrameWidth, kFrameWidth, kBoxWidth, kBoxHeight);
  return box;
}
}  // namespace

void TForm1::CreateControls() {
  setWindowTitle(QString::fromUtf8("Пример использования библиотеки  ") + kCaptureLibraryFile);
  QFont bold = font();
  bold.setBold(true);
  // Set on the form before any child exists; the children created below inherit the bold font.
  setFont(bold);
  setFixedSize(kClientWidth, kClientHeight);
  // Centres the window on the primary screen; without a screen it stays where it was placed.
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  Paint = MakePaintBox(this, "Paint", 8);
  Paint1 = MakePaintBox(this, "Paint1", 421);
  // Index 0 is the form and the two groups follow, matching Parent.
  QWidget *parents[] = {this, MakeGroup(this, " Управление записью ", {8, 345, 404, 190}),
                        MakeGroup(this, " Управление окнами ", {421, 345, 388, 190})};
  for (const ButtonRow &row : kButtons) {
    auto *button = new QPushButton(QString::fromUtf8(row.Caption), parents[row.Where]);
    button->setObjectName(row.Name);
    button->setGeometry(row.Bounds);
    connect(button, &QPushButton::clicked, this, [this, click = row.Click] { (this->*click)(); });
  }

  // Declared inside a member function because the StaticText fields are private, and only TForm1's
  // own code may name pointers to them.
  static const TextRow kTexts[] = {
      {"Статус ввода", {210, 314, 110, 17}, "StaticText6", {322, 314, 60, 17}, kForm, &TForm1::StaticText6},
      {nullptr, {}, "StaticText4", {750, 314, 59, 17}, kForm, &TForm1::StaticText4},
      {"Статус", {12, 64, 90, 17}, "StaticText3", {110, 64, 80, 17}, kRecGroup, &TForm1::StaticText3},
      {"Емкость", {12, 92, 90, 17}, "StaticText1", {110, 92, 80, 17}, kRecGroup, &TForm1::StaticText1},
      {"Записано", {12, 120, 90, 17}, "StaticText2", {110, 120, 80, 17}, kRecGroup, &TForm1::StaticText2},
      {nullptr, {}, "StaticText5", {100, 118, 80, 17}, kWindowGroup, &TForm1::StaticText5},
  };
  for (const TextRow &row : kTexts) {
    const QString caption = row.Label ? QString::fromUtf8(row.Label) : QString();
    if (row.Label) MakeLabel(parents[row.Where], caption, row.LabelBounds);
    auto *text = new NumberLabel(parents[row.Where], row.Bounds, caption);
    text->setObjectName(row.Name);
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Only StaticText5, which shows the number of the window shown last, is centred.
    if (row.Where == kWindowGroup) text->setAlignment(Qt::AlignCenter);
    this->*row.Field = text;
  }

  TrBar = new QSlider(Qt::Horizontal, this);
  TrBar->setObjectName("TrBar");
  TrBar->setGeometry(421, 310, 320, 25);
  TrBar->setTickPosition(QSlider::NoTicks);
  // The empty, disabled slider stays that way until Button6Click gives it the range 1 to the frame
  // count; TrBarChange ignores position 0.
  TrBar->setRange(0, 0);
  TrBar->setEnabled(false);
  // Every value change fetches a frame, which is why Button6Click blocks signals while it sets the
  // range and then calls TrBarChange once itself.
  connect(TrBar, &QSlider::valueChanged, this, [this] { TrBarChange(); });

  CreateWindowButtons(parents[kWindowGroup]);
}

// The two rows of window buttons, Tag 0-4 each, and the check box "Поверх всех окон".
void TForm1::CreateWindowButtons(QWidget *group) {
  MakeLabel(group, QString::fromUtf8("Показать окно"), {12, 28, 120, 17});
  MakeLabel(group, QString::fromUtf8("Убрать окно"), {12, 58, 120, 17});
  // Row 0 shows windows and row 1 hides them. Names run BitBtn1-BitBtn5, then BitBtn6-BitBtn10:
  // row 1, tag 2 gives 1 * 5 + 2 + 1 = BitBtn8. The handlers read the window index from "Tag".
  for (int32_t row = 0; row < 2; ++row) {
    for (int32_t tag = 0; tag < VM_WINDOW_COUNT; ++tag) {
      auto *button = new QPushButton(QString::number(tag), group);
      button->setObjectName(QString("BitBtn%1").arg(row * VM_WINDOW_COUNT + tag + 1));
      button->setProperty("Tag", tag);
      button->setGeometry(140 + tag * 44, 24 + row * 30, 40, 25);
      if (row == 0) {
        // Stored before SetShowButtonColor, which looks the button up in ShowButtons.
        ShowButtons[tag] = button;
        SetShowButtonColor(tag, Qt::black);
        connect(button, &QPushButton::clicked, this, [this, button] { BitBtnShowClick(button); });
      } else {
        connect(button, &QPushButton::clicked, this, [this, button] { BitBtnHideClick(button); });
      }
    }
  }
  // BitBtnShowClick reads this box to pass VM_SHOW_STAY_ON_TOP.
  StayOnTop = new QCheckBox(QString::fromUtf8("Поверх всех окон"), group);
  StayOnTop->setObjectName("StayOnTop");
  StayOnTop->setGeometry(12, 166, 200, 20);
}
