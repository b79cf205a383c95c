// The recording buffer dialog window.
#include "storage_dialog_form.h"

TStorageDialog::TStorageDialog(QWidget *owner) : Form(owner) {
  setObjectName("StorageDialog");
  setWindowTitle("Буфер видеозаписи");
  setFixedSize(310, 360);
  SetPosition(plat::FormPosition::OwnerCenter);
}
