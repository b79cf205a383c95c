// TDiskBox: the frame of the recording buffer dialog that shows the size, free and used
// space of the buffer's drive (or of the memory) with a fill gauge.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class QGroupBox;
class QLabel;
class QProgressBar;

// Marks the memory in place of a folder for TDiskBox::SetPath.
inline const std::string DiskBoxMemoryMarker(1, '\0');

class TDiskBox : public QWidget {
  Q_OBJECT

 public:
  explicit TDiskBox(QWidget *parent);

  // The drive of `Path` ("" unknown, DiskBoxMemoryMarker the memory), then ReInit.
  void SetPath(const std::string &Path);
  // Reads the figures (the events win over the drive) and shows them.
  void ReInit();

  std::string Drive;         // mount point shown; "" when unknown
  bool MemoryDrive = false;  // the memory is shown
  int64_t SizeUnit = -1;     // -1 no data, 0 bytes, 1 KB, 2 MB, 3 GB
  std::function<int64_t()> OnGetFree, OnGetSize;  // bytes

 private:
  void ShowFigures(int64_t size, int64_t freeBytes);

  QGroupBox *GroupBox;
  QLabel *Size, *Free, *Used, *Label4, *Label5, *Label6;
  QProgressBar *Gauge;
};
