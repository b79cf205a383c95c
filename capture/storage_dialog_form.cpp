// The recording buffer dialog window.
#include "storage_dialog_form.h"

#include "frame_storage.h"

// Fixed-size window of 310 by 360, centred over its owner.
TStorageDialog::TStorageDialog(QWidget *owner) : Form(owner) {
  setObjectName("StorageDialog");
  setWindowTitle("Буфер видеозаписи");
  setFixedSize(310, 360);
  SetPosition(plat::FormPosition::OwnerCenter);
}

void TStorageDialog::Execute(TFrameStorage *Storage_, double FrameTime_) {
  // A null storage returns at once: the earlier Storage and FrameTime stay, and the dialog is not
  // shown.
  if (!Storage_) return;
  Storage = Storage_;
  FrameTime = FrameTime_;
  ShowModal();
}
