// The sample host's window against fake capture libraries: start-up and refusal, the
// recording controls and the slider browser, the live and stored frame callbacks, and the
// window buttons.
#include "form1.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <memory>

#include "fake_capture.h"
#include "recording_dialogs.h"
#include "vm_controls.h"

namespace {

// The window title of a refused library. An accepted one adds " - " and the version text, as in
// the tests below.
const QString kCaption = QString::fromUtf8("Пример использования библиотеки  Vidmora.so");

// An 8-bit frame whose line y holds the value (y * 7 + x) & 0xFF at column x.
std::vector<uint8_t> Pattern(int32_t w, int32_t h) {
  std::vector<uint8_t> f(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) f[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(y * 7 + x);
  return f;
}

// Only the red channel of a canvas pixel is compared against the pattern value.
int Gray(const QImage &canvas, int x, int y) { return qRed(canvas.pixel(x, y)); }

// Members are destroyed in reverse order. The form goes first and closes the device while the fake
// library is still loaded and the dialogs still catch messages.
class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fake.loaded());
    fake.state().LibraryVersion = 0x0A000100;
    form = std::make_unique<TForm1>(fake.path());
    ASSERT_TRUE(form->Connected());
    form->show();  // paint boxes get their canvas at the first show
    // Drops the calls of the start-up, so each test's log holds only what it caused.
    fake.clearLog();
  }

  // Finds a child by object name. A missing one fails the test, naming the control.
  template <class T>
  T *control(const char *name) {
    T *c = form->findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  QString text(const char *name) { return control<QLabel>(name)->text(); }
  void click(const char *name) { control<QPushButton>(name)->click(); }
  // index counts from 0, so window 2 is button BitBtn3.
  QColor captionColor(int index) {
    return control<QPushButton>(("BitBtn" + std::to_string(index + 1)).c_str())->palette().color(QPalette::ButtonText);
  }
  const QImage &canvas(const char *name) { return control<plat::PaintBox>(name)->Canvas(); }

  // Records n stored frames of the pattern, then presses "Стоп запись".
  void StopWithFrames(int32_t n, int32_t w = 64, int32_t h = 48) {
    TFakeVmState &s = fake.state();
    s.CountFrames = n;
    s.StoredWidth = w, s.StoredHeight = h, s.StoredBits = 8, s.StoredInputStatus = 2;
    const std::vector<uint8_t> f = Pattern(w, h);
    std::memcpy(s.StoredFrame, f.data(), f.size());
    click("Button6");
  }

  RecordingDialogs dialogs;
  FakeCapture fake{"fakevm_ok.so"};
  std::unique_ptr<TForm1> form;
};

// Each byte becomes one number, highest byte first. For example 0x0102032C gives 1, 2, 3 and 0x2C
// = 44.
TEST(VersionToTextTest, FourBytesHighestFirst) {
  const std::pair<uint32_t, const char *> cases[] = {
      {0x01000000u, "1.0.0.0"}, {0x02050000u, "2.5.0.0"}, {0x0102032Cu, "1.2.3.44"},
      {0u, "0.0.0.0"},          {0xFFFFFFFFu, "255.255.255.255"}, {0x0A0B0C0Du, "10.11.12.13"}};
  for (const auto &[version, text] : cases) EXPECT_EQ(VersionToText(version), text) << std::hex << version;
}

// Refused libraries: the message box, no window, nothing called but the version check.
TEST(Form1Refusal, RefusedLibraryShowsTheMessageOnly) {
  // Each of these must leave Connected false and put up exactly one message box, with the title
  // lacking a version.
  for (const char *file : {"fakevm_v00ffffff.so", "fakevm_nointerface.so", "fakevm_nolibversion.so",
                           "fakevm_nohbitmap.so", "no_such_library.so"}) {
    SCOPED_TRACE(file);
    RecordingDialogs dialogs;
    FakeCapture fake(file);
    {
      // A file that did not load leaves the fake unloaded, so the form is given the build-folder
      // path directly.
      TForm1 form(fake.loaded() ? fake.path() : BinPath(file));
      EXPECT_FALSE(form.Connected());
      ASSERT_EQ(dialogs.messages.size(), 1u);
      EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("Ошибка подключения библиотеки !"));
      EXPECT_EQ(dialogs.messages[0].caption, QString::fromUtf8("Ошибка"));
      EXPECT_EQ(form.windowTitle(), kCaption);
    }
    if (fake.loaded()) {
      EXPECT_TRUE(fake.names().empty());  // no OpenDevice, no CloseDevice
    }
  }
}

// This library is accepted. Its reported version 0x01000000 appears in the title, and OpenDevice
// gets 1 as its first argument.
TEST(Form1Accept, NewerInterfaceIsAccepted) {
  RecordingDialogs dialogs;
  FakeCapture fake("fakevm_v02000000.so");
  fake.state().LibraryVersion = 0x01000000;
  {
    TForm1 form(fake.path());
    EXPECT_TRUE(form.Connected());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form.windowTitle(), kCaption + " - 1.0.0.0");
  }
  EXPECT_EQ(fake.names(), (std::vector<std::string>{"OpenDevice", "LibraryVersion", "CloseDevice"}));
  EXPECT_EQ(fake.calls("OpenDevice")[0].Args[0], 1);  // ShowWizard
}

// All six figures start at "0", and the slider starts disabled at 0. Both paint boxes and their
// canvases are 384 x 288.
TEST_F(Form1Test, StartsWithItsControlsAtTheirStartValues) {
  EXPECT_EQ(form->windowTitle(), kCaption + " - 10.0.1.0");
  EXPECT_EQ(form->size(), QSize(817, 542));
  for (const char *name : {"StaticText1", "StaticText2", "StaticText3", "StaticText4", "StaticText5", "StaticText6"})
    EXPECT_EQ(text(name), "0") << name;
  auto *slider = control<QSlider>("TrBar");
  EXPECT_FALSE(slider->isEnabled());
  EXPECT_EQ(slider->value(), 0);
  EXPECT_FALSE(control<QCheckBox>("StayOnTop")->isChecked());
  const std::pair<const char *, const char *> captions[] = {
      {"Button1", "Захват"},      {"Button2", "Стоп"},   {"Button3", "Запись"},   {"Button4", "Пауза"},
      {"Button5", "Продолжить"}, {"Button6", "Стоп запись"}, {"Button11", "Вверх"}, {"Button8", "Влево"},
      {"Button7", "Вправо"},      {"Button12", "Вниз"},  {"BitBtn1", "0"},       {"BitBtn5", "4"},
      {"BitBtn6", "0"},           {"BitBtn10", "4"}};
  for (const auto &[name, caption] : captions) EXPECT_EQ(control<QPushButton>(name)->text(), QString::fromUtf8(caption));
  for (const char *name : {"Paint", "Paint1"}) {
    EXPECT_EQ(control<plat::PaintBox>(name)->size(), QSize(384, 288)) << name;
    EXPECT_EQ(canvas(name).size(), QSize(384, 288)) << name;
  }
}

// With no frames, stopping calls only StopRec and fetches nothing. The slider stays off, and
// Paint1 keeps its old picture.
TEST_F(Form1Test, StopRecordingWithNothingRecordedLeavesTheSliderAlone) {
  const QImage before = canvas("Paint1");
  StopWithFrames(0);
  EXPECT_EQ(fake.names(), std::vector<std::string>{"StopRec"});
  auto *slider = control<QSlider>("TrBar");
  EXPECT_FALSE(slider->isEnabled());
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(canvas("Paint1"), before);
}

// The slider spans 1 to the frame count and starts at 1. Frame 1 is fetched and drawn with
// FrameToHDC, whose first four arguments are 64, 48, 8 and 1. The figures come from the fake:
// Capacity 100, count 20, RecStatus left at 0 by the fake's reset, and stored input status 2.
TEST_F(Form1Test, StopRecordingShowsFrameOneUpright) {
  fake.state().Capacity = 100;
  StopWithFrames(20);
  auto *slider = control<QSlider>("TrBar");
  EXPECT_TRUE(slider->isEnabled());
  EXPECT_EQ(slider->minimum(), 1);
  EXPECT_EQ(slider->maximum(), 20);
  EXPECT_EQ(slider->value(), 1);
  EXPECT_EQ(text("StaticText4"), "1");
  EXPECT_EQ(fake.names(), (std::vector<std::string>{"StopRec", "GetFrame", "FrameToHDC"}));
  EXPECT_EQ(fake.calls("GetFrame")[0].Args[0], 1);
  const TFakeVmCall hdc = fake.calls("FrameToHDC")[0];
  EXPECT_EQ(std::vector<int32_t>(hdc.Args, hdc.Args + 4), (std::vector<int32_t>{64, 48, 8, 1}));
  const QImage &c = canvas("Paint1");
  for (const auto &[x, y] : {std::pair{0, 0}, {63, 0}, {5, 20}, {63, 47}}) EXPECT_EQ(Gray(c, x, y), (y * 7 + x) & 0xFF);
  // Column 64 lies past the 64-pixel frame, so it keeps the box's background, the same as (300,
  // 200).
  EXPECT_NE(c.pixel(64, 0), qRgb(0, 0, 0));  // right of the frame: the box as it was
  EXPECT_EQ(c.pixel(64, 0), c.pixel(300, 200));
  EXPECT_EQ(text("StaticText1"), "100");
  EXPECT_EQ(text("StaticText2"), "20");
  EXPECT_EQ(text("StaticText3"), "0");
  EXPECT_EQ(text("StaticText6"), "2");
}

// Moving the slider fetches that frame, making the second GetFrame with 4. Starting a recording
// with 0 frames then empties the slider. At position 0 no frame is fetched.
TEST_F(Form1Test, SliderFetchesItsFrameAndPositionZeroFetchesNothing) {
  StopWithFrames(5);
  auto *slider = control<QSlider>("TrBar");
  slider->setValue(4);
  EXPECT_EQ(text("StaticText4"), "4");
  ASSERT_EQ(fake.calls("GetFrame").size(), 2u);
  EXPECT_EQ(fake.calls("GetFrame")[1].Args[0], 4);

  fake.state().Capacity = 7, fake.state().CountFrames = 0, fake.state().RecStatus = 1;
  fake.clearLog();
  click("Button3");
  EXPECT_EQ(fake.names(), std::vector<std::string>{"StartRec"});  // position 0: no GetFrame
  EXPECT_FALSE(slider->isEnabled());
  EXPECT_EQ(slider->maximum(), 0);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(text("StaticText4"), "0");
  EXPECT_EQ(text("StaticText1"), "7");
  EXPECT_EQ(text("StaticText2"), "0");
  EXPECT_EQ(text("StaticText3"), "1");
}

// Each button logs exactly its exports in this order. Button2 stops capture before recording.
TEST_F(Form1Test, RecordingButtonsCallTheirExports) {
  const std::pair<const char *, std::vector<std::string>> cases[] = {
      {"Button1", {"StartCapture"}},
      {"Button4", {"PauseRec"}},
      {"Button5", {"ContinueRec"}},
      {"Button2", {"StopCapture", "StopRec"}},
  };
  for (const auto &[button, calls] : cases) {
    fake.clearLog();
    click(button);
    EXPECT_EQ(fake.names(), calls) << button;
  }
}

// Starting capture hands the fake the addresses of both callbacks.
TEST_F(Form1Test, CaptureHandsOverTheTwoFrameCallbacks) {
  click("Button1");
  EXPECT_EQ(fake.state().FrameCallback, &PreFrameCallback);
  EXPECT_EQ(fake.state().DrawCallback, &LiveFrameCallback);
}

// The first 16 x Width bytes are cleared, never a byte past the frame, and Keep stays.
TEST_F(Form1Test, PreFrameCallbackBlanksTheTopOfTheFrame) {
  // Cleared is min(16 * Width, Width * Height * bytes per sample), with bits above 8 taking 2
  // bytes. For example 32 x 4 x 16 gives min(512, 256) = 256, and 32 x 40 x 10 gives min(512,
  // 2560) = 512.
  struct Case {
    int32_t Width, Height, Bits, Cleared;
  };
  const Case cases[] = {{32, 40, 8, 16 * 32}, {32, 40, 10, 16 * 32}, {32, 4, 8, 32 * 4},
                        {32, 4, 16, 32 * 4 * 2}, {32, 0, 8, 0},         {0, 40, 8, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << "x" << c.Bits);
    // The buffer is filled with 0xAB and has 64 spare bytes. The position of the first 0xAB
    // matching the count of zeros shows that nothing past the cleared span was touched.
    std::vector<uint8_t> buffer(32 * 40 * 2 + 64, 0xAB);
    int32_t keep = -1;
    PreFrameCallback(buffer.data(), c.Width, c.Height, c.Bits, 0, 1, &keep);
    EXPECT_EQ(keep, -1);
    const auto first = std::find(buffer.begin(), buffer.end(), 0xAB) - buffer.begin();
    EXPECT_EQ(first, c.Cleared);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), c.Cleared);
  }
  // Null data with a null Keep must return without touching anything.
  PreFrameCallback(nullptr, 32, 40, 8, 0, 0, nullptr);  // no frame: nothing to do
}

// The callback copies the frame first and converts the copy. BitmapData equals CopyDst, so
// FrameToHBITMAP works on the copy. StaticText3 and StaticText6 show the callback's own arguments
// 2 and 1, not the fake's state.
TEST_F(Form1Test, LiveFrameIsCopiedFlippedAndDrawnUpright) {
  fake.state().Capacity = 33, fake.state().CountFrames = 3;
  std::vector<uint8_t> frame = Pattern(64, 48);
  int32_t keep = 0;
  LiveFrameCallback(frame.data(), 64, 48, 8, 1, 2, &keep);
  ASSERT_EQ(fake.names(), (std::vector<std::string>{"CopyFrame", "FrameToHBITMAP"}));
  const TFakeVmCall copy = fake.calls("CopyFrame")[0];
  EXPECT_EQ(std::vector<int32_t>(copy.Args, copy.Args + 5), (std::vector<int32_t>{64, 48, 8, 1, 1}));
  EXPECT_EQ(fake.state().CopySrc, frame.data());
  EXPECT_EQ(fake.state().BitmapData, fake.state().CopyDst);
  const TFakeVmCall bmp = fake.calls("FrameToHBITMAP")[0];
  EXPECT_EQ(std::vector<int32_t>(bmp.Args, bmp.Args + 4), (std::vector<int32_t>{64, 48, 8, 0}));
  const QImage &c = canvas("Paint");
  for (const auto &[x, y] : {std::pair{0, 0}, {63, 0}, {10, 30}, {63, 47}}) EXPECT_EQ(Gray(c, x, y), (y * 7 + x) & 0xFF);
  EXPECT_EQ(text("StaticText1"), "33");
  EXPECT_EQ(text("StaticText2"), "3");
  EXPECT_EQ(text("StaticText3"), "2");
  EXPECT_EQ(text("StaticText6"), "1");
}

// The copy buffer grows to the largest frame and is then reused, never shrunk.
TEST_F(Form1Test, LiveFrameBufferOnlyGrows) {
  int32_t keep = 0;
  std::vector<uint8_t> small(64 * 48), large(128 * 96 * 2);
  LiveFrameCallback(large.data(), 128, 96, 10, 0, 0, &keep);
  void *buffer = fake.state().CopyDst;
  LiveFrameCallback(small.data(), 64, 48, 8, 0, 0, &keep);
  EXPECT_EQ(fake.state().CopyDst, buffer);
  LiveFrameCallback(large.data(), 128, 96, 10, 0, 0, &keep);
  EXPECT_EQ(fake.state().CopyDst, buffer);
  fake.clearLog();
  LiveFrameCallback(nullptr, 64, 48, 8, 0, 0, &keep);  // no frame: nothing copied
  LiveFrameCallback(small.data(), -64, 48, 8, 0, 0, &keep);
  EXPECT_TRUE(fake.calls("CopyFrame").empty());
}

// A frame larger than the box is drawn from its top-left corner; a smaller one leaves the
// rest of the box as it was.
TEST_F(Form1Test, LiveFrameIsClippedToTheBox) {
  int32_t keep = 0;
  std::vector<uint8_t> large(400 * 300, 200);
  LiveFrameCallback(large.data(), 400, 300, 8, 0, 0, &keep);
  const QImage &c = canvas("Paint");
  EXPECT_EQ(Gray(c, 383, 287), 200);
  std::vector<uint8_t> small(64 * 48, 50);
  LiveFrameCallback(small.data(), 64, 48, 8, 0, 0, &keep);
  EXPECT_EQ(Gray(c, 63, 47), 50);
  EXPECT_EQ(Gray(c, 64, 47), 200);
  EXPECT_EQ(Gray(c, 383, 287), 200);
}

// BitBtn1 to BitBtn5 show windows 0 to 4, and BitBtn6 to BitBtn10 hide them. The second ShowWindow
// argument follows StayOnTop. StaticText5 shows the last window shown, and a shown window's
// caption turns red.
TEST_F(Form1Test, ShowAndHideButtonsAndTheirCaptionColours) {
  for (int32_t index = 0; index < VM_WINDOW_COUNT; ++index) EXPECT_EQ(captionColor(index), QColor(Qt::black));
  control<QCheckBox>("StayOnTop")->setChecked(true);
  click("BitBtn3");
  control<QCheckBox>("StayOnTop")->setChecked(false);
  click("BitBtn1");
  const std::vector<TFakeVmCall> shows = fake.calls("ShowWindow");
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[0].Args[0], 2);
  EXPECT_EQ(shows[0].Args[1], 1);
  EXPECT_EQ(shows[1].Args[0], 0);
  EXPECT_EQ(shows[1].Args[1], 0);
  EXPECT_EQ(fake.state().WindowCallbacks[2], &WindowClosedCallback);
  EXPECT_EQ(text("StaticText5"), "0");
  EXPECT_EQ(captionColor(2), QColor(Qt::red));
  EXPECT_EQ(captionColor(0), QColor(Qt::red));

  // Indices outside the window range must not change any caption.
  for (int32_t index : {5, -1, 0x7FFFFFFF}) WindowClosedCallback(index, 0);  // ignored
  EXPECT_EQ(captionColor(2), QColor(Qt::red));
  EXPECT_EQ(captionColor(0), QColor(Qt::red));

  click("BitBtn8");  // hides window 2; the library reports it through the callback
  EXPECT_EQ(fake.calls("HideWindow")[0].Args[0], 2);
  EXPECT_EQ(captionColor(2), QColor(Qt::black));
  EXPECT_EQ(captionColor(0), QColor(Qt::red));
  EXPECT_EQ(captionColor(1), QColor(Qt::black));
}

// A modal window reports its closing before the show returns: its caption ends black.
TEST_F(Form1Test, ModalWindowCaptionEndsBlack) {
  // BitBtn4 shows window 3 and makes it current, so StaticText5 reads "3".
  click("BitBtn4");
  EXPECT_EQ(fake.calls("ShowWindow")[0].Args[0], 3);
  EXPECT_EQ(text("StaticText5"), "3");
  EXPECT_EQ(captionColor(3), QColor(Qt::black));
}

// The caption turns black only through the callback, not through the hide button.
TEST_F(Form1Test, HideButtonAloneLeavesTheCaptionRed) {
  // BitBtn2 shows window 1 and turns it red. With its callback slot cleared, the fake cannot
  // report the hide that BitBtn7 asks for.
  click("BitBtn2");
  fake.state().WindowCallbacks[1] = nullptr;  // a library that does not report the hiding
  click("BitBtn7");
  EXPECT_EQ(fake.calls("HideWindow")[0].Args[0], 1);
  EXPECT_EQ(captionColor(1), QColor(Qt::red));
}

// Each move reads the current window's position and writes it back shifted by 4. For example
// window 0 at (100, 50) with Button8 gives SetWindowPos(0, 96, 50). The current window is 0 until
// BitBtn4 makes it 3.
TEST_F(Form1Test, MoveButtonsActOnTheCurrentWindow) {
  TFakeVmState &s = fake.state();
  s.WindowLeft[0] = 100, s.WindowTop[0] = 50;
  s.WindowLeft[3] = 10, s.WindowTop[3] = 20;
  struct Case {
    const char *Button;
    int32_t Dx, Dy;
  };
  const Case cases[] = {{"Button8", -4, 0}, {"Button7", 4, 0}, {"Button11", 0, -4}, {"Button12", 0, 4}};
  for (int32_t window : {0, 3}) {  // window 0 before any show
    if (window == 3) click("BitBtn4");
    for (const Case &c : cases) {
      SCOPED_TRACE(c.Button);
      const int32_t left = s.WindowLeft[window], top = s.WindowTop[window];
      fake.clearLog();
      click(c.Button);
      ASSERT_EQ(fake.names(), (std::vector<std::string>{"GetWindowPos", "SetWindowPos"}));
      EXPECT_EQ(fake.calls("GetWindowPos")[0].Args[0], window);
      const TFakeVmCall set = fake.calls("SetWindowPos")[0];
      EXPECT_EQ(std::vector<int32_t>(set.Args, set.Args + 3),
                (std::vector<int32_t>{window, left + c.Dx, top + c.Dy}));
    }
  }
}

// The callback's address is kept before the form is destroyed. Destroying it logs only
// CloseDevice, and the three callbacks called afterwards add no calls.
TEST_F(Form1Test, CallbacksAfterTheWindowIsGoneDoNothing) {
  TFrameCallback draw = &LiveFrameCallback;
  form.reset();
  EXPECT_EQ(fake.names(), std::vector<std::string>{"CloseDevice"});
  std::vector<uint8_t> frame(64 * 48);
  int32_t keep = 0;
  draw(frame.data(), 64, 48, 8, 0, 0, &keep);
  StoredFrameCallback(frame.data(), 64, 48, 8, 0, 0, &keep);
  WindowClosedCallback(0, 0);
  EXPECT_EQ(fake.names(), std::vector<std::string>{"CloseDevice"});
}

}  // namespace
