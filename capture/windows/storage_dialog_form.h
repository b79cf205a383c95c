// TStorageDialog: the recording buffer dialog (where the buffer lives, its folder,
// packing, and the capacity and recording time that result). Every change acts on the
// buffer at once; there is no cancel.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "setup_controls.h"
#include "vm_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class TDiskBox;
class TFrameStorage;

// `Seconds` as hours (at least two digits), minutes, seconds and milliseconds:
// 3725.5 gives "01:02:05.500". Negative or non-finite times read as zero.
QString TimeToText(double Seconds);

// Storage.SetAllocation (Mode), with the wait cursor while memory mode takes the whole block
// and makes it resident, which takes a while for gigabytes. A SIGINT or SIGTERM that the
// program catches stops the commit before its next slice, so that the program's answer to it
// (its end) follows within a moment. With `AnswerEvents` the thread's events run meanwhile
// (user input aside), and a request to quit the application stops the commit too, also one
// made before it began. Only where no capture runs: its frames, and a host callback that
// closes the library, would otherwise meet the buffer half made. Without it no event runs.
// It shows no message: the caller tells the user what it has to.
enum class AllocationOutcome {
  Done,     // the mode is taken (a file that cannot be created leaves no capacity, as ever)
  Stopped,  // the commit was stopped: the buffer is left without allocation
  NoBlock,  // memory mode got no block from the system: the buffer is left without allocation
};
AllocationOutcome SetStorageAllocation(TFrameStorage &Storage, uint8_t Mode, bool AnswerEvents = false);

class TStorageDialog : public plat::Form {
  Q_OBJECT

 public:
  explicit TStorageDialog(QWidget *owner);

  // Binds the dialog to `Storage` (nullptr: nothing happens) with `FrameTime` seconds per
  // frame for the recording time estimate, and shows it modally.
  void Execute(TFrameStorage *Storage, double FrameTime);

  void FormCreate();
  // With a sender (the list): takes the selected allocation; always refreshes the figures.
  void BoxAllocationSelect(QObject *Sender);
  void ChBoxPackModeClick();
  void ButDirClick();
  void EditDirKeyPress(int &Key);  // Enter (13) takes the edit's folder; the key is swallowed
  void EditDirExit();
  // Takes `Dir` when it exists, then shows the storage's folder.
  void SetDir(const std::string &Dir);

  TFrameStorage *Storage = nullptr;
  double FrameTime = 0;  // seconds per frame
  // The last allocation chosen here was memory, and a signal stopped its commit.
  bool CommitStopped = false;

  QComboBox *BoxAllocation;
  setupctl::TNumEdit *EditDir;  // Enter and leaving it take the typed folder
  QToolButton *ButDir;
  TDiskBox *DiskBox;
  QCheckBox *ChBoxPackMode;
  QLabel *St1, *St2, *St3;
  QPushButton *Button1;

 private:
  void CreateControls();
  void TakeEditedDir();
  bool SameFileWouldStay(const std::string &Dir) const;
};
