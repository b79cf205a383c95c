// The sample host's window on a real display, before any frame has come: both picture boxes
// show nothing but their background, on the screen as the user sees it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <filesystem>

#include "form1.h"
#include "test_files.h"
#include "test_paths.h"
#include "vm_controls.h"
#include "wait_for.h"

namespace {

const char *const kSettings =
    "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
    "[StorageDialog]\nDiskSpaceReserved=0\n";

// The box as the screen shows it.
QImage OnScreen(const plat::PaintBox *box) {
  const QPoint at = box->mapToGlobal(QPoint(0, 0));
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, at.x(), at.y(), box->width(), box->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// How many pixels of `shot` are not `color`, and where the first one is.
int Others(const QImage &shot, QRgb color, QPoint &first) {
  int n = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) != (color & 0xFFFFFF) && n++ == 0) first = QPoint(x, y);
  return n;
}

TEST(HostWindow, PictureBoxesShowOnlyTheirBackgroundBeforeAnyFrame) {
  TempDir dir;
  std::filesystem::copy_file(BinPath("Vidmora.so"), dir.file("Vidmora.so"));
  WriteFileBytes(dir.file("Vidmora.ini"), kSettings);
  TForm1 form(dir.file("Vidmora.so"));
  ASSERT_TRUE(form.Connected());
  form.show();
  ASSERT_TRUE(WaitFor([&] { return form.windowHandle()->isExposed(); }, 20000));
  for (const char *name : {"Paint", "Paint1"}) {
    SCOPED_TRACE(name);
    const auto *box = form.findChild<plat::PaintBox *>(name);
    ASSERT_NE(box, nullptr);
    const QRgb background = box->palette().color(QPalette::Window).rgb();
    QImage shot;
    QPoint first;
    // Until the window manager has put the window on the screen and it has painted.
    WaitFor([&] { return Others(shot = OnScreen(box), background, first) == 0; }, 5000);
    ASSERT_EQ(shot.size(), box->size());
    EXPECT_EQ(Others(shot, background, first), 0)
        << "first at " << first.x() << ", " << first.y() << ": " << std::hex << shot.pixel(first);
  }
}

}  // namespace
