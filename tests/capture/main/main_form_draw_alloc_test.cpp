// Drawing a live frame in the shown main window allocates nothing once warmed up: this
// program counts every heap allocation (operator new, malloc, calloc, realloc) while frames
// pass from the device callback onto the paint box's canvas, at the ends and the middle of the
// zoom table and with the texts and rectangles a frame may carry. Qt's own repaint of the
// widget from the canvas runs later from the event loop and is not counted here.
#include <gtest/gtest.h>

#include "count_allocations.h"

#include "main_form.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "test_files.h"
#include "vm_controls.h"
#include "wait_for.h"
#include "zy_proxy.h"

namespace {

TEST(DrawFrame, AShownFrameAllocatesNothingOnceWarmedUp) {
  TempDir dir;
  RecordingDialogs dialogs;
  TMain *m = StartWithSimulatedDevice(dir);
  ASSERT_NE(m->DeviceProxy, nullptr);
  m->resize(1000, 800);
  m->show();
  ASSERT_TRUE(WaitFor([&] { return m->FramesDrawn >= 2; }));
  m->Timer->SetEnabled(false);
  m->ButHistClick(m->ButHist);  // the histogram window fed with every frame
  ASSERT_TRUE(m->HistogramShown);
  MainConfig.ShowStrobe = 1;  // the strobe rectangle on every frame
  m->PaintMouseDown(Qt::LeftButton, 0, 20, 30);  // a selection under way: its rectangle too
  m->PaintMouseMove(0, 300, 200);
  const struct {
    int zoomLevel;
    int32_t inputStatus;
  } rows[] = {{3, 0}, {3, 1}, {0, 0}, {0, 2}, {6, 0}, {6, 1}, {4, 0}};
  uint8_t proceed = 0;
  for (const auto &r : rows) {
    while (m->ZoomLevel > r.zoomLevel) m->ButDecZoomClick();
    while (m->ZoomLevel < r.zoomLevel) m->ButIncZoomClick();
    // The new layout and the first frame of a status may make what they need once.
    for (int i = 0; i < 2; ++i) FrameReady(r.inputStatus, 0, &proceed);
    const uint32_t drawn = m->FramesDrawn;
    const int64_t before = gAllocations;
    for (int i = 0; i < 10; ++i) FrameReady(r.inputStatus, 0, &proceed);
    EXPECT_EQ(gAllocations - before, 0) << "zoom " << r.zoomLevel << ", input status " << r.inputStatus;
    EXPECT_EQ(m->FramesDrawn - drawn, 10u) << "every frame is drawn";
  }
  FreeMainWindow();
}

}  // namespace
