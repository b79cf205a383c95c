// TAboutBox: the about box of the capture library (product name, library version).
#pragma once

#include <string>

#include "vm_form.h"

class TAboutBox : public plat::Form {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget *owner);
  // VersionText := the FileVersion text of `fileName` (empty when it has none).
  void SetVersionFrom(const std::string &fileName);

  std::string VersionText;  // at most 255 characters
};
