// The first-start wizard's step window with a scripted step callback: the first step before
// the window shows, forward and back, a callback that moves the step, finishing and leaving,
// by the buttons and by the keyboard.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <functional>

#include "recording_dialogs.h"
#include "typed_keys.h"
#include "wizard_form.h"

namespace {

class StartFormTest : public ::testing::Test {
 protected:
  void TearDown() override { plat::FreeForm(form_); }

  // The callback: records each step it is called with (and whether the window was shown),
  // says "step N", may move step `moveFrom` to `moveTo`, and finishes at `finishAt` and on.
  TStartStepEvent Callback() {
    return [this](int32_t &step, QString &text, bool &finish) {
      EXPECT_TRUE(text.isEmpty());
      calls.push_back(step);
      shownAtCall.push_back(form_->isVisible());
      if (step == moveFrom) step = moveTo;
      text = "step " + QString::number(step) + "\rsecond line";
      finish = step >= finishAt;
    };
  }
  void Run(std::function<void(TStartForm &)> script) {
    dialogs_.scripts["StartForm"] = [script](plat::Form &f) { script(static_cast<TStartForm &>(f)); };
    form_->Execute(Callback());
  }
  // Clicks `button` and checks where the window is then.
  static void Click(TStartForm &f, QPushButton *button, int32_t step, bool backEnabled) {
    button->click();
    EXPECT_EQ(f.Step, step);
    EXPECT_EQ(f.ButOld->isEnabled(), backEnabled) << "at step " << step;
    EXPECT_EQ(f.Text->text(), "\nstep " + QString::number(step) + "\nsecond line");
  }

  RecordingDialogs dialogs_;
  TStartForm *form_ = plat::CreateForm<TStartForm>(nullptr);
  std::vector<int32_t> calls;
  std::vector<bool> shownAtCall;
  int32_t moveFrom = -1, moveTo = -1, finishAt = 100;
};

TEST_F(StartFormTest, WithoutACallbackNothingShows) {
  form_->Step = 7;
  form_->Execute(TStartStepEvent());
  EXPECT_TRUE(dialogs_.modalForms.empty());
  EXPECT_EQ(form_->Step, 7);
}

TEST_F(StartFormTest, StepOneComesBeforeTheWindowShowsWithBackDisabled) {
  form_->Step = 5;  // a run before: Execute starts again from 0
  bool checked = false;
  Run([&](TStartForm &f) {
    EXPECT_EQ(f.Step, 1);
    EXPECT_FALSE(f.ButOld->isEnabled());
    EXPECT_EQ(f.Text->text(), "\nstep 1\nsecond line");
    f.ButExit->click();
    EXPECT_EQ(f.ModalResult(), plat::mrOk);
    EXPECT_FALSE(f.isVisible());
    checked = true;
  });
  EXPECT_TRUE(checked);
  EXPECT_EQ(dialogs_.modalForms, std::vector<QString>{"StartForm"});
  EXPECT_EQ(calls, std::vector<int32_t>{1});  // leaving calls nothing
  EXPECT_EQ(shownAtCall, std::vector<bool>{false});
}

TEST_F(StartFormTest, ForwardAndBack) {
  Run([](TStartForm &f) {
    Click(f, f.ButNext, 2, true);
    Click(f, f.ButOld, 1, false);
    f.ButOld->click();  // disabled: nothing happens
    f.ButOldClick();    // the handler itself keeps step 1 and runs it again
    EXPECT_EQ(f.Step, 1);
    Click(f, f.ButNext, 2, true);
    Click(f, f.ButNext, 3, true);
    Click(f, f.ButOld, 2, true);
    f.ButExit->click();
  });
  EXPECT_EQ(calls, (std::vector<int32_t>{1, 2, 1, 1, 2, 3, 2}));
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(StartFormTest, ACallbackThatMovesTheStepIsShownAtOnce) {
  moveFrom = 3, moveTo = 4;
  Run([](TStartForm &f) {
    Click(f, f.ButNext, 2, true);
    Click(f, f.ButNext, 4, true);  // step 3 moved on: its text shows without another click
    Click(f, f.ButOld, 4, true);   // back from 4 goes to 3, which moves on again
    f.ButExit->click();
  });
  EXPECT_EQ(calls, (std::vector<int32_t>{1, 2, 3, 3}));
}

TEST_F(StartFormTest, FinishClosesTheWindow) {
  finishAt = 3;
  Run([](TStartForm &f) {
    f.ButNext->click();
    f.ButNext->click();
    EXPECT_EQ(f.ModalResult(), plat::mrOk);
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(calls, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(form_->Step, 3);
}

TEST_F(StartFormTest, FinishedAtTheFirstStepTheWindowNeverShows) {
  finishAt = 1;
  Run([](TStartForm &) { ADD_FAILURE() << "shown"; });
  EXPECT_TRUE(dialogs_.modalForms.empty());
  EXPECT_EQ(calls, std::vector<int32_t>{1});
}

TEST_F(StartFormTest, EnterGoesOnAndEscapeLeaves) {
  const struct {
    const char *what;
    int32_t finishAt;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    std::vector<int32_t> calls;
  } rows[] = {
      {"Enter, Enter, Escape", 100, {{Qt::Key_Return, {}}, {Qt::Key_Return, {}}, {Qt::Key_Escape, {}}}, {1, 2, 3}},
      {"Escape at once", 100, {{Qt::Key_Escape, {}}}, {1}},
      {"Enter up to the finish", 3, {{Qt::Key_Return, {}}, {Qt::Key_Enter, Qt::KeypadModifier}}, {1, 2, 3}},
      {"Enter on a focused \"<< Назад\"", 100,
       {{Qt::Key_Return, {}}, {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Return, {}}, {Qt::Key_Escape, {}}},
       {1, 2, 1}},
      {"Enter on a focused \"Выход\"", 100, {{Qt::Key_Tab, {}}, {Qt::Key_Return, {}}}, {1}},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    calls.clear();
    finishAt = r.finishAt;
    Run([&](TStartForm &f) {
      EXPECT_EQ(FocusedIn(f), f.ButNext) << "at every start";
      for (const auto &[key, modifiers] : r.keys) TypeKey(f, key, modifiers);
      EXPECT_EQ(f.ModalResult(), plat::mrOk);
    });
    EXPECT_EQ(calls, r.calls);
    EXPECT_FALSE(form_->isVisible());
  }
}

TEST_F(StartFormTest, Window) {
  EXPECT_EQ(form_->windowTitle(), "Мастер подготовки программы к первому запуску");
  EXPECT_EQ(form_->ClientWidth(), 488);
  EXPECT_EQ(form_->ClientHeight(), 155);
  EXPECT_EQ(form_->ButOld->text(), "<< Назад");
  EXPECT_EQ(form_->ButNext->text(), "Далее >>");
  EXPECT_EQ(form_->ButExit->text(), "Выход");
  EXPECT_EQ(form_->findChild<QLabel *>("Text"), form_->Text);
  EXPECT_EQ(StepTextShown(""), "\n");
}

}  // namespace
