// The capture, strobe and output window controls of the device settings window on the
// simulated device: what each control asks of the device, what it shows afterwards, and
// where WinChanged is set.
#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "device_setup_spy.h"
#include "up_down.h"

namespace {

using D = zyproxy::TZy5nnDevice;
using GetFn = int32_t(VM_CALL *)();
constexpr auto kCapture = TDeviceSetup::WinCapture, kStrobe = TDeviceSetup::WinStrobe,
               kOutput = TDeviceSetup::WinOutput;

class WindowControlsTest : public SetupWindowTest {
 protected:
  // Returns the live controls of one window by reference, so the checks read the very widgets the
  // settings window keeps in its Win array.
  TDeviceSetup::TWinControls &W(TDeviceSetup::TWin w) { return setup_->Win[w]; }
  // Types `text` into the edit and leaves it.
  void Take(const char *edit, const QString &text) {
    auto *e = Find<setupctl::TNumEdit>(edit);
    e->setText(text);
    // OnExit runs what leaving the edit runs: the text is parsed and passed to the device, and the
    // edit is rewritten, without any focus change being needed.
    e->OnExit();
  }
  // The setter calls, a repeat of the same call counted once: a track bar that the window
  // moves to the kept value passes that value on again.
  static std::vector<std::string> DistinctCalls() {
    std::vector<std::string> c = Calls();
    // std::unique drops only adjacent repeats: SetLeft(5), SetLeft(5), SetTop(2) becomes
    // SetLeft(5), SetTop(2), but two calls of one setter with another call between them both stay.
    c.erase(std::unique(c.begin(), c.end()), c.end());
    return c;
  }
};

// The simulated device counts Left and Top from the active area, so its ranges reach below
// zero, and its output window cannot move; the cases take their values from its limits.
TEST_F(WindowControlsTest, EditsWriteTheDeviceAndShowWhatItKept) {
  // Each case types one text into one edit and expects either no setter call or that single call;
  // either way the edit must then show the device's value.
  struct Case {
    const char *edit;
    std::string text;
    std::string call;  // the setter call, or empty for none
    // A pointer to the proxy member that holds the getter function; the check reads that member
    // from proxy_ and calls it.
    GetFn D::*shown;   // the device value the edit shows afterwards
    bool winChanged;
  };
  // The range cases are built from the device's own limits, so they hold for whatever limits the
  // simulated device reports.
  const auto n = [](int32_t v) { return std::to_string(v); };
  // A $ or 0x prefix reads as hexadecimal ($2 is 2, 0x20 is 32); letters, an inner space or an
  // empty text give no call, and values outside the range are dropped unless the device clamps
  // them itself. Left, Top, Width and Height set WinChanged even when nothing reached the device;
  // the line-length, strobe and output edits do not.
  const Case cases[] = {
      {"EditLeft", n(proxy_.LeftMax()), "SetLeft(" + n(proxy_.LeftMax()) + ")", &D::Left, true},
      {"EditLeft", n(proxy_.LeftMax() + 24), "", &D::Left, true},  // outside the range: dropped
      {"EditLeft", n(proxy_.LeftMin() - 1), "", &D::Left, true},
      {"EditLeft", n(proxy_.LeftMin()), "SetLeft(" + n(proxy_.LeftMin()) + ")", &D::Left, true},
      {"EditTop", "$2", "SetTop(2)", &D::Top, true},
      {"EditTop", "abc", "", &D::Top, true},
      {"EditWidth", "1000", "SetWidth(1000)", &D::Width, true},  // passed as typed, clamped by the device
      {"EditWidth", "", "", &D::Width, true},
      {"EditHeight", "100", "SetHeight(100)", &D::Height, true},
      {"EditHeight", "1 00", "", &D::Height, true},
      {"EditLenLine", "900", "SetLenLine(900)", &D::LenLine, false},
      {"EditLenLine", "x", "", &D::LenLine, false},
      {"EditLeftStb", "-16", "SetLeftStb(-16)", &D::LeftStb, false},
      {"EditTopStb", "100000", "", &D::TopStb, false},
      {"EditWidthStb", "200", "SetWidthStb(200)", &D::WidthStb, false},
      {"EditHeightStb", "0x20", "SetHeightStb(32)", &D::HeightStb, false},
      {"EditLeftOut", "0", "", &D::LeftOut, false},
      {"EditLeftOut", n(proxy_.LeftMinOut()), "SetLeftOut(" + n(proxy_.LeftMinOut()) + ")", &D::LeftOut, false},
      {"EditTopOut", "?", "", &D::TopOut, false},
      {"EditWidthOut", "100", "SetWidthOut(100)", &D::WidthOut, false},
      {"EditHeightOut", "-8", "SetHeightOut(-8)", &D::HeightOut, false},
      {"EditLenLineOut", "2000", "SetLenLineOut(2000)", &D::LenLineOut, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " \"" + c.text + "\"");
    spy::calls.clear();
    // The log and the flag are reset per case, so a call or flag left by an earlier case cannot
    // pass for this one's.
    setup_->WinChanged = false;
    Take(c.edit, QString::fromStdString(c.text));
    const std::vector<std::string> expected = c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call};
    EXPECT_EQ(DistinctCalls(), expected);
    // A dropped text is replaced by the device's current value, not left as typed.
    EXPECT_EQ(Find<setupctl::TNumEdit>(c.edit)->text(), QString::number((proxy_.*c.shown)()));
    EXPECT_EQ(setup_->WinChanged, c.winChanged);
  }
}

TEST_F(WindowControlsTest, AWidthTypedBeyondTheLimitShowsTheKeptWidthEverywhere) {
  Take("EditWidth", "1000");
  // After the clamp, the edit, the up-down and the Left bar must all agree with the width the
  // device kept; the Left bar's maximum is read from the device again because it moves with the
  // width.
  const auto &c = W(kCapture);
  EXPECT_LE(proxy_.Width(), proxy_.WidthMax());
  EXPECT_EQ(c.EditWidth->text(), QString::number(proxy_.Width()));
  EXPECT_EQ(c.UpDownWidth->Position(), proxy_.Width());
  EXPECT_EQ(c.TrBarLeft->maximum(), proxy_.LeftMax());
  EXPECT_EQ(c.TrBarLeft->value(), proxy_.Left());
  EXPECT_EQ(c.EditLeft->text(), QString::number(proxy_.Left()));

  Take("EditWidth", "512");  // a smaller window leaves room to move it
  EXPECT_EQ(c.TrBarLeft->maximum(), proxy_.LeftMax());
  EXPECT_GT(proxy_.LeftMax(), 0);
}

TEST_F(WindowControlsTest, EnterTakesTheValueAndIsSwallowed) {
  auto *edit = W(kCapture).EditTop;
  edit->setText("2");
  // A Return key carrying \r as its text, as a keyboard sends it; the edit must accept the event
  // so it goes no further.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(edit, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(DistinctCalls(), std::vector<std::string>{"SetTop(2)"});
  EXPECT_EQ(W(kCapture).TrBarTop->value(), proxy_.Top());
  // A digit is not taken: it is only appended, so the text becomes the kept Top followed by 1 and
  // the log still holds one distinct call.
  QKeyEvent digit(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
  QApplication::sendEvent(edit, &digit);
  EXPECT_EQ(DistinctCalls().size(), 1u);  // other keys only edit
  EXPECT_EQ(edit->text(), QString::number(proxy_.Top()) + "1");
}

TEST_F(WindowControlsTest, UpDownsRefuseStepsOutsideTheDevicesRange) {
  // 5000 puts the width at the device's upper limit, so the up-down starts at its maximum.
  Take("EditWidth", "5000");
  spy::calls.clear();
  setup_->WinChanged = false;
  auto *up = W(kCapture).UpDownWidth;
  const int16_t atMax = up->Position();
  // A step up past the maximum is refused before reaching the device: the position stays, and no
  // call and no WinChanged follow.
  up->Step(true);
  EXPECT_EQ(up->Position(), atMax);
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  EXPECT_FALSE(setup_->WinChanged);

  // A step down moves by the increment of 16 and takes the edit's path: the device call, the edit
  // text and the Left bar's range are all updated.
  up->Step(false);
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetWidth(" + std::to_string(atMax - 16) + ")"});
  EXPECT_EQ(up->Position(), atMax - 16);
  EXPECT_EQ(W(kCapture).EditWidth->text(), QString::number(atMax - 16));
  EXPECT_EQ(W(kCapture).TrBarLeft->maximum(), proxy_.LeftMax());
  EXPECT_TRUE(setup_->WinChanged);

  spy::calls.clear();
  setup_->WinChanged = false;
  W(kStrobe).UpDownHeight->Step(false);  // the strobe's height: no WinChanged
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetHeightStb(" + std::to_string(W(kStrobe).UpDownHeight->Position()) + ")"});
  // The strobe's Top bar range is read from TopMaxStb again after the height step.
  EXPECT_EQ(W(kStrobe).TrBarTop->maximum(), proxy_.TopMaxStb());
  EXPECT_FALSE(setup_->WinChanged);
}

TEST_F(WindowControlsTest, TrackBarsReachTheDeviceOnlyOutsideARefresh) {
  // The windows move behind the settings window's back: the refreshes move the track bars
  // to the new values without handing them back to the device.
  proxy_.SetWidth(512), proxy_.SetLeft(proxy_.LeftMax());
  proxy_.SetHeight(400), proxy_.SetTop(proxy_.TopMax());
  proxy_.SetWidthStb(128), proxy_.SetLeftStb(proxy_.LeftMaxStb());
  proxy_.SetHeightStb(100), proxy_.SetTopStb(proxy_.TopMaxStb());
  // Clearing here drops the test's own setter calls, so only what the refreshes call is left in
  // the log.
  spy::calls.clear();
  // Each ReInit moves the track bars to the device's new values; the bars' change handlers must
  // not pass them back as setter calls or set WinChanged.
  setup_->ReInitWidth();
  setup_->ReInitHeight();
  setup_->ReInitWidthStb();
  setup_->ReInitHeightStb();
  setup_->ReInitWidthOut();
  setup_->ReInitHeightOut();
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  EXPECT_FALSE(setup_->WinChanged);
  EXPECT_EQ(W(kCapture).TrBarLeft->value(), proxy_.Left());
  EXPECT_EQ(W(kCapture).TrBarTop->value(), proxy_.Top());
  EXPECT_EQ(W(kStrobe).TrBarLeft->value(), proxy_.LeftStb());
  EXPECT_EQ(W(kStrobe).TrBarTop->value(), proxy_.TopStb());

  // A 512 width leaves room to move the capture window, so the Left bar can take 32.
  Take("EditWidth", "512");
  spy::calls.clear();
  setup_->WinChanged = false;
  // A move made outside any refresh reaches the device and sets WinChanged for the capture window.
  W(kCapture).TrBarLeft->setValue(32);
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetLeft(32)"});
  EXPECT_EQ(W(kCapture).EditLeft->text(), QString::number(proxy_.Left()));
  EXPECT_TRUE(setup_->WinChanged);

  spy::calls.clear();
  setup_->WinChanged = false;
  setup_->TrBarLenLineChange(kCapture);  // the simulated device has one line length only
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetLenLine(944)"});
  EXPECT_FALSE(setup_->WinChanged);
  // The log still holds SetLenLine(944), so only its last entry is checked; the strobe's bar
  // leaves WinChanged clear as well.
  W(kStrobe).TrBarLeft->setValue(-10);
  EXPECT_EQ(Calls().back(), "SetLeftStb(-10)");
  EXPECT_FALSE(setup_->WinChanged);
}

TEST_F(WindowControlsTest, RefreshShowsTheDevicesValuesAndPixelClock) {
  const auto &c = W(kCapture);
  // The capture up-downs take their limits from the device and step by 16 in width and 2 in
  // height.
  EXPECT_EQ(c.UpDownWidth->Min(), proxy_.WidthMin());
  EXPECT_EQ(c.UpDownWidth->Max(), proxy_.WidthMax());
  EXPECT_EQ(c.UpDownWidth->Increment(), 16);
  EXPECT_EQ(c.UpDownHeight->Increment(), 2);
  EXPECT_EQ(c.TrBarTop->maximum(), proxy_.TopMax());
  EXPECT_EQ(c.TrBarLenLine->value(), 944);
  EXPECT_EQ(c.EditHeight->text(), QString::number(proxy_.Height()));
  // The pixel clock is shown with two decimals in the capture and output windows; the strobe
  // window has no such label, so its StFreq is null.
  EXPECT_EQ(c.StFreq->text(), "14.75");
  EXPECT_EQ(W(kOutput).StFreq->text(), "14.75");
  EXPECT_EQ(W(kStrobe).StFreq, nullptr);
  EXPECT_EQ(W(kStrobe).EditWidth->text(), QString::number(proxy_.WidthStb()));
}

// The proxy's FreqPixel takes a function address, so the replacement is a free function with the
// device's calling convention.
float VM_CALL SlowClock() { return 7500000.0f; }

TEST_F(WindowControlsTest, APixelClockBelowTenIsRightAligned) {
  proxy_.FreqPixel = &SlowClock;
  // 7 500 000 shows as 7.50, padded with one space to the five characters of 14.75.
  setup_->ReInitWidth();
  EXPECT_EQ(W(kCapture).StFreq->text(), " 7.50");
}

// An output signal of its own, smaller than the input's.
void VM_CALL NtscOut(TTvSignal *s) { *s = {-1, 63450, 780, 525, 640, 480, 100, 22, 0, 0}; }

TEST_F(WindowControlsTest, CentreAndDefaultButtons) {
  proxy_.GetOutSignal = &NtscOut;  // the output's "Восстановить" still takes the input's active area
  // The expected list holds the setter calls first and the centring calls after, since the check
  // joins its two filtered lists in that order whatever order the calls were made in.
  struct Case {
    const char *button;
    std::vector<std::string> calls;
    bool winChanged;
  };
  const Case cases[] = {
      {"ButWinToCentre", {"WinToCentre()"}, true},
      {"ButWinStbToCentre", {"WinStbToCentre()"}, false},
      {"ButWinOutToCentre", {"WinOutToCentre()"}, false},
      {"ButWinDefault", {"SetWidth(768)", "SetHeight(576)", "SetLeft(0)", "SetTop(0)"}, true},
      {"ButWinStbDefault", {"SetWidthStb(384)", "SetHeightStb(288)", "WinStbToCentre()"}, false},
      {"ButWinOutDefault", {"SetWidthOut(768)", "SetHeightOut(576)", "SetLeftOut(0)", "SetTopOut(0)"}, false},
  };
  for (const Case &c : cases) {
    // Each case starts from a capture width of 512 and a strobe width of 128 with the panel
    // refreshed, so every default has a change to make.
    proxy_.SetWidth(512), proxy_.SetWidthStb(128);
    setup_->InitPanel();
    spy::calls.clear();
    setup_->WinChanged = false;
    Find<QPushButton>(c.button)->click();
    // The setter and centring calls are taken apart and joined setters first, so the order between
    // the two groups is not checked, only within each.
    std::vector<std::string> calls = Calls("Set"), centring = Calls("Win");
    calls.insert(calls.end(), centring.begin(), centring.end());
    EXPECT_EQ(calls, c.calls) << c.button;
    EXPECT_EQ(setup_->WinChanged, c.winChanged) << c.button;
  }
  // The strobe default: half the active area, centred; the window shows it.
  ASSERT_EQ(proxy_.WidthStb(), 128);
  // From WidthStb 128 the strobe default sets half the active area, 384 by 288 against the capture
  // default's 768 by 576, and the edits show the new values.
  Find<QPushButton>("ButWinStbDefault")->click();
  EXPECT_EQ(proxy_.WidthStb(), 384);
  EXPECT_EQ(proxy_.HeightStb(), 288);
  EXPECT_EQ(W(kStrobe).EditWidth->text(), "384");
  EXPECT_EQ(W(kStrobe).EditLeft->text(), QString::number(proxy_.LeftStb()));
  // The capture default: the whole active area.
  ASSERT_EQ(proxy_.Width(), 512);
  Find<QPushButton>("ButWinDefault")->click();
  EXPECT_EQ(proxy_.Width(), 768);
  EXPECT_EQ(W(kCapture).EditWidth->text(), "768");
}

void VM_CALL StrobeModeThree(TDeviceInfo *info);
// GetDeviceInfo takes a bare function address, so the real getter is kept in this global for the
// wrapper to call.
PZyxxxDevice_GetDeviceInfo realInfo;
void VM_CALL StrobeModeThree(TDeviceInfo *info) {
  // Every field is filled from the real device first, so only StrobeMode differs.
  realInfo(info);
  info->StrobeMode = 3;
}

TEST_F(WindowControlsTest, StrobeDefaultInModeThreeTakesTheCaptureSizeInPlace) {
  // The real getter has to be saved before the proxy's is replaced; saved afterwards, the wrapper
  // would call itself.
  realInfo = proxy_.GetDeviceInfo;
  proxy_.GetDeviceInfo = &StrobeModeThree;
  proxy_.SetWidth(512);
  proxy_.SetHeight(400);
  spy::calls.clear();
  // In mode 3 the strobe default copies the capture window's 512 by 400 size and makes no centring
  // call.
  setup_->ButWinStbDefaultClick();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetWidthStb(512)", "SetHeightStb(400)"}));
  EXPECT_EQ(Calls("Win"), std::vector<std::string>{});
}

TEST_F(WindowControlsTest, CheckBoxesWriteTheirStateAndShowTheDevices) {
  auto *rect = Find<QCheckBox>("ChBoxStrobeRect");
  auto *fields = Find<QCheckBox>("CbOneFieldMode");
  auto *screenOff = Find<QCheckBox>("CbScreenOff");
  EXPECT_FALSE(rect->isEnabled());  // the simulated device draws no strobe frame
  // The boxes read only the low byte of the device values; Screen off is ticked when ShowOut's low
  // byte is zero.
  EXPECT_EQ(rect->isChecked(), (proxy_.ShowStrobeRect() & 0xFF) != 0);
  EXPECT_EQ(screenOff->isChecked(), (proxy_.ShowOut() & 0xFF) == 0);
  // Each box is flipped once, so exactly one setter call per box is expected, in the order they
  // were flipped.
  rect->setChecked(!rect->isChecked());
  fields->setChecked(!fields->isChecked());
  screenOff->setChecked(!screenOff->isChecked());  // a ticked box turns the output off
  // Screen off writes the opposite of its tick: a ticked box sends SetShowOut(0).
  const auto bit = [](QCheckBox *b, bool invert = false) { return b->isChecked() != invert ? "1)" : "0)"; };
  const std::vector<std::string> expected = {std::string("SetShowStrobeRect(") + bit(rect),
                                             std::string("SetOneFieldMode(") + bit(fields),
                                             std::string("SetShowOut(") + bit(screenOff, true)};
  EXPECT_EQ(Calls(), expected);

  setup_->InitOutputWindowControls();  // the boxes show what the device kept
  EXPECT_EQ(fields->isChecked(), (proxy_.OneFieldMode() & 0xFF) != 0);
  EXPECT_EQ(screenOff->isChecked(), (proxy_.ShowOut() & 0xFF) == 0);
}

TEST_F(WindowControlsTest, StrobeControlsFollowTheDevicesWindowCount) {
  for (const char *name : {"TrBarLeftStb", "EditWidthStb", "UpDownHeightStb", "ButWinStbDefault", "ButWinStbToCentre"})
    EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
  // Starts from what the device reports and changes only the window count and control flags before
  // the strobe refresh.
  TDeviceInfo info{};
  proxy_.GetDeviceInfo(&info);
  info.WindowsCount = 1;
  info.ControlFlags = 8;
  // With one window the strobe controls are disabled; with the flags at 8 the strobe frame box,
  // disabled at start, is expected enabled, and the capture edits stay enabled.
  setup_->InitStrobeWindowControls(info);
  for (const char *name : {"TrBarTopStb", "EditLeftStb", "UpDownWidthStb", "ButWinStbDefault", "ButWinStbToCentre"})
    EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
  EXPECT_TRUE(Find<QWidget>("ChBoxStrobeRect")->isEnabled());
  EXPECT_TRUE(W(kCapture).EditLeft->isEnabled());
}

TEST_F(WindowControlsTest, GetLeftTopPlacesTheSmallerRectangleByTheOffsetBars) {
  int32_t left = -1, top = -1;
  // With auto-align on the smaller rectangle is centred in the free space: 768 - 640 = 128 gives
  // left 64, 576 - 480 = 96 gives top 48, and the bars' maxima and OfsRangeX become the free
  // space.
  setup_->ChBoxAutoAlign->setChecked(true);
  setup_->GetLeftTop(left, top, 640, 480, 768, 576);
  EXPECT_EQ(left, 64);
  EXPECT_EQ(top, 48);
  EXPECT_EQ(setup_->TrBarOfsLeft->maximum(), 128);
  EXPECT_EQ(setup_->TrBarOfsTop->maximum(), 96);
  EXPECT_EQ(setup_->OfsRangeX, 128);
  EXPECT_EQ(setup_->StLeft->text(), "64");
  EXPECT_EQ(setup_->StTop->text(), "48");

  setup_->ChBoxAutoAlign->setChecked(false);
  // With auto-align off the Left bar's own value, 100, is used; the Top bar keeps the 48 set
  // before, now inside a range of 576 - 500 = 76.
  setup_->TrBarOfsLeft->setValue(100);
  setup_->GetLeftTop(left, top, 768, 576, 640, 500);  // the other way round: the same free space
  EXPECT_EQ(left, 100);
  EXPECT_EQ(top, 48);
  EXPECT_EQ(setup_->OfsRangeY, 76);
  EXPECT_EQ(setup_->TrBarOfsTop->maximum(), 76);

  // Equal sizes leave no free space: both offsets are 0 and the bars are disabled.
  setup_->GetLeftTop(left, top, 768, 576, 768, 576);  // no free space: the bars are disabled
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  EXPECT_FALSE(setup_->TrBarOfsLeft->isEnabled());
  EXPECT_EQ(setup_->StLeft->text(), "0");
  // The free space between widths 2 and INT32_MAX is INT32_MAX - 2, which the Left bar takes as
  // its maximum without wrapping.
  setup_->GetLeftTop(left, top, 2, 2, INT32_MAX, INT32_MIN);  // extreme sizes do not overflow
  EXPECT_TRUE(setup_->TrBarOfsLeft->isEnabled());
  EXPECT_EQ(setup_->TrBarOfsLeft->maximum(), INT32_MAX - 2);

  setup_->TrBarOfsLeft->setValue(7);
  // Auto centre moves the Left bar from 7 to half its range, (INT32_MAX - 2) / 2 by integer
  // division.
  setup_->ButAutoCentreClick();
  EXPECT_EQ(setup_->TrBarOfsLeft->value(), (INT32_MAX - 2) / 2);
  EXPECT_EQ(Calls(), std::vector<std::string>{});  // nothing of this reaches the device
}

}  // namespace
