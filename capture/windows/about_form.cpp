// The about box window, its texts and its links.
#include "about_form.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <functional>

#include "file_version.h"
#include "vm_dynlib.h"
#include "vm_inet.h"
#include "vm_strings.h"

namespace {

// The product's own notice, authors and addresses.
const char *const kNotice = "© Разработчики библиотеки Vidmora, 2025–2026";
const char *const kAuthorNames[3] = {"Команда разработчиков Vidmora", "", ""};
const char *const kWebAddress = "https://vidmora.example/";
const char *const kSupportAddress1 = "support@vidmora.example";
const char *const kSupportAddress2 = "help@vidmora.example";

// FormCreate compares the window's logical horizontal DPI with this value; at any other DPI the
// program icon is moved 12 pixels right and down.
constexpr int kScreenPpi = 96;

// A label that runs OnClick when clicked with the left button.
class LinkLabel : public QLabel {
 public:
  LinkLabel(const char *name, QWidget *parent) : QLabel(parent) {
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet("color: blue; font: bold 13px \"Verdana\"");
  }
  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent *e) override {
    // The release must land inside the label, so a press dragged off it does nothing; a label with
    // no OnClick ignores clicks.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) OnClick();
  }
};

QLabel *AddLabel(QWidget *parent, const char *name, const QRect &bounds, const QString &style) {
  auto *l = new QLabel(parent);
  l->setObjectName(name);
  l->setGeometry(bounds);
  l->setStyleSheet(style);
  return l;
}

}  // namespace

QString AuthorsText(const QString &First, const QString &Second, const QString &Third) {
  // The singular heading is used only when both other names are empty; First is always appended,
  // even when empty. Example: "A", "", "B" gives SAuthors, "\rA", then ",\rB".
  QString text = LoadStr(Second.isEmpty() && Third.isEmpty() ? SAuthor : SAuthors) + "\r" + First;
  for (const QString *name : {&Second, &Third})
    if (!name->isEmpty()) text += ",\r" + *name;
  return text;
}

TAboutBox::TAboutBox(QWidget *owner) : Form(owner) {
  setObjectName("AboutBox");
  setWindowTitle("О программе");
  setFixedSize(363, 245);
  SetPosition(plat::FormPosition::OwnerCenter);
  CreateControls();
  // FormCreate runs through OnCreate, after CreateControls has built ProgramIcon, which it moves.
  OnCreate = [this](plat::Form *) { FormCreate(); };
}

void TAboutBox::CreateControls() {
  auto *panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setGeometry(8, 8, 347, 195);
  ProgramIcon = AddLabel(panel, "ProgramIcon", QRect(8, 8, 102, 102), "");
  ProgramIcon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(102, 102));
  ProgramIcon->setScaledContents(true);
  ProductName = AddLabel(panel, "ProductName", QRect(118, 10, 222, 22), "font: bold 16px");
  Version = AddLabel(panel, "Version", QRect(118, 36, 222, 18), "font-weight: bold");
  Copyright = AddLabel(panel, "Copyright", QRect(118, 58, 222, 34), "");
  Authors = AddLabel(panel, "Authors", QRect(118, 94, 222, 48), "");
  // These two labels may need several lines: the notice can be long, and the authors text has one
  // line per name.
  for (QLabel *l : {Copyright, Authors}) l->setWordWrap(true);
  auto *web = new LinkLabel("Web", panel), *mail1 = new LinkLabel("EMail1", panel), *mail2 = new LinkLabel("EMail2", panel);
  web->setGeometry(8, 142, 331, 16);
  mail1->setGeometry(8, 158, 331, 16);
  mail2->setGeometry(8, 174, 331, 16);
  web->OnClick = [this] { WebClick(); };
  mail1->OnClick = [this] { EMail1Click(); };
  mail2->OnClick = [this] { EMail2Click(); };
  // The link labels are kept through the QLabel members; their click handlers are already bound
  // above.
  Web = web, EMail1 = mail1, EMail2 = mail2;
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setGeometry(144, 212, 75, 25);
  connect(OKButton, &QPushButton::clicked, this, [this] { SetModalResult(plat::mrOk); });
  SetDialogButtons(OKButton, nullptr);  // Escape closes the box
}

void TAboutBox::FormCreate() {
  // This replaces any earlier VersionText, so SetVersionFrom only takes effect when called after
  // creation.
  VersionText = GetFileVersionText(plat::ProgramPath());
  if (logicalDpiX() != kScreenPpi) ProgramIcon->move(ProgramIcon->pos() + QPoint(12, 12));
}

void TAboutBox::SetVersionFrom(const std::string &fileName) { VersionText = GetFileVersionText(fileName); }

void TAboutBox::Execute() {
  ProductName->setText(LoadStr(SProductName));
  Copyright->setText(kNotice);
  // A label breaks lines at "\n" only.
  Authors->setText(AuthorsText(kAuthorNames[0], kAuthorNames[1], kAuthorNames[2]).replace('\r', '\n'));
  Web->setText(kWebAddress);
  EMail1->setText(kSupportAddress1);
  EMail2->setText(kSupportAddress2);
  // With no version text, 99 / 100.0 is printed with width 5 and two decimals, giving " 0.99" with
  // a leading space.
  if (VersionText.empty()) VersionText = QString::asprintf("%5.2f", 99 / 100.0).toStdString();
  // The version text is read on every Execute, so a SetVersionFrom call before it shows on the
  // next display.
  Version->setText(LoadStr(SVersion) + " " + QString::fromStdString(VersionText));
  ShowModal();
}

// Each link passes the box as the parent window for the opened page or mail message.
void TAboutBox::WebClick() { OpenUrl(this, kWebAddress); }
void TAboutBox::EMail1Click() { SendMail(this, kSupportAddress1); }
void TAboutBox::EMail2Click() { SendMail(this, kSupportAddress2); }
