// The sample host's window on a real display, before any frame has come: both picture boxes
// show nothing but their background, on the screen as the user sees it.
#include <gtest/gtest.h>

#include <QWindow>
#include <filesystem>

#include "form1.h"
#include "test_files.h"
#include "test_paths.h"
#include "vm_controls.h"
#include "wait_for.h"
#include "x_windows.h"

namespace {

const char *const kSettings =
    "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
    "[StorageDialog]\nDiskSpaceReserved=0\n";

TEST(HostWindow, PictureBoxesShowOnlyTheirBackgroundBeforeAnyFrame) {
  TempDir dir;
  std::filesystem::copy_file(BinPath("Vidmora.so"), dir.file("Vidmora.so"));
  WriteFileBytes(dir.file("Vidmora.ini"), kSettings);
  TForm1 form(dir.file("Vidmora.so"));
  ASSERT_TRUE(form.Connected());
  form.show();
  ASSERT_TRUE(Await("the host's window shown", [&] { return form.windowHandle()->isExposed(); }));
  for (const char *name : {"Paint", "Paint1"}) {
    SCOPED_TRACE(name);
    const auto *box = form.findChild<plat::PaintBox *>(name);
    ASSERT_NE(box, nullptr);
    const QRgb background = box->palette().color(QPalette::Window).rgb();
    QImage shot;
    QPoint first;
    // Until the window manager has put the window on the screen and it has painted.
    EXPECT_TRUE(Await("the box on the screen in its background only", [&] {
      shot = OnScreen(QRect(box->mapToGlobal(QPoint(0, 0)), box->size()));
      return PixelsOtherThan(shot, background, &first) == 0;
    })) << "first other pixel at " << first.x() << ", " << first.y() << ": " << std::hex << shot.pixel(first);
    EXPECT_EQ(shot.size(), box->size());
  }
}

}  // namespace
