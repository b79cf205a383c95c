// The recording buffer dialog window: its controls, the handlers that act on the recording
// buffer, and the capacity and recording time figures.
#include "storage_dialog_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <optional>

#include "disk_box.h"
#include "frame_storage.h"
#include "vm_commit_signals.h"
#include "vm_dialogs.h"
#include "vm_disk.h"
#include "vm_messages.h"

namespace {

constexpr int kEnter = 13;
const char *const kFolderTitle = "Выбор папки для сохранения видеозаписи";
const char *const kNoMemory = "Недостаточно памяти для буфера видеозаписи !";

QLabel *AddLabel(QWidget *parent, const char *name, const QString &text, int y) {
  auto *l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(12, y, 180, 17);
  return l;
}

// A centred static text with a sunken frame, right of its label.
QLabel *AddFigure(QWidget *parent, const char *name, int y) {
  auto *st = new QLabel(parent);
  st->setObjectName(name);
  st->setGeometry(186, y - 2, 96, 21);
  st->setAlignment(Qt::AlignCenter);
  st->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return st;
}

}  // namespace

QString TimeToText(double Seconds) {
  const double msExact = Seconds * 1000;
  // 64 bits: large buffers of small frames last longer than 2^31 ms.
  const long long ms = std::isfinite(msExact) && msExact > 0 ? std::llround(std::min(msExact, 9e18)) : 0;
  return QString::asprintf("%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms % 3600000 / 60000,
                           ms % 60000 / 1000, ms % 1000);
}

TStorageDialog::TStorageDialog(QWidget *owner) : Form(owner) {
  setObjectName("StorageDialog");
  setWindowTitle("Буфер видеозаписи");
  setFixedSize(310, 360);
  SetPosition(plat::FormPosition::OwnerCenter);
  CreateControls();
  OnCreate = [this](plat::Form *) { FormCreate(); };
}

void TStorageDialog::CreateControls() {
  auto *group = new QGroupBox(" Параметры ", this);
  group->setObjectName("GroupBox1");
  group->setGeometry(8, 4, 294, 316);
  AddLabel(group, "Label3", "Размещение буфера", 18);
  BoxAllocation = new QComboBox(group);
  BoxAllocation->setObjectName("BoxAllocation");
  BoxAllocation->setGeometry(12, 36, 270, 22);
  AddLabel(group, "Label9", "Папка", 62);
  EditDir = new setupctl::TNumEdit("EditDir", group);
  EditDir->setGeometry(12, 80, 244, 22);
  EditDir->OnKeyPress = [this](int &key) { EditDirKeyPress(key); };
  EditDir->OnExit = [this] { EditDirExit(); };
  ButDir = new QToolButton(group);
  ButDir->setObjectName("ButDir");
  ButDir->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  ButDir->setAutoRaise(true);
  ButDir->setGeometry(258, 79, 24, 24);
  DiskBox = new TDiskBox(group);
  DiskBox->move(10, 108);
  ChBoxPackMode = new QCheckBox("Упаковывать изображение при записи", group);
  ChBoxPackMode->setObjectName("ChBoxPackMode");
  ChBoxPackMode->setGeometry(12, 206, 270, 20);
  AddLabel(group, "Label4", "Емкость буфера, Мбайт", 236);
  St1 = AddFigure(group, "St1", 236);
  AddLabel(group, "Label2", "Емкость буфера, кадров", 262);
  St2 = AddFigure(group, "St2", 262);
  AddLabel(group, "Label1", "Расчетное время записи", 288);
  St3 = AddFigure(group, "St3", 288);
  Button1 = new QPushButton("ОК", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(117, 328, 75, 25);
  connect(BoxAllocation, &QComboBox::activated, this, [this] { BoxAllocationSelect(BoxAllocation); });
  connect(ChBoxPackMode, &QCheckBox::clicked, this, [this] { ChBoxPackModeClick(); });
  connect(ButDir, &QToolButton::clicked, this, [this] { ButDirClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { SetModalResult(plat::mrOk); });
  // Enter in the folder edit takes the folder and goes no further; Escape closes the dialog.
  SetDialogButtons(Button1, nullptr);
}

AllocationOutcome SetStorageAllocation(TFrameStorage &Storage, uint8_t Mode, bool AnswerEvents) {
  std::optional<plat::WaitCursor> wait;
  std::optional<plat::CommitAnswersEvents> events;
  std::optional<plat::CommitStopsOnSignal> onSignal;
  if (Mode == StorageMemory && Mode != Storage.F.Allocation) {
    wait.emplace();
    if (AnswerEvents) events.emplace();
    // Also while the events run: a signal then stops the commit before its next slice,
    // whether or not the program's answer to it has run yet.
    onSignal.emplace();
  }
  Storage.SetAllocation(Mode);
  const bool stopped = (events && events->Stopped()) || (onSignal && onSignal->Stopped());
  const bool refused = wait && !stopped && Storage.F.Allocation != StorageMemory;
  onSignal.reset();  // the gates go in the reverse order: each puts back the one it replaced
  events.reset();
  wait.reset();
  if (stopped) return AllocationOutcome::Stopped;
  return refused ? AllocationOutcome::NoBlock : AllocationOutcome::Done;
}

void TStorageDialog::FormCreate() {
  BoxAllocation->addItem("На жестком диске");
  BoxAllocation->addItem("Оперативная память");
}

void TStorageDialog::Execute(TFrameStorage *Storage_, double FrameTime_) {
  if (!Storage_) return;
  Storage = Storage_;
  FrameTime = FrameTime_;
  DiskBox->OnGetFree = [this] { return Storage->GetDiskFree(); };
  DiskBox->OnGetSize = [this] { return Storage->GetDiskSize(); };
  BoxAllocation->setCurrentIndex(int(Storage->F.Allocation) - 1);  // -1: no selection
  const QString dir = QString::fromStdString(Storage->GetTempDir());
  EditDir->setText(dir);
  EditDir->setToolTip(dir);
  DiskBox->SetPath(Storage->GetTempDir());
  ChBoxPackMode->setChecked(Storage->F.Packed);
  BoxAllocationSelect(nullptr);
  ShowModal();
}

void TStorageDialog::BoxAllocationSelect(QObject *Sender) {
  if (!Storage) return;
  if (Sender) {
    const AllocationOutcome outcome = SetStorageAllocation(*Storage, uint8_t(BoxAllocation->currentIndex() + 1));
    CommitStopped = outcome == AllocationOutcome::Stopped;
    // The user has just chosen memory and sees the buffer left without capacity: they learn why.
    if (outcome == AllocationOutcome::NoBlock) plat::ShowMessage(kNoMemory);
  }
  const TFrameStorageFields &f = Storage->F;
  St1->setText(QString::asprintf("%7.2f", double(f.CapacityBytes) / 1048576.0));
  St2->setText(QString::number(f.Capacity));
  St3->setText(TimeToText(f.Capacity * FrameTime));
  EditDir->setEnabled(f.Allocation == StorageFile);
  ButDir->setEnabled(f.Allocation == StorageFile);
  DiskBox->SetPath(f.Allocation == StorageMemory ? DiskBoxMemoryMarker : Storage->GetTempDir());
}

void TStorageDialog::ChBoxPackModeClick() {
  if (!Storage) return;
  Storage->SetPacked(ChBoxPackMode->isChecked());
  BoxAllocationSelect(nullptr);
}

void TStorageDialog::ButDirClick() {
  const std::string typed = EditDir->text().toStdString();
  const QString start = plat::DirectoryExists(typed) ? EditDir->text() : QString();
  const std::optional<QString> chosen = plat::ChooseFolder(this, kFolderTitle, start);
  if (chosen) SetDir(chosen->toStdString());
}

void TStorageDialog::EditDirKeyPress(int &Key) {
  if (Key != kEnter) return;
  TakeEditedDir();
  Key = 0;
}

void TStorageDialog::EditDirExit() { TakeEditedDir(); }

void TStorageDialog::TakeEditedDir() {
  if (!Storage) return;
  const std::string typed = EditDir->text().toStdString();
  SetDir(plat::DirectoryExists(typed) ? typed : Storage->GetTempDir());
}

// Taking the folder the buffer file already lives in would only re-create the file and lose
// the frames recorded so far; a buffer left without its file still tries again.
bool TStorageDialog::SameFileWouldStay(const std::string &Dir) const {
  const bool fileHeld = Storage->F.Allocation != StorageFile || Storage->F.FileHandle >= 0;
  return fileHeld && plat::IncludeTrailingPathDelimiter(Dir) == Storage->GetTempDir();
}

void TStorageDialog::SetDir(const std::string &Dir) {
  if (!Storage) return;
  if (plat::DirectoryExists(Dir) && !SameFileWouldStay(Dir)) Storage->SetTempDir(Dir);
  const QString dir = QString::fromStdString(Storage->GetTempDir());
  EditDir->setText(dir);
  EditDir->setToolTip(dir);
  DiskBox->SetPath(Storage->GetTempDir());
  BoxAllocationSelect(nullptr);
}
