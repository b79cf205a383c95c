// Signal check, input and output signals, frequencies and the window coordinates of the
// base device, in process.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model_info.h"
#include "zy5nn_device.h"

namespace {

// A base device with the model's limits that records which validator ran with which change
// code ('C' capture, 'S' strobe, 'O' output) and what the centring asked the setters for.
class TProbeDevice : public TZy5nnDevice {
 public:
  using TCall = std::pair<std::string, int32_t>;
  // One entry per validator call, in call order: the window letter and the change code.
  std::vector<std::pair<char, int32_t>> Validations;
  // The name and value each overridden position setter received, recorded before the call goes on
  // to the base setter.
  std::vector<TCall> PositionCalls;
  // Optional hook run after each record, so a test can change the device from inside validation
  // and see how the calling setter uses the result.
  std::function<void(TProbeDevice &, char, int32_t)> OnValidate;

  // Limits come from ModelInfo, so every check here follows the model's figures.
  TProbeDevice() { F.DeviceInfo = ModelInfo(); }

  // The three validators only record; none calls the base validation, so nothing clamps a value
  // unless OnValidate does.
  void ValidateWindow(int32_t Changed) override { validated('C', Changed); }
  void ValidateWindowStb(int32_t Changed) override { validated('S', Changed); }
  void ValidateWindowOut(int32_t Changed) override { validated('O', Changed); }

// Each generated setter records its argument and then runs the base setter, so the stored result
// is the base's own.
#define ZY_PROBE_SETTER(Name)                \
  void Name(int32_t Value) override {        \
    PositionCalls.push_back({#Name, Value}); \
    TZy5nnDevice::Name(Value);               \
  }
  ZY_PROBE_SETTER(SetLeft)
  ZY_PROBE_SETTER(SetTop)
  ZY_PROBE_SETTER(SetLeftStb)
  ZY_PROBE_SETTER(SetTopStb)
  ZY_PROBE_SETTER(SetLeftOut)
  ZY_PROBE_SETTER(SetTopOut)
#undef ZY_PROBE_SETTER

 private:
  void validated(char window, int32_t changed) {
    Validations.push_back({window, changed});
    if (OnValidate) OnValidate(*this, window, changed);
  }
};

using TValidations = std::vector<std::pair<char, int32_t>>;

// ---- Signal check ----

struct TSignalCase {
  const char *Name;
  // Change edits a copy of Signal625; Accepted is the answer expected from both the input and the
  // output check.
  std::function<void(TTvSignal &)> Change;
  bool Accepted;
};

TEST(SignalCheck, AgainstTheModelLimits) {
  // The default reads 944 samples in 64000 ns, a 14.75 MHz clock; 1280 samples in the same line
  // give exactly 20 MHz and 640 exactly 10 MHz, the two clock bounds. The 640 and 639 cases also
  // move and shorten the active part so that only the clock decides.
  const TSignalCase cases[] = {
      {"625-line default", [](TTvSignal &) {}, true},
      {"line period 63999", [](TTvSignal &s) { s.LineTimeNs = 63999; }, false},
      {"line period 64001", [](TTvSignal &s) { s.LineTimeNs = 64001; }, false},
      {"line period 0", [](TTvSignal &s) { s.LineTimeNs = 0; }, false},
      {"line period -64000 (unsigned)", [](TTvSignal &s) { s.LineTimeNs = -64000; }, false},
      {"interlaced, 619 lines", [](TTvSignal &s) { s.LinesCount = 619; }, false},
      {"interlaced, 620 lines", [](TTvSignal &s) { s.LinesCount = 620; }, true},
      {"progressive, 598 lines", [](TTvSignal &s) { s.Interlaced = 0, s.LinesCount = 598; }, true},
      {"progressive, 597 lines", [](TTvSignal &s) { s.Interlaced = 0, s.LinesCount = 597; }, false},
      {"active part ends the line", [](TTvSignal &s) { s.ActiveOffset = 176; }, true},
      {"active part one past the line", [](TTvSignal &s) { s.ActiveOffset = 177; }, false},
      {"offset that would wrap", [](TTvSignal &s) { s.ActiveOffset = INT32_MAX; }, false},
      {"clock 20 MHz", [](TTvSignal &s) { s.LenLine = 1280; }, true},
      {"clock above 20 MHz", [](TTvSignal &s) { s.LenLine = 1281; }, false},
      {"clock 10 MHz", [](TTvSignal &s) { s.LenLine = 640, s.ActiveOffset = 0, s.ActiveLen = 600; },
       true},
      {"clock below 10 MHz",
       [](TTvSignal &s) { s.LenLine = 639, s.ActiveOffset = 0, s.ActiveLen = 600; }, false},
      {"negative line, clock read unsigned",
       [](TTvSignal &s) { s.LenLine = -944, s.ActiveOffset = -2000; }, false},
      {"line length not held to its limits", [](TTvSignal &s) { s.LenLine = 1000; }, true},
      {"width 64", [](TTvSignal &s) { s.ActiveLen = 64; }, true},
      {"width 63", [](TTvSignal &s) { s.ActiveLen = 63; }, false},
      {"width 1024", [](TTvSignal &s) { s.ActiveLen = 1024, s.LenLine = 1200; }, true},
      {"width 1025", [](TTvSignal &s) { s.ActiveLen = 1025, s.LenLine = 1200; }, false},
      {"height 2", [](TTvSignal &s) { s.ActiveLines = 2; }, true},
      {"height 1", [](TTvSignal &s) { s.ActiveLines = 1; }, false},
      {"height 1024", [](TTvSignal &s) { s.ActiveLines = 1024, s.LinesCount = 2000; }, true},
      {"height 1025", [](TTvSignal &s) { s.ActiveLines = 1025, s.LinesCount = 2000; }, false},
      {"lines needed beyond int32",
       [](TTvSignal &s) { s.FirstActiveLine = INT32_MAX, s.LinesCount = INT32_MAX; }, false},
      {"PLL base and reserved word ignored", [](TTvSignal &s) { s.PllBase = -5, s.Reserved = 99; },
       true},
  };
  TProbeDevice d;
  for (const TSignalCase &c : cases) {
    TTvSignal s = Signal625;
    c.Change(s);
    // ModelInfo's input and output limits agree on these cases, so the second argument must not
    // change the answer.
    EXPECT_EQ(d.CheckSignalFields(s, 0), c.Accepted) << c.Name << " (input)";
    EXPECT_EQ(d.CheckSignalFields(s, 1), c.Accepted) << c.Name << " (output)";
  }
}

// A longest line period of -1 reads as 0xFFFFFFFF: every period from the shortest one up.
TEST(SignalCheck, LinePeriodComparedUnsigned) {
  TProbeDevice d;
  // Reading -1 as unsigned leaves no upper bound. 1500 samples over 100000 ns keep the clock at 15
  // MHz, so only the long period is tested; 63999 ns with 944 samples fails on the shortest period
  // alone.
  d.F.DeviceInfo.InLineTimeMax = -1;
  TTvSignal s = Signal625;
  s.LineTimeNs = 100000;
  s.LenLine = 1500;
  EXPECT_TRUE(d.CheckSignalFields(s, 0));
  s.LineTimeNs = 63999;
  s.LenLine = 944;
  EXPECT_FALSE(d.CheckSignalFields(s, 0));
}

// 40000001 samples in 2 s give 20000000.5 Hz, which rounds to the even 20000000 and passes;
// 40000003 give 20000001.5, which rounds to 20000002 and fails.
TEST(SignalCheck, PixelClockRoundsHalvesToEven) {
  TProbeDevice d;
  d.F.DeviceInfo.InLineTimeMax = 2000000000;
  TTvSignal s = Signal625;
  s.LineTimeNs = 2000000000;
  s.LenLine = 40000001;
  EXPECT_TRUE(d.CheckSignalFields(s, 0));
  s.LenLine = 40000003;
  EXPECT_FALSE(d.CheckSignalFields(s, 0));
}

TEST(SignalCheck, AnyNonZeroOutputSelectsTheOutputLimits) {
  TProbeDevice d;
  // The output side is limited to one NTSC line period of 63556 ns: that signal passes only as
  // output, for 1 and -7 alike, while the 625-line signal then fails as output and still passes as
  // input.
  d.F.DeviceInfo.OutLineTimeMin = d.F.DeviceInfo.OutLineTimeMax = 63556;
  const TTvSignal ntsc = {-1, 63556, 858, 525, 720, 480, 122, 20, 0, 0};
  EXPECT_FALSE(d.CheckSignalFields(ntsc, 0));
  EXPECT_TRUE(d.CheckSignalFields(ntsc, 1));
  EXPECT_TRUE(d.CheckSignalFields(ntsc, -7));
  EXPECT_FALSE(d.CheckSignalFields(Signal625, 1));
  EXPECT_TRUE(d.CheckSignalFields(Signal625, 0));
}

// ---- Taking a signal ----

TEST(InSignal, TakingTheDefaultMakesEveryWindowTheActiveArea) {
  TProbeDevice d;
  // Taking an input copies it to the signal and both windows, runs the capture and strobe
  // validators with change code 0, and leaves the output side at zero.
  ASSERT_TRUE(d.SetInSignal(Signal625));
  for (const TTvSignal *w : {&d.F.InSignal, &d.F.CaptureWin, &d.F.StrobeWin})
    EXPECT_EQ(std::memcmp(w, &Signal625, sizeof Signal625), 0);
  EXPECT_EQ(d.F.LenLineMin, 944);
  EXPECT_EQ(d.F.LenLineMax, 944);
  for (const TWinLimits *l : {&d.F.CaptureLimits, &d.F.StrobeLimits}) {
    EXPECT_EQ(l->HeightMin, 2);
    EXPECT_EQ(l->HeightMax, 620);
  }
  EXPECT_EQ(d.F.FieldFactorIn, 2);
  // 625 lines of 64 µs make 0.04 s per frame; the interlaced signal gives field factor 2.
  EXPECT_DOUBLE_EQ(d.F.TimeFrame, 0.04);
  // Taking an input leaves SignalFlags at 1; taking only an output, as in the output test below,
  // leaves 2.
  EXPECT_EQ(d.F.SignalFlags, 1);
  EXPECT_EQ(d.Validations, (TValidations{{'C', 0}, {'S', 0}}));
  EXPECT_EQ(d.F.OutLimits.HeightMax, 0);
  EXPECT_EQ(d.F.FieldFactorOut, 0);
}

struct TLenLineCase {
  int32_t TolerancePercent, LenLine, ExpectedMin, ExpectedMax, ToleranceAfter;
};

// With the device's own range opened wide, the tolerance and the pixel clock bound the
// sampling length: at 25 % of 942 the lower bound 706.5 rounds to the even 706; a tolerance
// above 50 % is cut to 50 %, and 10 and 20 MHz then bound it to 640..1280.
TEST(InSignal, SamplingLengthLimits) {
  // At 25 %, 942 ± 235.5 gives 706.5 and 1177.5, which round to the even 706 and 1178. At 80 % the
  // tolerance is cut to 50 %: 944 ± 472 is 472..1416, which the 10 and 20 MHz clock limits narrow
  // to 640..1280.
  const TLenLineCase cases[] = {
      {25, 942, 706, 1178, 25}, {80, 944, 640, 1280, 50}, {0, 944, 944, 944, 0}};
  for (const TLenLineCase &c : cases) {
    TProbeDevice d;
    // Opening the device's own sampling range wide leaves only the tolerance and the clock to
    // bound the length.
    d.F.DeviceInfo.InLenLineMin = 0;
    d.F.DeviceInfo.InLenLineMax = 2000;
    d.F.LenLineTolerance = c.TolerancePercent;
    TTvSignal s = Signal625;
    s.LenLine = c.LenLine;
    ASSERT_TRUE(d.SetInSignal(s));
    EXPECT_EQ(d.F.LenLineMin, c.ExpectedMin) << c.TolerancePercent;
    EXPECT_EQ(d.F.LenLineMax, c.ExpectedMax) << c.TolerancePercent;
    EXPECT_EQ(d.F.LenLineTolerance, c.ToleranceAfter);
  }
}

TEST(InSignal, RefusedSignalChangesNothing) {
  TProbeDevice d;
  ASSERT_TRUE(d.SetInSignal(Signal625));
  d.SetWidth(400);
  d.Validations.clear();
  // The snapshot is taken after a real input and a width change, so the refused call has stored
  // state it could spoil.
  const TZy5nnFields before = d.F;
  TTvSignal bad = Signal625;
  bad.LinesCount = 619;
  EXPECT_FALSE(d.SetInSignal(bad));
  // Byte comparison of every member laid out from InSignal up to, not including, BufferSizeIn; it
  // relies on that member order in TZy5nnFields.
  EXPECT_EQ(std::memcmp(&d.F.InSignal, &before.InSignal,
                        offsetof(TZy5nnFields, BufferSizeIn) - offsetof(TZy5nnFields, InSignal)),
            0);
  EXPECT_EQ(d.F.TimeFrame, before.TimeFrame);
  EXPECT_TRUE(d.Validations.empty());
}

TEST(InSignal, ProgressiveSignalShowsWholeFrames) {
  TProbeDevice d;
  ASSERT_TRUE(d.SetInSignal(Signal625));
  ASSERT_TRUE(d.SetFieldsShowMode(ShowFieldsSerial));
  TTvSignal progressive = Signal625;
  progressive.Interlaced = 0;
  // A progressive output signal does not touch the field mode; only taking a progressive input
  // turns serial fields into whole frames, clears the serial order and sets field factor 1.
  EXPECT_TRUE(d.SetOutSignal(progressive));
  EXPECT_EQ(d.F.FieldsShowMode, ShowFieldsSerial);
  ASSERT_TRUE(d.SetInSignal(progressive));
  EXPECT_EQ(d.F.FieldsShowMode, ShowFrame);
  EXPECT_FALSE(d.F.SerialOrderFrames);
  EXPECT_EQ(d.F.FieldFactorIn, 1);
}

TEST(OutSignal, TakesTheOutputSideOnly) {
  TProbeDevice d;
  d.F.DeviceInfo.OutVBlankMin = 10;
  TTvSignal s = Signal625;
  s.LenLine = 1000;
  ASSERT_TRUE(d.SetOutSignal(s));
  EXPECT_EQ(std::memcmp(&d.F.OutSignal, &s, sizeof s), 0);
  EXPECT_EQ(std::memcmp(&d.F.OutWin, &s, sizeof s), 0);
  EXPECT_EQ(d.F.OutLimits.HeightMin, 2);
  // The height limit is 625 lines less twice the 10-line blanking, 605, cleared to the even 604.
  EXPECT_EQ(d.F.OutLimits.HeightMax, 604);
  EXPECT_EQ(d.F.LenLineMinOut, 944);  // 800 from the tolerance, raised to the device's 944
  EXPECT_EQ(d.F.LenLineMaxOut, 944);
  EXPECT_EQ(d.F.FieldFactorOut, 2);
  EXPECT_DOUBLE_EQ(d.F.TimeFrameOut, 0.04);
  EXPECT_EQ(d.F.SignalFlags, 2);
  // Only the output validator runs, and the capture window, strobe limits and input frame time
  // stay zero.
  EXPECT_EQ(d.Validations, (TValidations{{'O', 0}}));
  EXPECT_EQ(d.F.CaptureWin.LenLine, 0);
  EXPECT_EQ(d.F.StrobeLimits.HeightMax, 0);
  EXPECT_EQ(d.F.TimeFrame, 0);
}

// A line so short that the blanking does not fit leaves an unsigned difference; its half,
// doubled, is what the 32-bit limit keeps.
TEST(OutSignal, HeightLimitFromTheUnsignedDifference) {
  TProbeDevice d;
  d.F.DeviceInfo.OutVBlankMin = 400;
  ASSERT_TRUE(d.SetOutSignal(Signal625));
  // With 400 lines of blanking, twice that exceeds the 625 lines and the difference goes below
  // zero.
  EXPECT_EQ(d.F.OutLimits.HeightMax, -176);  // 625 - 800 = -175: 0xFFFFFF51 shr 1 shl 1
}

// ---- Frequencies and times ----

TEST(Frequencies, ZeroBeforeAnySignal) {
  TProbeDevice d;
  EXPECT_EQ(d.FreqPixel(), 0);
  EXPECT_EQ(d.FreqPixelOut(), 0);
  EXPECT_EQ(d.FreqFrame(), 0);
  EXPECT_EQ(d.FreqFrameOut(), 0);
  EXPECT_EQ(d.TimeFrame(), 0);
  EXPECT_EQ(d.TimeCapture(), 0);
}

TEST(Frequencies, FromTheSignalAndTheWindowSampling) {
  TProbeDevice d;
  ASSERT_TRUE(d.SetInSignal(Signal625));
  ASSERT_TRUE(d.SetOutSignal(Signal625));
  // 944 samples in 64 µs is 14.75 MHz; 625 such lines make 0.04 s, 25 frames per second. After
  // SetLenLine(1000) the pixel clock is 1000 / 64 µs = 15.625 MHz.
  EXPECT_DOUBLE_EQ(d.FreqPixel(), 14.75e6);
  EXPECT_DOUBLE_EQ(d.FreqPixelOut(), 14.75e6);
  EXPECT_DOUBLE_EQ(d.TimeFrame(), 0.04);
  EXPECT_DOUBLE_EQ(d.TimeFrameOut(), 0.04);
  EXPECT_DOUBLE_EQ(d.FreqFrame(), 25);
  EXPECT_DOUBLE_EQ(d.FreqFrameOut(), 25);
  EXPECT_DOUBLE_EQ(d.TimeCapture(), 0.04);
  d.SetLenLine(1000);
  EXPECT_DOUBLE_EQ(d.FreqPixel(), 15.625e6);
  // A frame time this small gives a frame frequency of 0, not 1e10.
  d.F.TimeFrame = 1e-10;
  EXPECT_EQ(d.FreqFrame(), 0);
}

// ---- Coordinates ----

TEST(Coordinates, CaptureWindowOnTheDefaultSignal) {
  TProbeDevice d;
  ASSERT_TRUE(d.SetInSignal(Signal625));
  d.SetLeft(0);
  EXPECT_EQ(d.F.CaptureWin.ActiveOffset, 158);
  EXPECT_EQ(d.Left(), 0);
  d.SetTop(1);
  EXPECT_EQ(d.F.CaptureWin.FirstActiveLine, 22);
  EXPECT_EQ(d.Top(), 0);
  d.SetTop(-3);
  EXPECT_EQ(d.F.CaptureWin.FirstActiveLine, 21);
  EXPECT_EQ(d.Top(), -2);
  d.SetTop(7);
  EXPECT_EQ(d.Top(), 6);
  d.SetWidth(400);
  d.SetHeight(301);
  EXPECT_EQ(d.Width(), 400);
  EXPECT_EQ(d.Height(), 301);
}

TEST(Coordinates, LimitsReadRelativeToTheActiveArea) {
  TProbeDevice d;
  ASSERT_TRUE(d.SetInSignal(Signal625));
  // Limits hold raw offsets and lines and are read relative to the active area: 4 - 158 = -154,
  // 172 - 158 = 14, (1 - 22) × 2 = -42 and (300 - 22) × 2 = 556, while widths and heights read
  // unchanged.
  d.F.CaptureLimits = TWinLimits{4, 1, 64, 2, 172, 300, 928, 620};
  d.F.StrobeLimits = d.F.CaptureLimits;
  EXPECT_EQ(d.LeftMin(), -154);
  EXPECT_EQ(d.LeftMax(), 14);
  EXPECT_EQ(d.TopMin(), -42);
  EXPECT_EQ(d.TopMax(), 556);
  EXPECT_EQ(d.WidthMin(), 64);
  EXPECT_EQ(d.WidthMax(), 928);
  EXPECT_EQ(d.HeightMin(), 2);
  EXPECT_EQ(d.HeightMax(), 620);
  // Doubling the sampling moves the active start to 316 for the strobe window too, so its left
  // minimum becomes 4 - 316; lines do not depend on sampling, so TopMaxStb stays 556.
  d.SetLenLine(1888);  // the strobe window follows the capture window's sampling
  EXPECT_EQ(d.LeftMinStb(), 4 - 316);
  EXPECT_EQ(d.TopMaxStb(), 556);
}

TEST(Coordinates, OutputWindowUsesTheOutputSignal) {
  TProbeDevice d;
  ASSERT_TRUE(d.SetInSignal(Signal625));
  const TTvSignal out = {0, 64000, 944, 625, 640, 480, 100, 10, 0, 0};
  ASSERT_TRUE(d.SetOutSignal(out));
  d.SetLeftOut(5);
  d.SetTopOut(7);
  EXPECT_EQ(d.F.OutWin.ActiveOffset, 105);
  EXPECT_EQ(d.F.OutWin.FirstActiveLine, 17);
  EXPECT_EQ(d.LeftOut(), 5);
  EXPECT_EQ(d.TopOut(), 7);
  d.F.OutLimits.TopMin = 0;
  EXPECT_EQ(d.TopMinOut(), -10);
  EXPECT_EQ(d.LenLineMinOut(), 648);
  EXPECT_EQ(d.F.CaptureWin.ActiveOffset, 158);
}

TEST(Coordinates, ShortestLineIsTheWidthAndBothBlankings) {
  TProbeDevice d;
  ASSERT_TRUE(d.SetInSignal(Signal625));
  // With the model's figures the shortest line is the capture width plus 8: 768 gives 776 and 400
  // gives 408. LenLineMax reads the stored field. Raising OutHBlankMin to 10 makes a 700-wide
  // output need 720.
  EXPECT_EQ(d.LenLineMin(), 776);
  d.SetWidth(400);
  EXPECT_EQ(d.LenLineMin(), 408);
  d.F.LenLineMax = 1100;
  EXPECT_EQ(d.LenLineMax(), 1100);
  d.F.DeviceInfo.OutHBlankMin = 10;
  d.F.OutWin.ActiveLen = 700;
  EXPECT_EQ(d.LenLineMinOut(), 720);
}

// Before a signal the ratios are 0 / 0 and the field factor 0: positions are stored as
// given, and a new sampling length cannot rescale them.
TEST(Coordinates, WithoutASignalTheStoredValuesShowThrough) {
  TProbeDevice d;
  d.SetLeft(3);
  d.SetTop(5);
  d.SetLenLine(944);
  // Without a signal the stored values equal the arguments, and the sampling change leaves them
  // alone.
  EXPECT_EQ(d.F.CaptureWin.ActiveOffset, 3);
  EXPECT_EQ(d.F.CaptureWin.FirstActiveLine, 5);
  EXPECT_EQ(d.Left(), 3);
  // Centring without a signal has no checked result; the calls only have to return.
  d.WinToCentre();
  d.WinOutToCentre();
}

// ---- Sampling length ----

TEST(LenLine, RescalesTheStoredPositions) {
  TProbeDevice d;
  ASSERT_TRUE(d.SetInSignal(Signal625));
  // Left 100 stores 258 and strobe left 10 stores 168; doubling the sampling to 1888 doubles both
  // to 516 and 336, and with the active start now at 316 they read 200 and 20. The validators see
  // the length change (1) and then the left change (4) of each window.
  d.SetLeft(100);
  d.SetLeftStb(10);
  d.Validations.clear();
  d.SetLenLine(1888);
  EXPECT_EQ(d.F.CaptureWin.ActiveOffset, 516);
  EXPECT_EQ(d.F.StrobeWin.ActiveOffset, 336);
  EXPECT_EQ(d.Left(), 200);
  EXPECT_EQ(d.LeftStb(), 20);
  EXPECT_EQ(d.Validations, (TValidations{{'C', 1}, {'C', 4}, {'S', 4}}));
}

TEST(LenLine, RescaledPositionRoundsHalvesToEven) {
  TProbeDevice d;
  ASSERT_TRUE(d.SetInSignal(Signal625));
  d.SetLeft(1);
  // 159 × 1416 / 944 = 238.5 rounds to the even 238.
  d.SetLenLine(1416);  // 159 x 1.5 = 238.5
  EXPECT_EQ(d.F.CaptureWin.ActiveOffset, 238);
}

TEST(LenLine, NewRatioComesFromTheValidatedLength) {
  TProbeDevice d;
  ASSERT_TRUE(d.SetInSignal(Signal625));
  d.SetLeft(100);
  // The hook clamps the length to 1000 during the length-change validation; the offset is then
  // rescaled by 1000 / 944, not by the requested 1888 / 944.
  d.OnValidate = [](TProbeDevice &dev, char w, int32_t changed) {
    if (w == 'C' && changed == WinChangedLenLine && dev.F.CaptureWin.LenLine > 1000)
      dev.F.CaptureWin.LenLine = 1000;
  };
  d.SetLenLine(1888);
  EXPECT_EQ(d.F.CaptureWin.LenLine, 1000);
  EXPECT_EQ(d.F.CaptureWin.ActiveOffset, 273);  // 258 x 1000 / 944 = 273.3
}

TEST(LenLine, OutputWindowRescalesAlone) {
  TProbeDevice d;
  ASSERT_TRUE(d.SetInSignal(Signal625));
  ASSERT_TRUE(d.SetOutSignal(Signal625));
  d.SetLeftOut(100);
  d.Validations.clear();
  // Halving the output sampling takes 258 to 129; with the active start now at 79 the left reads
  // 50. The capture window and its validator are untouched.
  d.SetLenLineOut(472);
  EXPECT_EQ(d.F.OutWin.ActiveOffset, 129);
  EXPECT_EQ(d.LeftOut(), 50);
  EXPECT_EQ(d.F.CaptureWin.ActiveOffset, 158);
  EXPECT_EQ(d.Validations, (TValidations{{'O', 1}, {'O', 4}}));
}

// ---- Validators ----

TEST(Validators, EverySetterReportsItsChange) {
  struct TCase {
    // A pointer to each base setter; calling it on a TProbeDevice still reaches the overrides, so
    // the position setters record as well.
    void (TZy5nnDevice::*Set)(int32_t);
    TValidations Expected;
  };
  // Change codes: 1 sampling length, 2 width, 3 height, 4 left, 5 top. A sampling change also
  // reports the rescaled left of its windows: capture and strobe for the capture length, the
  // output window alone for the output length.
  const TCase cases[] = {
      {&TZy5nnDevice::SetLeft, {{'C', 4}}},
      {&TZy5nnDevice::SetTop, {{'C', 5}}},
      {&TZy5nnDevice::SetWidth, {{'C', 2}}},
      {&TZy5nnDevice::SetHeight, {{'C', 3}}},
      {&TZy5nnDevice::SetLenLine, {{'C', 1}, {'C', 4}, {'S', 4}}},
      {&TZy5nnDevice::SetLeftStb, {{'S', 4}}},
      {&TZy5nnDevice::SetTopStb, {{'S', 5}}},
      {&TZy5nnDevice::SetWidthStb, {{'S', 2}}},
      {&TZy5nnDevice::SetHeightStb, {{'S', 3}}},
      {&TZy5nnDevice::SetLeftOut, {{'O', 4}}},
      {&TZy5nnDevice::SetTopOut, {{'O', 5}}},
      {&TZy5nnDevice::SetWidthOut, {{'O', 2}}},
      {&TZy5nnDevice::SetHeightOut, {{'O', 3}}},
      {&TZy5nnDevice::SetLenLineOut, {{'O', 1}, {'O', 4}}},
  };
  TProbeDevice d;
  ASSERT_TRUE(d.SetInSignal(Signal625));
  ASSERT_TRUE(d.SetOutSignal(Signal625));
  int row = 0;
  for (const TCase &c : cases) {
    d.Validations.clear();
    // Every setter gets 500; only which validators ran is checked, not what was stored.
    const auto set = c.Set;
    (d.*set)(500);
    EXPECT_EQ(d.Validations, c.Expected) << "setter #" << row++;
  }
}

// ---- Centring ----

struct TCentreCase {
  int32_t Width, Height, AskedLeft, AskedTop;
};

TEST(Centre, AsksTheSettersForTheCentredPosition) {
  // 367 / 2 = 183.5 rounds to 184, 365 / 2 = 182.5 to 182; the top is truncated.
  const TCentreCase cases[] = {
      {768, 576, 0, 0}, {400, 300, 184, 138}, {401, 301, 184, 137}, {403, 300, 182, 138}};
  // For 400 × 300 the left is (768 - 400) / 2 = 184 and the top (576 - 300) / 2 = 138; the full
  // 768 × 576 window asks for 0 and 0.
  for (const TCentreCase &c : cases) {
    TProbeDevice d;
    ASSERT_TRUE(d.SetInSignal(Signal625));
    d.SetWidth(c.Width);
    d.SetHeight(c.Height);
    d.PositionCalls.clear();
    d.WinToCentre();
    EXPECT_EQ(d.PositionCalls,
              (std::vector<TProbeDevice::TCall>{{"SetLeft", c.AskedLeft}, {"SetTop", c.AskedTop}}))
        << c.Width << "x" << c.Height;
    EXPECT_EQ(d.Left(), c.AskedLeft);
    // The interlaced window stores the top in field lines, so an odd top such as 137 reads back as
    // 136.
    EXPECT_EQ(d.Top(), c.AskedTop & ~1);
  }
}

TEST(Centre, StrobeUsesTheCaptureSamplingAndOutputItsOwnSignal) {
  TProbeDevice d;
  ASSERT_TRUE(d.SetInSignal(Signal625));
  const TTvSignal out = {0, 64000, 944, 625, 640, 480, 100, 10, 0, 0};
  ASSERT_TRUE(d.SetOutSignal(out));
  // After SetLenLine(1888) the strobe's active area spans 768 × 2 = 1536 samples: (1536 - 400) / 2
  // = 568 and (576 - 200) / 2 = 188. The output uses its own 640 × 480 area: (640 - 320) / 2 =
  // 160, and (480 - 241) / 2 = 119.5 truncated to 119.
  d.SetLenLine(1888);
  d.SetWidthStb(400);
  d.SetHeightStb(200);
  d.SetWidthOut(320);
  d.SetHeightOut(241);
  d.PositionCalls.clear();
  d.WinStbToCentre();
  d.WinOutToCentre();
  EXPECT_EQ(d.PositionCalls,
            (std::vector<TProbeDevice::TCall>{
                {"SetLeftStb", 568}, {"SetTopStb", 188}, {"SetLeftOut", 160}, {"SetTopOut", 119}}));
  EXPECT_EQ(d.TopOut(), 119);  // progressive: every frame line
}

}  // namespace
