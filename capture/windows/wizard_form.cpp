// The first-start wizard's step window: its controls and the step buttons.
#include "wizard_form.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

// Example: "A\rB" shows as "\nA\nB"; an empty text shows as a single line break.
QString StepTextShown(const QString &text) {
  QString shown = QString('\r') + text;
  return shown.replace('\r', '\n');
}

TStartForm::TStartForm(QWidget *owner)
    : Form(owner), Image(new QLabel(this)), Text(new QLabel(this)), ButOld(new QPushButton("<< Назад", this)),
      ButNext(new QPushButton("Далее >>", this)), ButExit(new QPushButton("Выход", this)) {
  setObjectName("StartForm");
  setWindowTitle("Мастер подготовки программы к первому запуску");
  // The controls below are placed at fixed pixel positions inside this 488 x 155 client area.
  setFixedSize(488, 155);
  SetPosition(plat::FormPosition::OwnerCenter);

  Image->setObjectName("Image");
  Image->setGeometry(8, 8, 96, 104);
  Image->setAlignment(Qt::AlignCenter);
  Image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(64, 64));
  Text->setObjectName("Text");
  Text->setGeometry(112, 8, 368, 104);
  Text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Text->setWordWrap(true);
  Text->setFrameShape(QFrame::Box);
  Text->setAutoFillBackground(true);
  QPalette palette = Text->palette();
  palette.setColor(QPalette::Window, QColor(255, 251, 240));  // cream
  palette.setColor(QPalette::WindowText, QColor(0, 0, 128));  // navy
  Text->setPalette(palette);
  QFont font = Text->font();
  font.setPixelSize(13);
  Text->setFont(font);

  const struct {
    QPushButton *button;
    const char *name;
    int left;
  } buttons[] = {{ButOld, "ButOld", 224}, {ButNext, "ButNext", 312}, {ButExit, "ButExit", 400}};
  for (const auto &b : buttons) {
    b.button->setObjectName(b.name);
    b.button->setGeometry(b.left, 122, 80, 25);
  }
  connect(ButOld, &QPushButton::clicked, this, [this] { ButOldClick(); });
  connect(ButNext, &QPushButton::clicked, this, [this] { ButNextClick(); });
  connect(ButExit, &QPushButton::clicked, this, [this] { ButExitClick(); });
  SetDialogButtons(ButNext, ButExit);
}

void TStartForm::Execute(TStartStepEvent Event) {
  if (!Event) return;
  OnStep = std::move(Event);
  Step = 0;
  // Cleared so an exit from an earlier run does not keep this run's window from showing.
  finished_ = false;
  ButNextClick();
  ButNext->setFocus();  // Enter goes on
  // If the first step asked to finish, ButExitClick has already run and the window is never shown.
  if (!finished_) ShowModal();
}

void TStartForm::ButNextClick() {
  ++Step;
  ButOld->setEnabled(Step > 1);  // the step before the callback counts
  RunStep();
}

void TStartForm::ButOldClick() {
  // Never goes below step 1; at step 1 the current step simply runs again.
  if (Step > 1) --Step;
  ButOld->setEnabled(Step > 1);
  RunStep();
}

void TStartForm::ButExitClick() {
  // Lets Execute see that the wizard ended during its first step; the modal result is OK at
  // whatever step.
  finished_ = true;
  SetModalResult(plat::mrOk);
  Close();
}

void TStartForm::RunStep() {
  if (!OnStep) return;
  QString text;
  bool finish = false;
  OnStep(Step, text, finish);
  Text->setText(StepTextShown(text));
  // The final text is set before the window closes.
  if (finish) ButExitClick();
}
