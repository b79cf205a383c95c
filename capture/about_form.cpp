// The about box window and the version text it shows.
#include "about_form.h"

#include "vm_version_file.h"

TAboutBox::TAboutBox(QWidget *owner) : Form(owner) {
  setObjectName("AboutBox");
  setWindowTitle("О программе");
  setFixedSize(363, 245);
  SetPosition(plat::FormPosition::OwnerCenter);
}

void TAboutBox::SetVersionFrom(const std::string &fileName) {
  VmVersionRecord rec;
  VersionText.clear();
  if (plat::ReadVersionRecord(fileName, &rec))
    VersionText.assign(rec.FileVersion, strnlen(rec.FileVersion, sizeof rec.FileVersion));
  if (VersionText.size() > 255) VersionText.resize(255);
}
