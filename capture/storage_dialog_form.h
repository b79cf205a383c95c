// TStorageDialog: the recording buffer dialog (where the buffer lives, its folder,
// packing, and the capacity that results).
#pragma once

#include "vm_form.h"

class TStorageDialog : public plat::Form {
  Q_OBJECT

 public:
  explicit TStorageDialog(QWidget *owner);
};
