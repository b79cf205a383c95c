// TStartForm: the step window of the first-start wizard.
#pragma once

#include <cstdint>

#include "vm_form.h"

class TStartForm : public plat::Form {
  Q_OBJECT

 public:
  explicit TStartForm(QWidget *owner);

  int32_t Step = 0;  // the current step, 0 before the first
};
