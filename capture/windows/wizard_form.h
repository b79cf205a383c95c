// TStartForm: the step window of the first-start wizard. It only counts steps and shows
// texts; a step callback of its caller decides what each step says and does.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "vm_form.h"

class QLabel;
class QPushButton;

// The step callback: Step in and out (the callback may move it), Text out (empty at each
// call), Finish out (set: the wizard closes).
using TStartStepEvent = std::function<void(int32_t &Step, QString &Text, bool &Finish)>;

class TStartForm : public plat::Form {
  Q_OBJECT

 public:
  explicit TStartForm(QWidget *owner);

  // Nothing without a callback. Otherwise starts at step 0, performs "Далее >>" once (so the
  // callback sees step 1 before the window shows) and shows the window modally, unless the
  // callback has already finished the wizard.
  void Execute(TStartStepEvent Event);

  void ButNextClick();  // "Далее >>"
  void ButOldClick();   // "<< Назад"
  void ButExitClick();  // "Выход": closes the window at any step

  TStartStepEvent OnStep;
  int32_t Step = 0;  // the current step, 0 before the first

  QLabel *Image, *Text;
  QPushButton *ButOld, *ButNext, *ButExit;

 private:
  void RunStep();
  bool finished_ = false;
};

// What the text field shows for a step's text: a line break first, so the text starts on
// the second line; the texts' own CR line breaks become the platform's.
QString StepTextShown(const QString &text);
