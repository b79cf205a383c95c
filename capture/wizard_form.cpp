// The first-start wizard's step window.
#include "wizard_form.h"

// Titles the window, fixes its size and centres it over the owner; no controls are created.
TStartForm::TStartForm(QWidget *owner) : Form(owner) {
  setObjectName("StartForm");
  setWindowTitle("Мастер подготовки программы к первому запуску");
  setFixedSize(488, 155);
  SetPosition(plat::FormPosition::OwnerCenter);
}
