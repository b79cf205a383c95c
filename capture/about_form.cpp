// The about box window and the version text it shows.
#include "about_form.h"

#include "file_version.h"

TAboutBox::TAboutBox(QWidget *owner) : Form(owner) {
  setObjectName("AboutBox");
  setWindowTitle("О программе");
  setFixedSize(363, 245);
  SetPosition(plat::FormPosition::OwnerCenter);
}

void TAboutBox::SetVersionFrom(const std::string &fileName) { VersionText = GetFileVersionText(fileName); }
