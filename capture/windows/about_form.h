// TAboutBox: the about box of the capture library (product name, library version, the
// maker's notice, the authors, and links to the web page and the support addresses).
#pragma once

#include <QString>
#include <string>

#include "vm_form.h"

class QLabel;
class QPushButton;

// "Автор:" for one name, else "Авторы:"; then each name that is given on its own line,
// the names separated by ",".
QString AuthorsText(const QString &First, const QString &Second, const QString &Third);

class TAboutBox : public plat::Form {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget *owner);

  // VersionText := the version of the running program's file.
  void FormCreate();
  // VersionText := the FileVersion text of `fileName` (empty when it has none).
  void SetVersionFrom(const std::string &fileName);
  // Fills the texts and shows the box modally.
  void Execute();

  void WebClick();
  void EMail1Click();
  void EMail2Click();

  std::string VersionText;  // at most 255 characters

  QLabel *ProgramIcon, *ProductName, *Version, *Copyright, *Authors, *Web, *EMail1, *EMail2;
  QPushButton *OKButton;

 private:
  void CreateControls();
};
