// A host whose timer calls the exports while Vidmora_OpenDevice and Vidmora_CloseDevice run:
// start-up lets events run (the layout, and every slice of a memory-mode commit) before the
// child windows exist, shutdown while it frees them. Every such call answers as the library
// does without a main window and changes nothing; the start-up that goes on meanwhile ends
// as it would without the timer. Run under the sanitizers, a touch of a window that is not
// there fails.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "frame_storage.h"
#include "histogram_form.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "test_env.h"
#include "vidmora_api_impl.h"
#include "vm_memory.h"

namespace {

constexpr uint64_t kMiB = 1048576;

int readBacks = 0;
void VM_CALL ReadBack(void *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t *) { ++readBacks; }
void VM_CALL HostFrame(void *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t *) {}

// One call of the host's timer, with the answer of a library that has no main window for
// the host (before Vidmora_OpenDevice has returned, after Vidmora_CloseDevice has begun).
struct HostCall {
  std::string name;
  std::function<int64_t()> call;
  int64_t unopened;
};

std::vector<HostCall> HostCalls() {
  std::vector<HostCall> calls;
  for (int32_t i = 0; i < VM_WINDOW_COUNT; ++i) {
    const std::string n = "(" + std::to_string(i) + ")";
    calls.push_back({"GetWindowPos" + n, [i] {
                       int32_t left = -77, top = -77;
                       const int32_t r = vmapi::GetWindowPos(i, &left, &top);
                       return left == -77 && top == -77 ? int64_t{r} : 100 + r;  // 100 up: a place was written
                     },
                     Vidmora_NoDevice});
    calls.push_back({"SetWindowPos" + n, [i] { return vmapi::SetWindowPos(i, 7, 9); }, Vidmora_NoDevice});
    calls.push_back({"HideWindow" + n, [i] { return vmapi::HideWindow(i); }, Vidmora_NoDevice});
    // The chooser's answer is whether a device is open afterwards.
    calls.push_back({"ShowWindow" + n, [i] { return vmapi::ShowWindow(i, VM_SHOW_STAY_ON_TOP, nullptr); },
                     i == VM_WINDOW_DEVICE_DIALOG ? 0 : Vidmora_NoDevice});
  }
  for (const int32_t bad : {int32_t{-1}, int32_t{VM_WINDOW_COUNT}}) {
    const std::string n = "(" + std::to_string(bad) + ")";
    calls.push_back({"GetWindowPos" + n, [bad] { return vmapi::GetWindowPos(bad, nullptr, nullptr); },
                     Vidmora_BadWindowIndex});
    calls.push_back({"HideWindow" + n, [bad] { return vmapi::HideWindow(bad); }, Vidmora_NoDevice});
  }
  const std::vector<HostCall> others = {
      {"GetRecStatus", [] { return vmapi::GetRecStatus(); }, VM_REC_STOPPED},
      {"GetCapacity", [] { return vmapi::GetCapacity(); }, 0},
      {"GetCountFrames", [] { return vmapi::GetCountFrames(); }, 0},
      {"GetFrame", [] {
         const int before = readBacks;
         const int32_t r = vmapi::GetFrame(1, &ReadBack);
         return readBacks == before ? int64_t{r} : 100 + r;  // 100 up: a frame was handed out
       },
       Vidmora_Ok},
      {"StartCapture", [] { return vmapi::StartCapture(&HostFrame, &HostFrame); }, Vidmora_NoDevice},
      {"StopCapture", [] { return vmapi::StopCapture(); }, Vidmora_NoDevice},
      {"StartRec", [] { return vmapi::StartRec(); }, Vidmora_NoCallback},
      {"PauseRec", [] { return vmapi::PauseRec(); }, Vidmora_NotRecording},
      {"ContinueRec", [] { return vmapi::ContinueRec(); }, Vidmora_NotRecording},
      {"StopRec", [] { return vmapi::StopRec(); }, Vidmora_Ok},
      {"FrameToHDC", [] {
         const uint8_t frame[32] = {};
         return int64_t{vmapi::FrameToHDC(frame, 16, 2, 8, 0) != nullptr};
       },
       0},
      {"FrameToHBITMAP", [] {
         const uint8_t frame[32] = {};
         return int64_t{vmapi::FrameToHBITMAP(frame, 16, 2, 8, 1) != nullptr};
       },
       0},
      // Needs no window: it copies at any time.
      {"CopyFrame", [] {
         uint8_t src[32], dst[32] = {};
         for (int k = 0; k < 32; ++k) src[k] = uint8_t(k + 1);
         vmapi::CopyFrame(src, dst, 16, 2, 8, 0, 0);
         return int64_t{std::equal(src, src + 32, dst)};
       },
       1},
      {"OpenDevice", [] { return vmapi::OpenDevice(0); }, Vidmora_NoDevice},
      {"CloseDevice", [] {
         vmapi::CloseDevice();
         return int64_t{0};
       },
       0},
  };
  calls.insert(calls.end(), others.begin(), others.end());
  return calls;
}

enum class Phase { Idle, Opening, Closing };

// What the host's timer met.
struct Seen {
  int beforeWindows = 0;        // ticks in the start-up before the child windows were made
  int inCommit = 0;             // of those, ticks after the memory commit began
  int closing = 0;              // ticks in the close
  std::set<std::string> wrong;  // calls that answered otherwise
};

struct Case {
  const char *name;
  const char *storage;  // the [StorageDialog] settings
  uint8_t allocation;   // what start-up must end with
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
const Case kCases[] = {
    {"DiskMode", "Allocation=1\n", StorageFile},
    {"MemoryMode", "Allocation=2\nMemorySpaceReserved=4\n", StorageMemory},
};

// The recording file goes to the test's folder too.
class CallsWhileOpening : public InOwnTempFolder, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    FreshMainWindowSettings(dir_);
    // A few hundred MiB of memory mode: its commit lets the events run four times.
    plat::SetMemoryFiguresOverride(&figures_);
    plat::SetCommitHook([this](size_t) { committing_ = true; });
    // A host timer of no interval runs at every moment events run, however short the call.
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }
  void TearDown() override {
    timer_.stop();
    plat::SetCommitHook(nullptr);
    plat::SetMemoryFiguresOverride(nullptr);
    if (Main) vmapi::CloseDevice();
    SetModulePath("");
  }

  void Tick() {
    if (phase_ == Phase::Idle) return;
    if (phase_ == Phase::Closing) ++seen_.closing;
    if (phase_ == Phase::Opening && Main && !Main->Histogram) {
      ++seen_.beforeWindows;
      if (committing_) ++seen_.inCommit;
    }
    const char *in = phase_ == Phase::Opening ? "while opening: " : "while closing: ";
    for (const HostCall &c : calls_) {
      const int64_t got = c.call();
      if (got != c.unopened)
        seen_.wrong.insert(in + c.name + " gave " + std::to_string(got) + ", not " + std::to_string(c.unopened));
    }
  }

  // Where each window of the library is, by index.
  static std::vector<std::pair<int32_t, int32_t>> Places() {
    std::vector<std::pair<int32_t, int32_t>> places;
    for (int32_t i = 0; i < VM_WINDOW_COUNT; ++i) {
      int32_t left = -1, top = -1;
      EXPECT_EQ(vmapi::GetWindowPos(i, &left, &top), Vidmora_Ok) << i;
      places.emplace_back(left, top);
    }
    return places;
  }

  RecordingDialogs dialogs_;
  const plat::MemoryFigures figures_{4 * kMiB + 256 * kMiB, 1ull << 32};
  const std::vector<HostCall> calls_ = HostCalls();
  QTimer timer_;
  Phase phase_ = Phase::Idle;
  bool committing_ = false;
  Seen seen_;
};

TEST_P(CallsWhileOpening, AnswerAsWithoutAMainWindowAndChangeNothing) {
  const Case &c = GetParam();
  WriteFileBytes(dir_.file("Vidmora.ini"),
                 std::string(kZyDevice) +
                     "[MainWindow]\nLeft=30\nTop=40\n[DeviceSetupWindow]\nLeft=50\nTop=60\n"
                     "[Histogram]\nLeft=70\nTop=80\n[DeviceDialog]\nLeft=20\nTop=30\n"
                     "[StorageDialog]\nLeft=40\nTop=50\n" + c.storage);

  timer_.start();
  phase_ = Phase::Opening;
  const int32_t opened = vmapi::OpenDevice(0);
  phase_ = Phase::Idle;
  timer_.stop();

  EXPECT_EQ(seen_.wrong, std::set<std::string>{});
  ASSERT_GT(seen_.beforeWindows, 0) << "the timer never ran before the child windows were made";
  if (c.allocation == StorageMemory) {
    EXPECT_GT(seen_.inCommit, 0) << "the timer never ran in the commit";
  }
  // Start-up went on as without the timer: the stored device and places, nothing shown or
  // started, one main window.
  ASSERT_EQ(opened, Vidmora_Ok);
  ASSERT_NE(Main, nullptr);
  EXPECT_EQ(Main->FrameStorage->F.Allocation, c.allocation);
  EXPECT_EQ(Places(), (std::vector<std::pair<int32_t, int32_t>>{{30, 40}, {50, 60}, {70, 80}, {20, 30}, {40, 50}}));
  int mains = 0;
  for (QWidget *w : QApplication::topLevelWidgets()) {
    mains += w->objectName() == "Main";
    EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
  }
  EXPECT_EQ(mains, 1);
  EXPECT_EQ(Main->FrameCallback, nullptr);
  EXPECT_EQ(vmapi::GetRecStatus(), VM_REC_STOPPED);

  seen_.wrong.clear();
  timer_.start();
  phase_ = Phase::Closing;
  vmapi::CloseDevice();
  phase_ = Phase::Idle;
  timer_.stop();

  EXPECT_EQ(seen_.wrong, std::set<std::string>{});
  EXPECT_GT(seen_.closing, 0) << "the timer never ran in the close";
  EXPECT_EQ(Main, nullptr);
  EXPECT_EQ(readBacks, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, CallsWhileOpening, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

}  // namespace
