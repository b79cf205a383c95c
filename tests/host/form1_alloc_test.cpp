// A live frame drawn by the sample host allocates nothing once its copy buffer has grown to
// the frame: this program counts every allocation made through the global operator new
// while the library's draw callback copies, converts and puts frames on the live box and
// sets the figures beside it. Qt's own repaint of the box runs later from the event loop
// and is not counted here.
#include <gtest/gtest.h>

#include "count_allocations.h"

#include <QLabel>
#include <memory>
#include <vector>

#include "fake_capture.h"
#include "form1.h"
#include "recording_dialogs.h"
#include "vm_controls.h"

namespace {

TEST(LiveFrame, DrawingAFrameAllocatesNothingOnceWarmedUp) {
  RecordingDialogs dialogs;
  FakeCapture fake("fakevm_ok.so");
  ASSERT_TRUE(fake.loaded());
  auto form = std::make_unique<TForm1>(fake.path());
  ASSERT_TRUE(form->Connected());
  form->show();
  fake.state().Capacity = 250, fake.state().CountFrames = 12, fake.state().RecStatus = 1;
  // Frames larger and smaller than the box, of bytes and of wide samples.
  const struct {
    int32_t width, height, bits;
  } frames[] = {{400, 300, 8}, {128, 96, 10}, {64, 48, 8}};
  std::vector<uint8_t> samples(400 * 300 * 2, 90);
  int32_t keep = 0;
  for (const auto &f : frames) LiveFrameCallback(samples.data(), f.width, f.height, f.bits, 1, 1, &keep);
  for (const auto &f : frames) {
    SCOPED_TRACE(testing::Message() << f.width << "x" << f.height << "x" << f.bits);
    LiveFrameCallback(samples.data(), f.width, f.height, f.bits, 1, 1, &keep);  // the box at this size
    const int64_t before = gAllocations.load();
    for (int i = 0; i < 5; ++i) LiveFrameCallback(samples.data(), f.width, f.height, f.bits, 1, 1, &keep);
    EXPECT_EQ(gAllocations.load() - before, 0);
  }
  const QImage &canvas = form->findChild<plat::PaintBox *>("Paint")->Canvas();
  EXPECT_EQ(qRed(canvas.pixel(10, 10)), 90);  // the frame did reach the box
  EXPECT_EQ(form->findChild<QLabel *>("StaticText2")->text(), "12");
  EXPECT_EQ(form->findChild<QLabel *>("StaticText6")->text(), "1");
}

}  // namespace
