// The drive usage frame: figures of a drive or of the memory, their unit, and the gauge.
#include "disk_box.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

#include "vm_disk.h"

namespace {

// SizeUnit indexes both kUnitNames and kUnitBytes, so the two arrays must stay in the same order.
constexpr int64_t kKiB = 1024, kMiB = 1048576, kGiB = 1073741824;
const char *const kUnitNames[] = {"байт", "Кбайт", "Мбайт", "Гбайт"};
constexpr int64_t kUnitBytes[] = {1, kKiB, kMiB, kGiB};

QLabel *AddLabel(QWidget *parent, const char *name, const QString &text, int x, int y, int w) {
  auto *l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(x, y, w, 17);
  return l;
}

QLabel *AddColourKey(QWidget *parent, const char *name, const char *colour, int y) {
  // The key is 10 pixels high and placed 3 pixels down, inside a 17-pixel text row. Its colours
  // match the gauge: light green for free space, red for used.
  QLabel *key = AddLabel(parent, name, "", 10, y + 3, 12);
  key->setFixedHeight(10);
  key->setFrameShape(QFrame::Box);
  key->setStyleSheet(QString("background: %1").arg(colour));
  return key;
}

// `bytes` in `unit` (1-3) with three decimals, right-aligned in 8 characters.
QString InUnit(int64_t bytes, int64_t unit) {
  // For example, 15728640 bytes in unit 2 gives "  15.000". ShowFigures prints unit 0 as plain
  // integers and never calls this with it.
  return QString::asprintf("%8.3f", double(bytes) / double(kUnitBytes[unit]));
}

}  // namespace

TDiskBox::TDiskBox(QWidget *parent) : QWidget(parent) {
  setObjectName("DiskBox");
  setFixedSize(275, 91);
  GroupBox = new QGroupBox(this);
  GroupBox->setObjectName("GroupBox");
  GroupBox->setGeometry(0, 0, 275, 91);
  GroupBox->setStyleSheet("QGroupBox { font-weight: bold }");
  AddLabel(GroupBox, "Label1", "Емкость", 26, 18, 70);
  AddLabel(GroupBox, "Label2", "Свободно", 26, 40, 70);
  AddLabel(GroupBox, "Label3", "Занято", 26, 62, 70);
  AddColourKey(GroupBox, "StaticText1", "#90EE90", 40);
  AddColourKey(GroupBox, "StaticText2", "red", 62);
  Size = AddLabel(GroupBox, "Size", "0", 100, 18, 80);
  Free = AddLabel(GroupBox, "Free", "0", 100, 40, 80);
  Used = AddLabel(GroupBox, "Used", "0", 100, 62, 80);
  for (QLabel *l : {Size, Free, Used}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label4 = AddLabel(GroupBox, "Label4", "Мбайт", 186, 18, 46);
  Label5 = AddLabel(GroupBox, "Label5", "Мбайт", 186, 40, 46);
  Label6 = AddLabel(GroupBox, "Label6", "Мбайт", 186, 62, 46);
  Gauge = new QProgressBar(GroupBox);
  Gauge->setObjectName("Gauge");
  Gauge->setOrientation(Qt::Vertical);
  Gauge->setRange(0, 100);
  Gauge->setTextVisible(false);
  Gauge->setGeometry(240, 16, 24, 66);
  // The empty part of the gauge is the free space and the chunk is the used part, matching the
  // colour keys beside the labels.
  Gauge->setStyleSheet("QProgressBar { background: #90EE90; border: 1px solid gray }"
                       " QProgressBar::chunk { background: red }");
}

void TDiskBox::SetPath(const std::string &Path) {
  // Any path whose first character is NUL counts as the memory. DiskBoxMemoryMarker is exactly
  // that single character.
  MemoryDrive = !Path.empty() && Path[0] == '\0';
  // With no drive, the title shows "?:" and ReInit reads no drive figures.
  Drive = Path.empty() || MemoryDrive ? std::string() : plat::MountPoint(Path);
  if (MemoryDrive)
    GroupBox->setTitle(" Диск в памяти ");
  else
    GroupBox->setTitle(" Диск " + QString::fromStdString(Drive.empty() ? "?:" : Drive) + " ");
  ReInit();
}

void TDiskBox::ReInit() {
  int64_t size = 0, freeBytes = 0;
  plat::DiskFigures disk{0, 0};
  // If GetDiskFigures fails, size and free stay 0 unless the events supply them.
  if (!MemoryDrive && !Drive.empty() && plat::GetDiskFigures(Drive, &disk)) {
    size = int64_t(disk.totalBytes);
    freeBytes = int64_t(disk.freeBytes);
  }
  // Each event overrides its own figure independently, so a drive size can be shown together with
  // an event-supplied free value.
  if (OnGetSize) size = OnGetSize();
  if (OnGetFree) freeBytes = OnGetFree();
  // Without a positive size and a positive free value the unit is -1, unless the size passes a
  // threshold below. For example, 5000 bytes with nothing free shows zeros.
  SizeUnit = size > 0 && freeBytes > 0 ? 0 : -1;
  // A large size chooses its unit even when nothing is free.
  if (size > 10 * kKiB) SizeUnit = 1;
  // The thresholds are strict: exactly 10 MiB stays in kilobytes, at "10240.000".
  if (size > 10 * kMiB) SizeUnit = 2;
  if (size > 10 * kGiB) SizeUnit = 3;
  ShowFigures(size, freeBytes);
}

void TDiskBox::ShowFigures(int64_t size, int64_t freeBytes) {
  // Used is size minus free with no floor. The clamp on the gauge keeps the bar inside 0..100.
  const int64_t used = size - freeBytes;
  for (QLabel *u : {Label4, Label5, Label6}) u->setText(kUnitNames[SizeUnit < 0 ? 0 : SizeUnit]);
  if (SizeUnit < 0) {
    for (QLabel *l : {Size, Free, Used}) l->setText("0");
  } else if (SizeUnit == 0) {
    Size->setText(QString::number(size));
    Free->setText(QString::number(freeBytes));
    Used->setText(QString::number(used));
  } else {
    Size->setText(InUnit(size, SizeUnit));
    Free->setText(InUnit(freeBytes, SizeUnit));
    Used->setText(InUnit(used, SizeUnit));
  }
  // A size of 0 shows 100%. The tooltip shows the unclamped percentage, while the gauge gets the
  // clamped one.
  const long percent = size > 0 ? std::lround(double(used) / double(size) * 100) : 100;
  Gauge->setValue(int(std::clamp(percent, 0L, 100L)));
  Gauge->setToolTip(QString("Диск заполнен на %1%").arg(percent));
}
