// A live frame drawn by the sample host allocates nothing once its copy buffer has grown to
// the frame, also while the library records and the figures beside the box change with every
// frame: this program counts every heap allocation (operator new, malloc, calloc, realloc)
// while the library's draw callback copies, converts and puts frames on the live box and
// sets the figures, and while a figure paints its new number. The rest of Qt's repaint of
// the window (painters, regions) runs later from the event loop and is not counted here.
#include <gtest/gtest.h>

#include "count_allocations.h"

#include <QLabel>
#include <QPixmap>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fake_capture.h"
#include "form1.h"
#include "recording_dialogs.h"
#include "vm_controls.h"

namespace {

// The counter sees each way of allocating, so that a count of 0 below means something.
TEST(AllocationCounter, SeesEveryWayOfAllocating) {
  static void *volatile kept;  // stores the tests cannot drop
  const struct {
    const char *name;
    void (*allocate)();
  } ways[] = {
      {"malloc", [] { kept = std::malloc(40); std::free(kept); }},
      {"calloc", [] { kept = std::calloc(4, 10); std::free(kept); }},
      {"realloc", [] {
         kept = std::realloc(nullptr, 40);
         kept = std::realloc(kept, 4000);
         std::free(kept);
       }},
      {"aligned_alloc", [] { kept = std::aligned_alloc(64, 128); std::free(kept); }},
      {"new", [] { kept = new std::vector<int>(10); delete static_cast<std::vector<int> *>(kept); }},
      {"strdup", [] { kept = strdup("a text the C library copies"); std::free(kept); }},
      {"QString", [] {
         const QString text = QString::number(123456);
         kept = const_cast<QChar *>(text.constData());
       }},
  };
  for (const auto &w : ways) {
    const int64_t before = gAllocations.load();
    w.allocate();
    EXPECT_GT(gAllocations.load() - before, 0) << w.name;
  }
}

class LiveFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fake.loaded());
    form = std::make_unique<TForm1>(fake.path());
    ASSERT_TRUE(form->Connected());
    form->show();
  }
  void TearDown() override { form.reset(); }

  // One live frame of that format, drawn with the figures the fake then reports.
  void Draw(int32_t width, int32_t height, int32_t bits, int32_t inputStatus) {
    LiveFrameCallback(samples.data(), width, height, bits, inputStatus, fake.state().RecStatus, &keep);
  }
  QString Text(const char *name) const { return form->findChild<QLabel *>(name)->text(); }

  RecordingDialogs dialogs;
  FakeCapture fake{"fakevm_ok.so"};
  std::unique_ptr<TForm1> form;
  std::vector<uint8_t> samples = std::vector<uint8_t>(400 * 300 * 2, 90);
  int32_t keep = 0;
};

TEST_F(LiveFrame, DrawingAFrameAllocatesNothingOnceWarmedUp) {
  fake.state().Capacity = 250, fake.state().CountFrames = 12, fake.state().RecStatus = 1;
  // Frames larger and smaller than the box, of bytes and of wide samples.
  const struct {
    int32_t width, height, bits;
  } frames[] = {{400, 300, 8}, {128, 96, 10}, {64, 48, 8}};
  for (const auto &f : frames) Draw(f.width, f.height, f.bits, 1);
  for (const auto &f : frames) {
    SCOPED_TRACE(testing::Message() << f.width << "x" << f.height << "x" << f.bits);
    Draw(f.width, f.height, f.bits, 1);  // the box at this size
    const int64_t before = gAllocations.load();
    for (int i = 0; i < 5; ++i) Draw(f.width, f.height, f.bits, 1);
    EXPECT_EQ(gAllocations.load() - before, 0);
  }
  const QImage &canvas = form->findChild<plat::PaintBox *>("Paint")->Canvas();
  EXPECT_EQ(qRed(canvas.pixel(10, 10)), 90);  // the frame did reach the box
  EXPECT_EQ(Text("StaticText2"), "12");
  EXPECT_EQ(Text("StaticText6"), "1");
}

// While recording, the count of recorded frames changes with every frame, gains digits, and
// the other figures change now and then; the texts follow without allocating.
TEST_F(LiveFrame, FiguresThatChangeEveryFrameAllocateNothing) {
  TFakeVmState &state = fake.state();
  state.RecStatus = 1;
  state.Capacity = 2000000000;
  const auto frame = [&](int32_t count, int32_t inputStatus) {
    state.CountFrames = count;
    Draw(400, 300, 8, inputStatus);
  };
  for (int32_t count = 1; count <= 3; ++count) frame(count, 0);  // the texts' first change
  const struct {
    int32_t firstCount, frames, inputStatus, recStatus, capacity;
  } runs[] = {
      {4, 100, 0, 1, 2000000000},        // 1 to 3 digits
      {995, 10, 1, 1, 1999999999},       // to 4 digits, another input status and capacity
      {2147483640, 7, 2, 2, 2147483647}, // the widest figures
      {0, 3, 0, 0, -2147483647 - 1},     // recording stopped, the most negative figure
  };
  for (const auto &r : runs) {
    SCOPED_TRACE(testing::Message() << "from " << r.firstCount);
    state.RecStatus = r.recStatus, state.Capacity = r.capacity;
    const int64_t before = gAllocations.load();
    for (int32_t i = 0; i < r.frames; ++i) frame(r.firstCount + i, r.inputStatus);
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_EQ(Text("StaticText2"), QString::number(r.firstCount + r.frames - 1));
    EXPECT_EQ(Text("StaticText1"), QString::number(r.capacity));
    EXPECT_EQ(Text("StaticText3"), QString::number(r.recStatus));
    EXPECT_EQ(Text("StaticText6"), QString::number(r.inputStatus));
  }
}

// Painting a figure puts pictures of its digits together: it allocates no more than painting
// a label with no text at all in the same frame (only what every paint of a widget costs),
// where laying out the digits as a text would allocate for every new number.
TEST_F(LiveFrame, AFigurePaintsWithoutLayingOutText) {
  auto *figure = form->findChild<QLabel *>("StaticText2");
  auto *blank = new QLabel(figure->parentWidget());
  blank->setGeometry(figure->geometry());
  blank->setFrameStyle(figure->frameStyle());
  blank->setAutoFillBackground(true);
  QPixmap picture(figure->size());
  figure->render(&picture);  // what the first paint into the picture makes once
  blank->render(&picture);
  TFakeVmState &state = fake.state();
  state.RecStatus = 1;
  for (int32_t count : {1, 2, 10, 11, 100, 1000, 99999}) {
    state.CountFrames = count;
    Draw(64, 48, 8, 0);
    const int64_t before = gAllocations.load();
    figure->render(&picture);
    const int64_t painting = gAllocations.load() - before;
    blank->render(&picture);
    EXPECT_LE(painting, gAllocations.load() - before - painting) << count;
  }
}

}  // namespace
