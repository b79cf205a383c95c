// TStorageDialog: the recording buffer dialog (where the buffer lives, its folder,
// packing, and the capacity that results).
#pragma once

#include "vm_form.h"

class TFrameStorage;

class TStorageDialog : public plat::Form {
  Q_OBJECT

 public:
  explicit TStorageDialog(QWidget *owner);

  // Binds the dialog to `Storage` (nullptr: nothing happens) with `FrameTime` seconds per
  // frame for the recording time estimate, and shows it modally. Every change in the
  // dialog acts on the storage at once.
  void Execute(TFrameStorage *Storage, double FrameTime);

  TFrameStorage *Storage = nullptr;
  double FrameTime = 0;  // seconds per frame
};
