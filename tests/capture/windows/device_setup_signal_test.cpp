// The frame-format box of the device settings window on the simulated device: naming the
// device's signal by a standard, applying standards and signals from the editor, refusals,
// and "Восстановить".
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "device_setup_spy.h"
#include "tv_signal.h"

namespace {

// This is the exact message the window shows when the device refuses a signal; the tests compare
// the recorded message texts against it.
const QString kNotSupported = "Видеосигнал не поддерживается !";
// CCIR with its active part further left: the device takes it, no standard matches it.
constexpr TTvSignal kOdd = {-1, 64000, 944, 625, 768, 576, 100, 22, 0, 0};

// The simulated device always keeps its own signal; these stand in for the signals that
// another device would report.
TTvSignal deviceIn, deviceOut;
// Plain functions cannot capture state, so these getters copy the file-level signals into the
// caller's buffer. VM_CALL lets them fit the proxy's function pointers.
void VM_CALL ReportIn(TTvSignal *s) { *s = deviceIn; }
void VM_CALL ReportOut(TTvSignal *s) { *s = deviceOut; }

class FrameFormatTest : public SetupWindowTest {
 protected:
  // Report sets the signals and then points the proxy's getters at them, so later ReInit calls and
  // the window's own reads see these values.
  void Report(const TTvSignal &in, const TTvSignal &out) {
    deviceIn = in, deviceOut = out;
    proxy_.GetInSignal = &ReportIn;
    proxy_.GetOutSignal = &ReportOut;
  }
  QComboBox *Combo(bool out = false) { return out ? setup_->SignalOut.BoxStandarts : setup_->SignalIn.BoxStandarts; }
  std::vector<QString> Items(bool out = false) {
    std::vector<QString> items;
    for (int i = 0; i < Combo(out)->count(); ++i) items.push_back(Combo(out)->itemText(i));
    return items;
  }
  // setCurrentIndex alone does not emit activated, which Qt sends only for user picks, so it is
  // emitted here to run the window's handler as a real choice would.
  void Choose(int index, bool out = false) {
    Combo(out)->setCurrentIndex(index);
    emit Combo(out)->activated(index);
  }
  // The record is appended to the shared Standards table by bumping Count, and it is zeroed first
  // so that the unset fields and the name's unused bytes are zero.
  void AddStandard(const char *name, const TTvSignal &signal) {
    TTvStandard &s = Standards.Items[Standards.Count++];
    std::memset(&s, 0, sizeof s);
    SetStandardName(s, name);
    s.Signal = signal;
  }
};

// There are seven built-in entries, and several carry the same signal as CCIR. The search takes
// the first match, so the box lands on index 0.
TEST_F(FrameFormatTest, TheDevicesSignalIsNamedByTheFirstMatchingStandard) {
  EXPECT_EQ(Find<QComboBox>("BoxStandarts"), Combo());
  ASSERT_EQ(Combo()->count(), 7);
  EXPECT_EQ(Combo()->currentIndex(), 0);  // CCIR, not its equal twins
  EXPECT_EQ(Combo()->currentText(), "CCIR");
  EXPECT_EQ(setup_->SignalIn.StSignalType->text(), "Чересстрочная");
  EXPECT_EQ(setup_->SignalIn.StTotalLineNs->text(), "64000");
  EXPECT_EQ(setup_->SignalIn.StTotalLinesCount->text(), "625");
  // The frame rate is padded to eight characters with three decimals: 25 becomes "  25.000".
  EXPECT_EQ(setup_->SignalIn.StFreqFrame->text(), "  25.000");
  EXPECT_EQ(setup_->EditFreqFrame->text(), "  25.000");
  EXPECT_EQ(Combo(true)->currentText(), "CCIR");

  // Reserved is not compared, and the scan type only by truth value.
  Standards.Items[4].Signal = kOdd;
  TTvSignal twin = kOdd;
  twin.Reserved = 5;
  twin.Interlaced = 1;
  Report(twin, twin);
  setup_->ReInitBoxFrameIn();
  // Item 4 now holds kOdd, and the twin differs from it only in the ignored fields, so the box
  // lands on index 4 and no extra entry is added.
  EXPECT_EQ(Combo()->currentIndex(), 4);
  EXPECT_EQ(setup_->InStandards.Count, 7);
}

TEST_F(FrameFormatTest, AnUnmatchedSignalGetsAnEntryOfTheWindowsOwnCopy) {
  Report(kOdd, kOdd);
  setup_->ReInitBoxFrameIn();
  ASSERT_EQ(Combo()->count(), 8);
  EXPECT_EQ(Combo()->itemText(7), "Неизвестный стандарт");
  EXPECT_EQ(Combo()->currentIndex(), 7);
  EXPECT_EQ(Standards.Count, 7);  // the shared table is not written

  while (Standards.Count < 64) AddStandard("Своя", Standards.Items[4].Signal);
  setup_->ReInitBoxFrameIn();
  EXPECT_EQ(Combo()->count(), 64);
  EXPECT_EQ(Combo()->currentIndex(), -1);
}

TEST_F(FrameFormatTest, ARefusedStandardGivesOneMessageAndLeavesTheDeviceAlone) {
  // The signal is taken before the choice so the test can show that the refusal left the device's
  // input unchanged.
  const TTvSignal before = InSignal();
  Choose(4);  // NTSC: the device takes only 64 us lines
  EXPECT_EQ(dialogs_.texts(), std::vector<QString>{kNotSupported});
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  EXPECT_TRUE(SameSignal(InSignal(), before));
  // After the refusal the box returns to the device's current standard.
  EXPECT_EQ(Combo()->currentText(), "CCIR");

  dialogs_.messages.clear();
  Choose(4, true);  // the output twin
  EXPECT_EQ(dialogs_.texts(), std::vector<QString>{kNotSupported});
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  EXPECT_EQ(Combo(true)->currentText(), "CCIR");

  // A refusal still refreshes the field format box: it follows the device's scan type.
  TTvSignal progressive = before;
  progressive.Interlaced = 0;
  Report(progressive, progressive);
  ASSERT_TRUE(setup_->BoxFormatFrame->isEnabled());
  EXPECT_FALSE(setup_->SetInSignal(Standards.Items[4].Signal));
  EXPECT_FALSE(setup_->BoxFormatFrame->isEnabled());
}

TEST_F(FrameFormatTest, AnAcceptedStandardReachesTheDeviceAndTheWindowFollows) {
  // The custom entry matching kOdd becomes index 7. Choosing it passes CheckSignalFields for the
  // input (flag 0), and only then is SetInSignal called.
  AddStandard("Своя", kOdd);
  setup_->ReInitBoxFrameIn();
  Choose(7);
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetInSignal(625x768)"});
  EXPECT_EQ(Calls("CheckSignalFields"), std::vector<std::string>{"CheckSignalFields(625x768,0)"});
  EXPECT_EQ(Combo()->currentText(), "CCIR");  // what the simulated device kept
  EXPECT_EQ(setup_->Win[TDeviceSetup::WinCapture].EditLeft->text(), QString::number(proxy_.Left()));
  EXPECT_EQ(setup_->Win[TDeviceSetup::WinCapture].EditWidth->text(), QString::number(proxy_.Width()));
}

// This getter replaces the proxy's capture-mode getter and puts the window into the output-active
// case.
int32_t VM_CALL OutputActiveMode() { return 17; }

TEST_F(FrameFormatTest, WithTheOutputActiveASignalPassesBothChecksAndTheOutputFollows) {
  proxy_.CaptureMode = &OutputActiveMode;
  AddStandard("Своя", kOdd);
  setup_->ReInitBoxFrameIn();
  spy::calls.clear();
  EXPECT_TRUE(setup_->SetInSignal(kOdd));
  // Both the input check (0) and the output check (1) pass before the input is set; the output is
  // then checked again and set.
  const std::vector<std::string> expected = {"CheckSignalFields(625x768,0)", "CheckSignalFields(625x768,1)",
                                             "SetInSignal(625x768)", "CheckSignalFields(625x768,1)",
                                             "SetOutSignal(625x768)"};
  std::vector<std::string> all;
  // The spy records other calls as well, so only the check and set calls are kept for the
  // comparison.
  for (const std::string &c : spy::calls)
    if (c.rfind("CheckSignalFields", 0) == 0 || c.rfind("SetInSignal", 0) == 0 || c.rfind("SetOutSignal", 0) == 0)
      all.push_back(c);
  EXPECT_EQ(all, expected);

  spy::calls.clear();  // a signal the output refuses is not applied to the input either
  EXPECT_FALSE(setup_->SetInSignal(Standards.Items[4].Signal));
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  EXPECT_EQ(dialogs_.texts(), std::vector<QString>{kNotSupported});
}

TEST_F(FrameFormatTest, TheEditorAppliesThroughTheWindowAndItsTableChangesShowAfterwards) {
  Report(kOdd, Standards.Items[0].Signal);
  setup_->ReInitBoxFrameIn();
  // The editor opens on the unknown input signal. NTSC is refused with one message, CCIR is
  // applied at once, and row 7, the unknown signal, is applied too; that accounts for the two
  // SetInSignal calls.
  dialogs_.scripts["EditSignal"] = [this](plat::Form &) {
    EXPECT_EQ(editor_->ListBox->currentItem()->text(), "Неизвестный сигнал");
    editor_->ListBox->setCurrentRow(4);  // NTSC: refused at once
    editor_->ButApplyClick();
    EXPECT_EQ(dialogs_.texts(), std::vector<QString>{kNotSupported});
    editor_->ListBox->setCurrentRow(0);  // CCIR: applied at once
    editor_->ButApplyClick();
    EXPECT_EQ(Calls(), std::vector<std::string>{"SetInSignal(625x768)"});
    editor_->ListBox->setCurrentRow(7);
    editor_->ButApplyClick();
    editor_->ButExitClick();
  };
  setup_->ButStandartInClick();
  EXPECT_EQ(dialogs_.modalForms, std::vector<QString>{"EditSignal"});
  ASSERT_EQ(Standards.Count, 8);
  EXPECT_EQ(Combo()->count(), 8);
  EXPECT_EQ(Combo()->currentText(), "Неизвестный сигнал");  // a shared entry now names it
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetInSignal(625x768)", "SetInSignal(625x768)"}));
}

// The output editor starts from kOdd, so the entry it adds at index 7 carries kOdd's ActiveOffset
// of 100. Applying row 0 checks with the output flag 1 and calls SetOutSignal.
TEST_F(FrameFormatTest, TheOutputEditorStartsFromTheOutputSignal) {
  Report(Standards.Items[0].Signal, kOdd);
  setup_->ReInitBoxFrameOut();
  dialogs_.scripts["EditSignal"] = [this](plat::Form &) {
    editor_->ListBox->setCurrentRow(0);
    editor_->ButApplyClick();
  };
  setup_->ButStandartOutClick();
  EXPECT_EQ(StandardName(Standards.Items[7]), "Неизвестный сигнал");
  EXPECT_EQ(Standards.Items[7].Signal.ActiveOffset, 100);
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetOutSignal(625x768)"});
  EXPECT_EQ(Calls("CheckSignalFields"), std::vector<std::string>{"CheckSignalFields(625x768,1)"});
  EXPECT_EQ(Combo(true)->currentText(), "Неизвестный сигнал");
  EXPECT_EQ(Combo()->currentText(), "CCIR");
}

// Button1Click reapplies the device's input signal with no field check. That resets the width from
// 640 back to 768, refreshes the capture edits and sets WinChanged.
TEST_F(FrameFormatTest, RestoreReappliesTheInputSignalAndMarksTheWindowChanged) {
  proxy_.SetWidth(640);
  proxy_.SetLeft(16);
  setup_->ReInitWidth();
  spy::calls.clear();
  setup_->Button1Click();
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetInSignal(625x768)"});
  EXPECT_EQ(Calls("CheckSignalFields"), std::vector<std::string>{});
  EXPECT_EQ(proxy_.Width(), 768);
  EXPECT_EQ(setup_->Win[TDeviceSetup::WinCapture].EditWidth->text(), "768");
  EXPECT_TRUE(setup_->WinChanged);
}

float VM_CALL NtscRate() { return 29.97f; }

// A rate of 29.97 keeps the same eight-character form: "  29.970".
TEST_F(FrameFormatTest, FrameRateKeepsItsLeadingBlanks) {
  proxy_.FreqFrame = &NtscRate;
  setup_->ReInitBoxFrameIn();
  EXPECT_EQ(setup_->SignalIn.StFreqFrame->text(), "  29.970");
}

}  // namespace
