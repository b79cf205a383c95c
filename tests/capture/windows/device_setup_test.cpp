// The device settings window on the simulated device opened through the proxy, with some
// of the proxy's entries replaced by fakes where a case needs a device that keeps or
// refuses what the simulated one does not: the values shown after InitPanel, what each
// control writes and shows back, the numeric edit rule, notifications, WinChanged, the ADC
// range display, the automatic brightness and Execute.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "device_setup_form.h"
#include "setup_controls.h"
#include "test_paths.h"
#include "wait_for.h"
#include "zy_proxy.h"

namespace {

// What the fakes see and hold; the proxy's entries are plain function pointers, so their
// stand-ins are captureless lambdas that reach this through a global.
struct FakeState {
  // Copy of the proxy's entries taken in SetUp before any is replaced, so RECORD and FAKE_SETTING
  // forward to or mimic the simulated device even after proxy_'s own entry has been overwritten.
  zyproxy::TZy5nnDevice real;             // the simulated device's own entries
  // Called on the record after the simulated device has filled it; left empty, the record passes
  // through unchanged.
  std::function<void(TDeviceInfo &)> info;  // patches the description record
  // Read with operator[], so a setting no test has stored reads 0 and is inserted as 0.
  std::map<std::string, int32_t> values;  // settings held by fakes
  std::vector<std::string> calls;         // "Name value" of every recorded call
  // Codes the window passed to OnNotify, in order.
  std::vector<int32_t> notified;
  // e.g. log("SetADCBits", 10) appends "SetADCBits 10".
  void log(const char *name, int64_t v) { calls.push_back(std::string(name) + " " + std::to_string(v)); }
  // Counts the calls whose text starts with prefix; "Set" counts every setter, whether recorded or
  // faked.
  int count(const std::string &prefix) const {
    int n = 0;
    for (const std::string &c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
} g;

// Installed as OnNotify in SetUp. It only appends, so clearing g.notified is the caller's job,
// which Open does.
void RecordNotify(int32_t code) { g.notified.push_back(code); }

// Records every call of setter Name and passes it on to the simulated device.
#define RECORD(proxy, Name)                  \
  (proxy).Name = [](auto v) {                \
    g.log(#Name, static_cast<int64_t>(v));   \
    return g.real.Name(v);                   \
  }
// Setting Name held by the fake: Set<Name> records and stores, <Name> reads back.
#define FAKE_SETTING(proxy, Name)                                    \
  (proxy).Set##Name = [](auto v) {                                   \
    g.log("Set" #Name, static_cast<int64_t>(v));                     \
    g.values[#Name] = static_cast<int32_t>(v);                       \
    return decltype(g.real.Set##Name(v))(1);                         \
  };                                                                 \
  (proxy).Name = [] { return decltype(g.real.Name())(g.values[#Name]); }

// Each test builds a fresh window on the opened simulated device. The window receives the device
// only through Open, Fill or an explicit SetDevice.
class DeviceSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset first, so the fakes, logs, stored values and info patch of the previous test are gone
    // before this test's entries are set.
    g = FakeState{};
    ASSERT_TRUE(proxy_.LoadDeviceLibrary(BinPath("Zy310vx.so")));
    ASSERT_EQ(proxy_.Open("ZY310VX0", "BASE_FIRMWARE"), 0);
    // The copy must come after Open and before the GetDeviceInfo replacement below. Otherwise
    // g.real would hold the wrapper, and the wrapper would call itself.
    g.real = proxy_;
    // Every test gets this wrapper. Setting g.info before the window reads the description
    // (SetDevice, a ReInit call, Execute) changes what the window sees without touching the
    // device.
    proxy_.GetDeviceInfo = [](TDeviceInfo *i) {
      g.real.GetDeviceInfo(i);
      if (g.info) g.info(*i);
    };
    // The window is created with no device; the Execute and SetDevice tests rely on starting from
    // that state.
    w_ = plat::CreateForm<TDeviceSetup>(nullptr);
    w_->OnNotify = &RecordNotify;
    // Only stored here; the window gets the device at the first Fill or SetDevice.
    device_ = &proxy_;
  }
  void TearDown() override {
    plat::FreeForm(w_);
    proxy_.Close();
    proxy_.UnloadDeviceLibrary();
  }

  // The window takes the device and is filled, as the main window's start-up and Execute do.
  // What the filling itself called and sent is forgotten.
  void Open() {
    // Fill, then the logs are cleared, so expectations about g.calls and g.notified cover only
    // what the test itself does.
    Fill();
    g.calls.clear();
    g.notified.clear();
  }
  void Fill() {
    // Tests call Fill alone when they want to check the calls made while filling.
    w_->SetDevice(device_);
    w_->InitPanel();
  }

  template <class T>
  T *Find(const char *name) {
    T *c = w_->findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // sendEvent delivers synchronously, so the handler has already run when Key returns.
  static void Key(QWidget *target, Qt::Key key, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
  }
  // Commits by Return: the whole text is set at once, then a single Return key event follows.
  static void Enter(QLineEdit *edit, const QString &text) {
    edit->setText(text);
    Key(edit, Qt::Key_Return, "\r");
  }
  // Commits by losing focus: the edit gets a FocusOut event without focus actually moving anywhere
  // else.
  static void Leave(QLineEdit *edit, const QString &text) {
    edit->setText(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
  }

  zyproxy::TZy5nnDevice proxy_;
  zyproxy::TZy5nnDevice *device_ = nullptr;
  TDeviceSetup *w_ = nullptr;
};

TEST_F(DeviceSetupTest, WindowHasItsPagesAndHiddenGroups) {
  EXPECT_EQ(w_->windowTitle(), "Настройка видеопроцессора");
  EXPECT_EQ(w_->size(), QSize(255, 574));
  QTabWidget *pages = w_->PageControlIn;
  ASSERT_EQ(pages->count(), 4);
  const char *names[] = {"TsADC", "TsFrame", "TsWorqing", "TsStrob"};
  const char *captions[] = {"Главная", "Сигнал", "Обрабтка", "Строб"};
  // Only the fourth page, the strobe page, has its tab hidden.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pages->widget(i)->objectName(), names[i]);
    EXPECT_EQ(pages->tabText(i), QString::fromUtf8(captions[i]));
    EXPECT_EQ(pages->isTabVisible(i), i != 3);
  }
  EXPECT_EQ(pages->currentIndex(), 2) << "the processing page is active at creation";
  // These groups are children of the window itself, not of a page. They sit at x 268, beyond the
  // window's width of 255, and are hidden.
  for (const char *name : {"BoxFrameOut", "BoxWinOut", "BoxBitsOut", "BoxImagePos"}) {
    QGroupBox *box = Find<QGroupBox>(name);
    EXPECT_EQ(box->parentWidget(), w_) << name;
    EXPECT_EQ(box->x(), 268) << name;
    EXPECT_TRUE(box->isHidden()) << name;
  }
  EXPECT_TRUE(Find<QGroupBox>("BoxWinStb")->isHidden());
  EXPECT_EQ(Find<QGroupBox>("BoxFrameOut")->title(), " Параметры сигнала  ");
  QStringList formats;
  // The captions are gathered in order, so the comparison checks both the texts and their order.
  for (int i = 0; i < w_->BoxFormatFrame->count(); ++i) formats << w_->BoxFormatFrame->itemText(i);
  EXPECT_EQ(formats, QStringList({"Полный кадр", "1-е (нечетное) поле", "2-е (четное) поле", "1-е поле + 2-е поле"}));
}

TEST_F(DeviceSetupTest, InitPanelShowsTheDeviceAndChangesNothingInIt) {
  // Set before RECORD, so these writes are not logged and the log holds only what filling the
  // window does.
  proxy_.SetBrightness(200);
  proxy_.SetContrast(17);
  proxy_.SetVideoIn(3);
  RECORD(proxy_, SetBrightness);
  Fill();
  EXPECT_TRUE(w_->VideoIn->isEnabled());
  EXPECT_TRUE(w_->RbVideoIn[proxy_.VideoIn() - 1]->isChecked());
  EXPECT_EQ(w_->TrBarBright->maximum(), 255);
  EXPECT_EQ(w_->TrBarBright->value(), 200);
  EXPECT_EQ(w_->EditBright->text(), "200");
  EXPECT_EQ(w_->EditContrast->text(), "17");
  EXPECT_EQ(proxy_.Brightness(), 200);
  // An empty log passes too; any SetBrightness made during filling must carry the device's own
  // 200.
  for (const std::string &c : g.calls) EXPECT_EQ(c, "SetBrightness 200") << "only the device's own value comes back";
  EXPECT_TRUE(w_->Rb8bit->isChecked());
  EXPECT_TRUE(w_->Rb8bit->isEnabled());
  // The simulated device's description offers 8 bits only, so the deeper radios are disabled.
  for (QRadioButton *rb : {w_->Rb10bit, w_->Rb12bit, w_->Rb14bit}) EXPECT_FALSE(rb->isEnabled());
  EXPECT_EQ(w_->StADCmin->text(), "0");
  EXPECT_EQ(w_->StADCmax->text(), "0");
  EXPECT_EQ(w_->TrBarMinMax->maximum(), 255);
  EXPECT_FALSE(w_->ButAdd->isEnabled());
  EXPECT_EQ(w_->BoxDivider->currentText(), "1");
  EXPECT_TRUE(w_->Rb8bitOut->isChecked());
  EXPECT_TRUE(w_->Dsp.Rb[0]->isChecked());
  EXPECT_FALSE(w_->Dsp.Rb[0]->isEnabled()) << "the simulated device has no DSP operations";
  EXPECT_TRUE(w_->BoxFormatFrame->isEnabled());
  // The format box index equals the device's fields mode, read back through the proxy.
  EXPECT_EQ(w_->BoxFormatFrame->currentIndex(), proxy_.FieldsShowMode());
}

TEST_F(DeviceSetupTest, BarsAndEditsWriteTheDeviceAndShowWhatItKept) {
  Open();
  // Each row types text into an edit, commits it by Return or by focus loss, and names the value
  // the device ends up with. "$40", "x1F", "0X2a" and "0x10" read as hexadecimal (64, 31, 42 and
  // 16), a leading space or sign is accepted, and "300" ends at 255, the bar's maximum.
  struct Row {
    const char *edit;
    const char *text;
    bool byEnter;
    int32_t kept;
  } rows[] = {
      {"EditBright", "300", true, 255},  {"EditBright", "$40", true, 64},   {"EditBright", " -5", false, 0},
      {"EditBright", "x1F", true, 31},   {"EditBright", "0X2a", false, 42}, {"EditContrast", "0x10", true, 16},
      {"EditContrast", "+99", false, 99}, {"EditContrast", "$FFFFFFFF", true, 0},
  };
  for (const Row &r : rows) {
    auto *edit = Find<setupctl::TNumEdit>(r.edit);
    // The two edits are told apart by pointer, to pick which device getter and which bar to check.
    const bool bright = edit == w_->EditBright;
    (r.byEnter ? Enter : Leave)(edit, r.text);
    // After each commit the device value, the edit text and the bar all show the same kept number.
    EXPECT_EQ(bright ? proxy_.Brightness() : proxy_.Contrast(), r.kept) << r.edit << " " << r.text;
    EXPECT_EQ(edit->text(), QString::number(r.kept)) << r.text;
    EXPECT_EQ((bright ? w_->TrBarBright : w_->TrBarContrast)->value(), r.kept) << r.text;
  }
  // Moving the bar directly also writes the device and rewrites the edit.
  w_->TrBarBright->setValue(10);
  EXPECT_EQ(proxy_.Brightness(), 10);
  EXPECT_EQ(w_->EditBright->text(), "10");
}

TEST_F(DeviceSetupTest, TextThatIsNoNumberSendsNothingAndShowsTheDeviceValue) {
  Open();
  // Set before RECORD, so this write of 33 is not logged.
  proxy_.SetBrightness(33);  // changed behind the window's back
  RECORD(proxy_, SetBrightness);
  // Letters, an empty text, trailing junk, a bare hex prefix, a number beyond int32 and an inner
  // space are each rejected. The edit calls no setter for any of them and shows the device's 33
  // again.
  for (const char *text : {"abc", "", "12abc", "0x", "99999999999", "1 2"}) {
    Enter(w_->EditBright, text);
    EXPECT_EQ(w_->EditBright->text(), "33") << text;
  }
  Leave(w_->EditBright, "junk");
  EXPECT_EQ(w_->EditBright->text(), "33");
  // The bar followed the device once, and its handler applied the device's own value.
  EXPECT_EQ(w_->TrBarBright->value(), 33);
  EXPECT_EQ(g.calls, std::vector<std::string>{"SetBrightness 33"});
  EXPECT_EQ(proxy_.Brightness(), 33);
}

TEST_F(DeviceSetupTest, OtherKeysPassThroughAndOnlyEnterIsSwallowed) {
  Open();
  RECORD(proxy_, SetBrightness);
  // The cursor is placed after "1", so the typed 5 lands at the end.
  w_->EditBright->setText("1");
  w_->EditBright->setCursorPosition(1);
  Key(w_->EditBright, Qt::Key_5, "5");
  EXPECT_EQ(w_->EditBright->text(), "15");
  // Typing alone commits nothing.
  EXPECT_TRUE(g.calls.empty());
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(w_->EditBright, &enter);
  // The accepted Return key event is swallowed by the edit, so it is not passed on to parent
  // widgets.
  EXPECT_TRUE(enter.isAccepted());
  // The edit's value, then the bar's handler as the bar moves to what the device kept.
  EXPECT_EQ(g.calls, (std::vector<std::string>{"SetBrightness 15", "SetBrightness 15"}));
}

TEST_F(DeviceSetupTest, AutoButtonMovesBothBarsThroughTheWindowMessage) {
  Open();
  // The bars are moved away first, so the checks below see values that came from the device.
  w_->TrBarBright->setValue(5);
  w_->TrBarContrast->setValue(6);
  w_->ButAutoBrgContr->click();  // the simulated device sets 128 and 64 and calls back once
  EXPECT_EQ(w_->TrBarBright->value(), 128);
  EXPECT_EQ(w_->TrBarContrast->value(), 64);
  EXPECT_EQ(w_->EditBright->text(), "128");
  EXPECT_EQ(w_->EditContrast->text(), "64");
}

TEST_F(DeviceSetupTest, CallbackFromAnotherThreadIsHandledInTheWindowsThread) {
  Open();
  proxy_.SetBrightness(77);
  proxy_.SetContrast(78);
  std::atomic<bool> done{false};
  uint8_t keepGoing = 0xA5;
  // The callback is called from a separate thread, as the device's own callback would be.
  // Afterwards the bars are expected to show the device's 77 and 78.
  std::thread device([&] {
    AutoBrightContrastCallback(InputNoSignal, 0, &keepGoing);
    done = true;
  });
  // Waits until the thread has returned from the callback; handled is false if that takes longer
  // than WaitFor allows.
  const bool handled = WaitFor([&] { return done.load(); });
  device.join();
  ASSERT_TRUE(handled);
  EXPECT_EQ(w_->TrBarBright->value(), 77);
  EXPECT_EQ(w_->EditContrast->text(), "78");
  EXPECT_EQ(keepGoing, 0xA5) << "the Continue byte is left alone";
}

TEST_F(DeviceSetupTest, RefusedBitDepthFallsBackToEightBitsWithOneNotification) {
  g.info = [](TDeviceInfo &i) { i.AdcBitsMask = 0xF; };  // offered, yet the converter keeps 8
  // Both setters are recorded and still forwarded, so the simulated device really does refuse the
  // 10 bits.
  RECORD(proxy_, SetADCBits);
  RECORD(proxy_, SetImageBits);
  Open();
  w_->Rb10bit->click();
  EXPECT_TRUE(w_->Rb8bit->isChecked());
  EXPECT_FALSE(w_->Rb10bit->isChecked());
  EXPECT_EQ(proxy_.ADCBits(), 8);
  EXPECT_EQ(proxy_.ImageBits(), 8);
  // The window writes the clicked depth to both converters, then writes 8 to both once the device
  // keeps 8.
  EXPECT_EQ(g.calls, (std::vector<std::string>{"SetADCBits 10", "SetImageBits 10", "SetADCBits 8", "SetImageBits 8"}));
  // One notification, with code 8, covers the whole exchange rather than one per write.
  EXPECT_EQ(g.notified, std::vector<int32_t>{8});
}

TEST_F(DeviceSetupTest, AcceptedBitDepthLeadsTheOutputBitsOnlyWhileTheOutputRuns) {
  // All four settings are held by fakes that keep any value, so every clicked depth here is
  // accepted.
  FAKE_SETTING(proxy_, ADCBits);
  FAKE_SETTING(proxy_, ImageBits);
  FAKE_SETTING(proxy_, DACBits);
  FAKE_SETTING(proxy_, CaptureMode);
  proxy_.DACMax = [] { return int32_t{14}; };
  g.info = [](TDeviceInfo &i) { i.AdcBitsMask = 0xF; };
  // Starts at 8, so the click in each row changes the depth.
  g.values["ADCBits"] = 8;
  Open();
  // Each row sets the capture mode, clicks a depth and lists the expected writes. In modes 17, 28
  // and 25 a SetDACBits follows; in modes 16 and 29 it does not. The 12-bit row expects 14, the
  // value the DACMax fake returns.
  struct Row {
    int32_t mode;
    QRadioButton *TDeviceSetup::*radio;
    std::vector<std::string> calls;
  } rows[] = {
      {17, &TDeviceSetup::Rb12bit, {"SetADCBits 12", "SetImageBits 12", "SetDACBits 14"}},
      {16, &TDeviceSetup::Rb14bit, {"SetADCBits 14", "SetImageBits 14"}},
      {28, &TDeviceSetup::Rb8bit, {"SetADCBits 8", "SetImageBits 8", "SetDACBits 8"}},
      {29, &TDeviceSetup::Rb10bit, {"SetADCBits 10", "SetImageBits 10"}},
      {25, &TDeviceSetup::Rb14bit, {"SetADCBits 14", "SetImageBits 14", "SetDACBits 14"}},
  };
  for (const Row &r : rows) {
    g.values["CaptureMode"] = r.mode;
    g.calls.clear();
    g.notified.clear();
    (w_->*r.radio)->click();
    EXPECT_EQ(g.calls, r.calls) << r.mode;
    // Whatever the mode, each click sends code 8 exactly once.
    EXPECT_EQ(g.notified, std::vector<int32_t>{8}) << r.mode;
  }
}

TEST_F(DeviceSetupTest, NotificationsGoOutOnlyWhenSet) {
  FAKE_SETTING(proxy_, DspOperation);
  FAKE_SETTING(proxy_, DspOperationStb);
  // Both panels report the bank-subtraction operation.
  g.values["DspOperation"] = g.values["DspOperationStb"] = DspSubBank;
  Open();
  w_->Dsp.ButClear->click();
  w_->Dsp.ButWrite->click();
  w_->Dsp.ButOpen->click();  // no file format for a bank: nothing
  w_->DspStb.ButClear->click();
  w_->DspStb.ButWrite->click();
  w_->DspStb.ButOpen->click();
  // Traced in click order: main Clear sends 0, main Write sends 1, main Open sends nothing, strobe
  // Clear sends 4, strobe Write sends 5 and strobe Open sends 6.
  EXPECT_EQ(g.notified, (std::vector<int32_t>{0, 1, 4, 5, 6}));
  // With OnNotify cleared the clicks still run but send nothing, so the count stays at five.
  w_->OnNotify = nullptr;
  w_->Dsp.ButClear->click();
  w_->DspStb.ButOpen->click();
  EXPECT_EQ(g.notified.size(), 5u);
}

TEST_F(DeviceSetupTest, WinChangedIsSetByTheAreaAndTheReflectionOnly) {
  // Strobe statistics are offered, so the strobe-area radio can be clicked.
  g.info = [](TDeviceInfo &i) { i.StatFlags = 1; };
  Open();
  // The rows run in order on one window. Brightness, format and divider leave WinChanged clear;
  // the reflection box and the two area radios set it.
  struct Row {
    const char *what;
    std::function<void()> act;
    bool sets;
  } rows[] = {
      {"brightness", [this] { w_->TrBarBright->setValue(50); }, false},
      {"format", [this] { w_->BoxFormatFrame->setCurrentIndex(1), emit w_->BoxFormatFrame->activated(1); }, false},
      {"divider", [this] { Enter(w_->BoxDivider->lineEdit(), "2"); }, false},
      {"reflection", [this] { w_->ChBoxVertReflection->click(); }, true},
      {"strobe area", [this] { w_->RbStatInStrobe->click(); }, true},
      {"frame area", [this] { w_->RbStatInFrame->click(); }, true},
  };
  for (const Row &r : rows) {
    // Cleared before each row, so every row is judged on its own.
    w_->WinChanged = false;
    r.act();
    EXPECT_EQ(w_->WinChanged, r.sets) << r.what;
  }
  // The last row chose the frame area, which is 0.
  EXPECT_EQ(w_->StatArea, 0);
  // After the single click on the reflection box, the low byte of the device's InverseOrderLines
  // reads 1.
  EXPECT_EQ(proxy_.InverseOrderLines() & 0xFF, 1u);
}

TEST_F(DeviceSetupTest, SetStatAreaFollowsWhatTheDeviceOffers) {
  Open();
  // Without StatFlags the device offers no strobe statistics, so 1 is not taken and the frame area
  // stays.
  w_->SetStatArea(1);
  EXPECT_EQ(w_->StatArea, 0) << "no strobe statistics";
  EXPECT_TRUE(w_->RbStatInFrame->isChecked());
  g.info = [](TDeviceInfo &i) { i.StatFlags = 1; };
  // Re-reads the description through the g.info patch just set.
  w_->ReInitStatBox();
  w_->WinChanged = false;
  w_->SetStatArea(1);
  EXPECT_EQ(w_->StatArea, 1);
  EXPECT_TRUE(w_->RbStatInStrobe->isChecked());
  EXPECT_TRUE(w_->WinChanged);
  w_->WinChanged = false;
  w_->SetStatArea(5);  // already checked: the handler still runs
  EXPECT_EQ(w_->StatArea, 1);
  EXPECT_TRUE(w_->WinChanged);
}

TEST_F(DeviceSetupTest, AdcRangeShowsShiftedValuesAndMarksTheEnds) {
  FAKE_SETTING(proxy_, ADCBits);
  FAKE_SETTING(proxy_, StatisticsChanel);
  // Each row sets MaxLevel and the fake's ADCBits, then shows a range. With MaxLevel 255 the
  // values shift left by ADCBits − 8, e.g. 255 at 10 bits shows 1020 on a bar of 1020. The shift
  // is 0 below 8 bits and at most 16, so at 40 bits 1 shows 65536. With MaxLevel 1023 the values
  // show unshifted.
  struct Row {
    int32_t maxLevel, bits, lo, hi;
    int barMax;
    const char *loText, *hiText;
    bool loRed, hiRed;
  } rows[] = {
      {255, 10, 0, 255, 1020, "0", "1020", true, true},
      {255, 8, 3, 200, 255, "3", "200", false, false},
      {1023, 10, 10, 1023, 1023, "10", "1023", false, true},
      {1023, 8, 1, 255, 255, "1", "255", false, true},
      // Bit counts no converter has: no shift below 8 bits, at most 16 above.
      {255, INT32_MIN, 0, 255, 255, "0", "255", true, true},
      {255, 40, 1, 2, 255 << 16, "65536", "131072", false, false},
      {1023, INT32_MIN, 0, 1023, 255, "0", "1023", true, false},
  };
  // Open runs once; the rows then change only MaxLevel and the fake's bits before calling
  // SetMinMax.
  Open();
  // The colour an unmarked text has.
  const QColor normal = QApplication::palette().color(QPalette::WindowText);
  for (const Row &r : rows) {
    w_->MaxLevel = r.maxLevel;
    g.values["ADCBits"] = r.bits;
    w_->SetMinMax(r.lo, r.hi);
    EXPECT_EQ(w_->TrBarMinMax->maximum(), r.barMax) << r.maxLevel << "/" << r.bits;
    EXPECT_EQ(w_->StADCmin->text(), r.loText);
    EXPECT_EQ(w_->StADCmax->text(), r.hiText);
    // The bar's selection ends at the number shown as the maximum.
    EXPECT_EQ(w_->TrBarMinMax->SelEnd(), w_->StADCmax->text().toInt());
    // In every row the minimum is red exactly when it shows 0, and the maximum is red exactly when
    // it equals the bar's maximum. So the last row's 1023 on a bar of 255 stays normal.
    EXPECT_EQ(w_->StADCmin->palette().color(QPalette::WindowText), r.loRed ? QColor(Qt::red) : normal);
    EXPECT_EQ(w_->StADCmax->palette().color(QPalette::WindowText), r.hiRed ? QColor(Qt::red) : normal);
  }
}

// The columns of the bar's picture that show the selection colour, first and last.
std::pair<int, int> SelectionColumns(QWidget *bar) {
  // The bar is rendered to an image, and a column counts when any of its pixels equals the
  // highlight colour exactly; (-1, -1) means no column does.
  const QImage img = bar->grab().toImage();
  const QRgb mark = bar->palette().highlight().color().rgb();
  int first = -1, last = -1;
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y)
      if (img.pixel(x, y) == mark) {
        if (first < 0) first = x;
        last = x;
        // One matching pixel is enough for a column, so the scan moves on to the next column.
        break;
      }
  return {first, last};
}

TEST_F(DeviceSetupTest, AdcRangeBeyondTheBarIsDrawnUpToItsEnds) {
  FAKE_SETTING(proxy_, ADCBits);
  g.values["ADCBits"] = 10;
  Open();
  w_->MaxLevel = 1023;
  // The range 0 to 1023 at 10 bits with MaxLevel 1023 fills the bar, giving the reference columns.
  w_->SetMinMax(0, 1023);
  const auto whole = SelectionColumns(w_->TrBarMinMax);
  ASSERT_GE(whole.first, 0) << "the full range is drawn";
  // Numbers no sample can have: the texts show them, the bar is marked from end to end.
  for (int32_t hi : {15'000'000, INT32_MAX}) {
    // INT32_MAX is paired with INT32_MIN, so both ends lie far outside the bar; 15,000,000 keeps 0
    // as its low end.
    w_->SetMinMax(hi == INT32_MAX ? INT32_MIN : 0, hi);
    EXPECT_EQ(w_->StADCmax->text(), QString::number(hi));
    // The first and last highlighted columns match the full range, so the drawing stops at the
    // bar's ends.
    EXPECT_EQ(SelectionColumns(w_->TrBarMinMax), whole) << hi;
  }
}

TEST_F(DeviceSetupTest, ExecuteShowsTheWindowOrTheDevicesOwnPanel) {
  // Logs mode × 10 + reserved, e.g. mode 1 with reserved 0 logs "ShowControlPanel 10", and stores
  // whether a parent was passed.
  proxy_.ShowControlPanel = [](void *parent, int32_t mode, int32_t reserved) {
    g.log("ShowControlPanel", mode * 10 + reserved);
    g.values["parent"] = parent != nullptr;
    return 0;
  };
  // There is no device yet, so Execute shows nothing.
  w_->Execute();
  EXPECT_FALSE(w_->isVisible()) << "no device yet";
  w_->InitPanel();
  w_->SetMinMax(1, 2);
  // Without a device, neither InitPanel nor SetMinMax touches the caption.
  EXPECT_EQ(w_->StADCmin->text(), "Минимум") << "without a device nothing is filled";

  // With PanelFlags 0x18, Execute hands over to the device's panel with mode 1 and a parent. The
  // window stays hidden and StatArea reads -1.
  g.info = [](TDeviceInfo &i) { i.PanelFlags = 0x18; };
  w_->SetDevice(device_);
  w_->Execute();
  EXPECT_FALSE(w_->isVisible());
  EXPECT_EQ(w_->StatArea, -1);
  EXPECT_EQ(g.calls, std::vector<std::string>{"ShowControlPanel 10"});
  EXPECT_EQ(g.values["parent"], 1);

  g.calls.clear();
  // With 0x08 the window itself is shown, and the Add button opens the device's panel with mode 0.
  g.info = [](TDeviceInfo &i) { i.PanelFlags = 0x08; };
  w_->Execute();
  EXPECT_TRUE(w_->isVisible());
  ASSERT_TRUE(w_->ButAdd->isEnabled());
  w_->ButAdd->click();
  EXPECT_EQ(g.calls, std::vector<std::string>{"ShowControlPanel 0"});
}

TEST_F(DeviceSetupTest, SetDeviceTakesTheProxyHeldAtTheCall) {
  g.info = [](TDeviceInfo &i) { i.MaxLevel = 1023, i.StatFlags = 1; };
  // SetDevice gets a pointer variable that is cleared right after, so the window must have taken
  // the proxy at the call.
  zyproxy::TZy5nnDevice *held = &proxy_;
  w_->SetDevice(held);
  held = nullptr;
  // These are read from the patched description during SetDevice itself, with no InitPanel.
  EXPECT_EQ(w_->MaxLevel, 1023);
  EXPECT_TRUE(w_->RbStatInStrobe->isEnabled());
  EXPECT_TRUE(w_->HasDevice());
  EXPECT_EQ(&w_->Dev(), &proxy_);
}

// When its device goes, the window is given none: it hides while it still holds the old
// proxy, and from then on no control, operated by hand or from code, reaches a device or
// changes what the window shows. A handler that called the device would crash here.
TEST_F(DeviceSetupTest, WithoutADeviceTheWindowHidesAndNoControlDoesAnything) {
  Open();
  w_->show();
  zyproxy::TZy5nnDevice *const none = nullptr;
  w_->SetDevice(none);
  // SetDevice itself hides the window.
  EXPECT_FALSE(w_->isVisible());
  ASSERT_FALSE(w_->HasDevice());
  for (QWidget *c : w_->findChildren<QWidget *>()) c->setEnabled(true);  // disabled ones too

  // Each numeric edit commits both ways; with no device to read back, the typed text stays as
  // typed.
  for (setupctl::TNumEdit *e : w_->findChildren<setupctl::TNumEdit *>()) {
    Enter(e, "77");
    EXPECT_EQ(e->text(), "77") << e->objectName().toStdString();
    Leave(e, "78");
    EXPECT_EQ(e->text(), "78") << e->objectName().toStdString();
  }
  w_->Dsp.EditContrMul->setText("5");  // this edit shows the device's factor whatever is typed
  EXPECT_EQ(w_->Dsp.EditContrMul->text(), "5");
  // Each slider jumps to the end it is not at, so every one of them reports a change.
  for (QSlider *bar : w_->findChildren<QSlider *>()) bar->setValue(bar->value() == bar->maximum() ? bar->minimum() : bar->maximum());
  for (QComboBox *box : w_->findChildren<QComboBox *>())
    for (int i = 0; i < box->count(); ++i) {
      box->setCurrentIndex(i);
      // setCurrentIndex does not emit activated, so the signal is sent by hand for each item.
      emit box->activated(i);
    }
  for (QAbstractButton *b : w_->findChildren<QAbstractButton *>()) b->click();  // up-down arrows too
  // The brightness-contrast message is delivered directly, as if the device had called back.
  plat::Message m{TDeviceSetup::WM_BRIGHTCONTRAST, 0, 0, 0};
  w_->BrightContrastChange(m);
  // Execute without a device must not show the window either.
  w_->Execute();

  EXPECT_FALSE(w_->isVisible());
  EXPECT_EQ(w_->EditBright->text(), "78") << "no device's value came back";
  // The up-down arrows were clicked, yet the capture width still shows the 78 typed last.
  EXPECT_EQ(w_->Win[TDeviceSetup::WinCapture].EditWidth->text(), "78") << "no up-down step was taken";
  EXPECT_TRUE(g.notified.empty()) << "nothing was sent to the main window either";
}

TEST_F(DeviceSetupTest, SingleInputDisablesTheSelectorAndAClickSwitchesInputs) {
  RECORD(proxy_, SetVideoIn);
  // With one input only, the selector is disabled and the first radio is checked.
  g.info = [](TDeviceInfo &i) { i.InputsCount = 1; };
  Fill();
  EXPECT_FALSE(w_->VideoIn->isEnabled());
  EXPECT_TRUE(w_->RbVideoIn[0]->isChecked());
  EXPECT_TRUE(g.calls.empty()) << "filling the selector applies nothing";
  // Cleared so that Open reads the simulated device's own input count. Inputs are numbered from 1,
  // so the third radio sends 3.
  g.info = nullptr;
  Open();
  w_->RbVideoIn[2]->click();
  EXPECT_EQ(g.calls, std::vector<std::string>{"SetVideoIn 3"});
}

TEST_F(DeviceSetupTest, AccumulationListsFollowMasksAndMethods) {
  FAKE_SETTING(proxy_, AccumMethod);
  FAKE_SETTING(proxy_, AccumValue);
  // Each row gives the masks, the method and value the fakes report, the expected list with each
  // item's data, the selected index and the label. AccumMask 0x5 lists 2 and 8, so a value of 4
  // selects nothing (-1). RecurseMask 0x30002 lists 2/3 and 1/3 for method 2, 0x2 lists 1/4 for
  // method 1, and 0x10000 or method 7 leave only Off.
  struct Row {
    int32_t accumMask, recurseMask, method, value;
    QStringList items;
    std::vector<int> values;
    int selected;
    const char *label;
  } rows[] = {
      {0x5, 0, 0, 8, {"Откл.", "2", "8"}, {0, 2, 8}, 2, "Усреднение, кадров"},
      {0x5, 0, 0, 4, {"Откл.", "2", "8"}, {0, 2, 8}, -1, "Усреднение, кадров"},
      {0, 0x30002, 2, 1, {"Откл.", "2/3", "1/3"}, {0, 2, 1}, 2, "Коэффициент рекурсии"},
      {0, 0x2, 1, 0, {"Откл.", "1/4"}, {0, 4}, 0, "Коэффициент рекурсии"},
      {0, 0x10000, 2, 0, {"Откл."}, {0}, 0, "Коэффициент рекурсии"},
      {0, 0, 7, 0, {"Откл."}, {0}, 0, "Коэффициент рекурсии"},
  };
  // Static, so the captureless g.info lambda can read the row in force.
  static Row current;
  g.info = [](TDeviceInfo &i) { i.AccumMask = current.accumMask, i.RecurseMask = current.recurseMask; };
  Open();
  for (const Row &r : rows) {
    current = r;
    g.values["AccumMethod"] = r.method, g.values["AccumValue"] = r.value;
    // Refilled without Open, reading the description through g.info each time.
    w_->ReInitAccumBox();
    QComboBox *box = w_->Accum.Value;
    QStringList items;
    std::vector<int> values;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i), values.push_back(box->itemData(i).toInt());
    EXPECT_EQ(items, r.items) << r.accumMask << "/" << r.recurseMask << "/" << r.method;
    EXPECT_EQ(values, r.values);
    EXPECT_EQ(box->currentIndex(), r.selected);
    EXPECT_EQ(w_->Accum.MethodName->text(), r.label);
    // The average radio is checked only for method 0, and each radio is enabled only when its mask
    // is nonzero.
    EXPECT_EQ(w_->Accum.RbAverage->isChecked(), r.method == 0);
    EXPECT_EQ(w_->Accum.RbAverage->isEnabled(), r.accumMask != 0);
    EXPECT_EQ(w_->Accum.RbRecurse->isEnabled(), r.recurseMask != 0);
  }
  // Refilling leaves the update flag clear and calls no setter.
  EXPECT_FALSE(w_->AccumUpdating);
  EXPECT_EQ(g.count("Set"), 0) << "refills reach no setter";
}

TEST_F(DeviceSetupTest, ChoosingRecursionPicksTheMethodByTheMask) {
  FAKE_SETTING(proxy_, AccumMethod);
  FAKE_SETTING(proxy_, AccumValue);
  // Static, so the captureless g.info lambda can read each pass's mask.
  static int32_t recurseMask = 0;
  g.info = [](TDeviceInfo &i) { i.AccumMask = 1, i.RecurseMask = recurseMask; };
  for (int32_t mask : {0x30002, 0x2}) {
    recurseMask = mask;
    g.values["AccumMethod"] = 0;
    // Open refills the window and clears the log on each pass, so g.calls.at(0) is the first write
    // of this pass.
    Open();
    w_->Accum.RbRecurse->click();
    // The mask decides the method: 0x2 gives method 1 and 0x30002 gives method 2.
    EXPECT_EQ(g.calls.at(0), mask == 0x2 ? "SetAccumMethod 1" : "SetAccumMethod 2");
    QComboBox *box = w_->Accum.Value;
    box->setCurrentIndex(1);
    emit box->activated(1);
    // Index 1 is the first item after Off: 2 for 0x30002 (2/3) and 4 for 0x2 (1/4).
    EXPECT_EQ(g.calls.back(), mask == 0x2 ? "SetAccumValue 4" : "SetAccumValue 2");
    w_->Accum.RbAverage->click();
    EXPECT_EQ(g.values["AccumMethod"], 0);
  }
}

TEST_F(DeviceSetupTest, TypedAccumulationTextNamingNoItemGoesBack) {
  FAKE_SETTING(proxy_, AccumMethod);
  FAKE_SETTING(proxy_, AccumValue);
  g.info = [](TDeviceInfo &i) { i.AccumMask = 0x5; };
  g.values["AccumValue"] = 2;
  Open();
  QComboBox *box = w_->Accum.Value;
  // 17 is not in the list for mask 0x5, so the box goes back to the device's 2.
  box->lineEdit()->setText("17");
  emit box->lineEdit()->editingFinished();
  EXPECT_EQ(box->currentText(), "2");
  // 8 is in the list, so it is applied.
  box->lineEdit()->setText("8");
  emit box->lineEdit()->editingFinished();
  EXPECT_EQ(g.values["AccumValue"], 8);
}

TEST_F(DeviceSetupTest, BothAccumulationMasksZeroLeaveOnlyOff) {
  Open();
  for (const TDeviceSetup::TAccumControls *c : {&w_->Accum, &w_->AccumStb}) {
    EXPECT_FALSE(c->RbAverage->isEnabled());
    EXPECT_FALSE(c->RbRecurse->isEnabled());
    ASSERT_EQ(c->Value->count(), 1);
    EXPECT_EQ(c->Value->itemText(0), "Откл.");
  }
}

TEST_F(DeviceSetupTest, DspRadiosSendTheirCodesAndControlsFollowTheKeptOperation) {
  RECORD(proxy_, SetDspOperation);
  // Every DSP operation is offered, with a level range up to 100.
  g.info = [](TDeviceInfo &i) { i.DspMask = 0x7F, i.DspLevelMax = 100; };
  Open();
  // These are forwarded to the simulated device; the log shows codes 6, 7 and 2 for the three
  // radios.
  const char *names[] = {"RbDspOr", "RbDspXor", "RbDspSubBack"};
  for (const char *name : names) Find<QRadioButton>(name)->click();
  EXPECT_EQ(g.calls, (std::vector<std::string>{"SetDspOperation 6", "SetDspOperation 7", "SetDspOperation 2"}));
  // The simulated device keeps operation 0: the clicked radio stays, the rest follows 0.
  EXPECT_TRUE(Find<QRadioButton>("RbDspSubBack")->isChecked());
  EXPECT_FALSE(w_->Dsp.TrBarLevel->isEnabled());
  EXPECT_FALSE(w_->Dsp.EditLevel->isEnabled());
  for (QPushButton *b : {w_->Dsp.ButOpen, w_->Dsp.ButWrite, w_->Dsp.ButClear}) EXPECT_FALSE(b->isEnabled());
}

TEST_F(DeviceSetupTest, DspLevelAndBankFollowAKeptOperation) {
  // Fakes keep the operation and level, unlike the simulated device.
  FAKE_SETTING(proxy_, DspOperation);
  FAKE_SETTING(proxy_, DspLevel);
  g.info = [](TDeviceInfo &i) { i.DspMask = 0x7F, i.DspLevelMax = 100; };
  Open();
  w_->Dsp.Rb[DspSubBackground]->click();
  EXPECT_TRUE(w_->Dsp.TrBarLevel->isEnabled());
  EXPECT_TRUE(w_->Dsp.ButWrite->isEnabled());
  EXPECT_EQ(w_->Dsp.TrBarLevel->maximum(), 100);
  // "$30" is hexadecimal 48.
  Enter(w_->Dsp.EditLevel, "$30");
  EXPECT_EQ(g.values["DspLevel"], 48);
  EXPECT_EQ(w_->Dsp.TrBarLevel->value(), 48);
  // Passed on unchecked; the bar then clamps the shown value and its handler applies that.
  Enter(w_->Dsp.EditLevel, "500");
  // The second-to-last call is the edit's unchecked 500; the last is the bar's handler applying
  // its clamped 100.
  EXPECT_EQ(g.calls.at(g.calls.size() - 2), "SetDspLevel 500");
  EXPECT_EQ(g.values["DspLevel"], 100);
  EXPECT_EQ(w_->Dsp.EditLevel->text(), "100");
  // Field averaging enables neither the level nor bank writing.
  w_->Dsp.Rb[DspFieldAverage]->click();
  EXPECT_FALSE(w_->Dsp.TrBarLevel->isEnabled());
  EXPECT_FALSE(w_->Dsp.ButWrite->isEnabled());
  // A bank operation enables Clear but not the level.
  w_->Dsp.Rb[DspXorBank]->click();
  EXPECT_TRUE(w_->Dsp.ButClear->isEnabled());
  EXPECT_FALSE(w_->Dsp.EditLevel->isEnabled());
}

TEST_F(DeviceSetupTest, ContrastMultiplierShowsPowersOfTwoAndTakesNoInput) {
  FAKE_SETTING(proxy_, ContrastMul);
  FAKE_SETTING(proxy_, ContrastOfs);
  // The multiplier is enabled on the main panel only, with a maximum of 7 and offsets up to 255.
  g.info = [](TDeviceInfo &i) { i.ControlFlags = 1, i.ContrastMulMax = 7, i.ContrastOfsMax = 255; };
  Open();
  EXPECT_TRUE(w_->Dsp.TrBarContrMul->isEnabled());
  EXPECT_FALSE(w_->DspStb.TrBarContrMul->isEnabled());
  // The edit shows 2 to the power of the bar's value: 0 gives 1, and 3 below gives 8.
  EXPECT_EQ(w_->Dsp.EditContrMul->text(), "1");
  // Setting the text directly is undone at once.
  w_->Dsp.EditContrMul->setText("77");
  EXPECT_EQ(w_->Dsp.EditContrMul->text(), "1");
  w_->Dsp.TrBarContrMul->setValue(3);
  EXPECT_EQ(g.values["ContrastMul"], 3);
  EXPECT_EQ(w_->Dsp.EditContrMul->text(), "8");
  // "0x20" is 32 and moves the offset bar there.
  Enter(w_->Dsp.EditContrOfs, "0x20");
  EXPECT_EQ(g.values["ContrastOfs"], 32);
  EXPECT_EQ(w_->Dsp.TrBarContrOfs->value(), 32);
  // A rejected text returns to the stored 32.
  Leave(w_->Dsp.EditContrOfs, "?");
  EXPECT_EQ(w_->Dsp.EditContrOfs->text(), "32");
}

TEST_F(DeviceSetupTest, CaptureRangeBoxesKeepEachOthersBit) {
  FAKE_SETTING(proxy_, CaptureRange);
  g.values["CaptureRange"] = CaptureRangeFilter;
  Open();
  EXPECT_TRUE(w_->ChBoxCaptureRange1->isChecked());
  w_->ChBoxCaptureRange2->click();
  // Box 2 adds its bit to box 1's: 1 + 2 = 3.
  EXPECT_EQ(g.calls, std::vector<std::string>{"SetCaptureRange 3"});
  w_->ChBoxCaptureRange1->click();
  // Unticking box 1 keeps box 2's bit, 2.
  EXPECT_EQ(g.calls.back(), "SetCaptureRange 2");
}

TEST_F(DeviceSetupTest, RefusedSyncSettingsUntickThemselves) {
  RECORD(proxy_, SetExternalSyncMode);
  RECORD(proxy_, SetCaptureRange);
  Open();
  // The simulated device keeps neither setting, so each click writes 1, then 0, and the box
  // unticks.
  w_->ChBoxExternalSyncMode->click();
  w_->ChBoxCaptureRange1->click();
  EXPECT_FALSE(w_->ChBoxExternalSyncMode->isChecked());
  EXPECT_FALSE(w_->ChBoxCaptureRange1->isChecked());
  EXPECT_EQ(g.calls, (std::vector<std::string>{"SetExternalSyncMode 1", "SetExternalSyncMode 0", "SetCaptureRange 1",
                                               "SetCaptureRange 0"}));
}

TEST_F(DeviceSetupTest, DividerAppliesOnlyValidRangesAndListsWhatTheDeviceKept) {
  RECORD(proxy_, SetFreqDivider);
  Open();
  // The simulated device keeps 1, so the box shows 1, its first item.
  Enter(w_->BoxDivider->lineEdit(), "7");  // the simulated device keeps 1
  EXPECT_EQ(w_->BoxDivider->currentText(), "1");
  EXPECT_EQ(w_->BoxDivider->currentIndex(), 0);
  // 0, 1001 and a letter are not accepted and send nothing; the list stays at its 15 items.
  for (const char *text : {"0", "1001", "q"}) Enter(w_->BoxDivider->lineEdit(), text);
  EXPECT_EQ(g.calls, std::vector<std::string>{"SetFreqDivider 7"});
  EXPECT_EQ(w_->BoxDivider->count(), 15);

  // From here on the divider is held by a fake that keeps any value.
  FAKE_SETTING(proxy_, FreqDivider);
  Enter(w_->BoxDivider->lineEdit(), "7");
  ASSERT_EQ(w_->BoxDivider->count(), 16);
  // An accepted value missing from the list is appended after the last item, 100, not sorted in.
  EXPECT_EQ(w_->BoxDivider->itemText(15), "7");
  EXPECT_EQ(w_->BoxDivider->itemText(14), "100");
  EXPECT_EQ(w_->BoxDivider->currentIndex(), 15);
  // 1000 is accepted, the upper end of the range here.
  w_->SetDivider(1000);
  EXPECT_EQ(w_->GetDivider(), 1000);
  EXPECT_EQ(w_->BoxDivider->currentText(), "1000");
  w_->BoxDivider->setCurrentIndex(7);
  // Item 7 carries 10, which is applied.
  emit w_->BoxDivider->activated(7);
  EXPECT_EQ(g.values["FreqDivider"], 10);
}

TEST_F(DeviceSetupTest, ProgressiveInputDisablesTheFormatBoxWhichStillShowsTheMode) {
  // The simulated device's signal with Interlaced forced to 0, i.e. a progressive input.
  proxy_.GetInSignal = [](TTvSignal *s) {
    g.real.GetInSignal(s);
    s->Interlaced = 0;
  };
  FAKE_SETTING(proxy_, FieldsShowMode);
  g.values["FieldsShowMode"] = 2;
  Open();
  // The box is disabled for a progressive input while still showing the stored mode 2.
  EXPECT_FALSE(w_->BoxFormatFrame->isEnabled());
  EXPECT_EQ(w_->BoxFormatFrame->currentIndex(), 2);
}

TEST_F(DeviceSetupTest, OutputBitsShowTheDevicesAndRestoreSendsTheSameSignal) {
  FAKE_SETTING(proxy_, DACBits);
  g.values["DACBits"] = 12;
  // With mask 0x5 the 10-bit output radio is disabled.
  g.info = [](TDeviceInfo &i) { i.DacBitsMask = 0x5; };
  Open();
  EXPECT_TRUE(w_->Rb12bitOut->isChecked());
  EXPECT_FALSE(w_->Rb10bitOut->isEnabled());
  w_->Rb8bitOut->click();
  EXPECT_EQ(g.values["DACBits"], 8);
  g.values["DACBits"] = 9;  // a depth no radio has
  // After 9 is stored, the handler is called with no sender and unchecks every radio.
  w_->RbxxbitOutClick(nullptr);
  for (QRadioButton *rb : {w_->Rb8bitOut, w_->Rb10bitOut, w_->Rb12bitOut, w_->Rb14bitOut}) EXPECT_FALSE(rb->isChecked());

  // Static, so the captureless fake can store the signal it received.
  static TTvSignal sent{};
  proxy_.SetOutSignal = [](TTvSignal s) -> VmBool {
    sent = s;
    return 1;
  };
  w_->ButRestoreOut->click();
  TTvSignal out{};
  proxy_.GetOutSignal(&out);
  // Restore sends exactly the signal GetOutSignal returns, compared byte for byte.
  EXPECT_EQ(std::memcmp(&sent, &out, sizeof out), 0);
}

}  // namespace
