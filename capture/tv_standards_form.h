// TEditSignal: the modal editor of the table of TV signal standards.
#pragma once

#include <functional>

#include "vm_form.h"
#include "zy_device_types.h"

class TEditSignal : public plat::Form {
  Q_OBJECT

 public:
  explicit TEditSignal(QWidget *owner);

  // Receives the signal of each apply; nil = none.
  std::function<void(TTvSignal)> OnApplySignal;
};
