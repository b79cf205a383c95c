// The device chooser: the search for device libraries, the tree of their devices and
// firmwares, and the modal choice by mouse or keyboard.
#include "device_dialog_form.h"

#include <QFocusEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>

#include "vm_dynlib.h"
#include "vm_file_search.h"
#include "zy_proxy.h"

namespace {

constexpr int kLibraryRole = Qt::UserRole;     // node data: index of the library's record
constexpr int kNameRole = Qt::UserRole + 1;    // and the name's bytes as the library gave them

std::string NodeName(const QTreeWidgetItem *node) { return node->data(0, kNameRole).toByteArray().toStdString(); }

// A reported count, limited to the entries a name list holds.
int32_t ListCount(int32_t reported) { return std::min<int32_t>(reported, ZY_NAME_ENTRIES); }

// A tree whose current node is always the chosen one, so that no row looks chosen that is
// not: the view would make its first row current (and draw it so) when it gets the focus
// without one, and Ctrl with a click or Space would unchoose the current row. The arrow keys
// choose as they move.
class ChoiceTree : public QTreeWidget {
 public:
  explicit ChoiceTree(QWidget *parent) : QTreeWidget(parent) {
    // A node hidden in a collapsed device is not left chosen: the device is.
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *device) {
      QTreeWidgetItem *node = currentItem();
      if (node && node->parent() == device) setCurrentItem(device);
    });
  }

 protected:
  void focusInEvent(QFocusEvent *e) override {
    QTreeWidget::focusInEvent(e);
    if (selectedItems().isEmpty()) selectionModel()->clearCurrentIndex();
  }
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index, const QEvent *e) const override {
    const QItemSelectionModel::SelectionFlags command = QTreeWidget::selectionCommand(index, e);
    return command.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate : command;
  }
};

}  // namespace

std::string NameListEntry(const TNameList &list, int32_t index) {
  const char *entry = list.Entry[index];
  return std::string(entry, strnlen(entry, ZY_NAME_LEN));
}

TDeviceDialog::TDeviceDialog(QWidget *owner)
    : Form(owner), TreeView(new ChoiceTree(this)), ButOk(new QPushButton("ОК", this)),
      ButCancel(new QPushButton("Отмена", this)) {
  setObjectName("DeviceDialog");
  setWindowTitle("Выбор видеопроцессора");
  setFixedSize(296, 312);
  SetPosition(plat::FormPosition::OwnerCenter);
  SetKeyPreview(true);

  TreeView->setObjectName("TreeView");
  TreeView->setGeometry(8, 8, 280, 256);
  TreeView->setHeaderHidden(true);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
  TreeView->setIndentation(32);
  TreeView->setIconSize(QSize(24, 24));
  QFont font("Courier");
  font.setPixelSize(13);
  font.setBold(true);
  TreeView->setFont(font);
  // The selection stays visible when the tree loses focus.
  QPalette palette = TreeView->palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  TreeView->setPalette(palette);

  ButOk->setObjectName("ButOk");
  ButOk->setGeometry(120, 276, 80, 25);
  ButCancel->setObjectName("ButCancel");
  ButCancel->setGeometry(208, 276, 80, 25);
  connect(ButOk, &QPushButton::clicked, this, [this] { ButOkClick(); });
  connect(ButCancel, &QPushButton::clicked, this, [this] { ButCancelClick(); });
  connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { TreeViewDblClick(); });
  SetDialogButtons(ButOk, ButCancel);  // Enter on a chosen node is "ОК"
  OnCreate = [this](plat::Form *) { FormCreate(); };
}

void TDeviceDialog::FormCreate() { SearchLibraries(plat::ProgramDir()); }

void TDeviceDialog::SearchLibraries(const std::string &Folder) {
  std::string folder = Folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  LibrariesCount = 0;
  Libraries = {};
  for (const std::string &name : plat::FindFiles(folder, std::string("zy*") + plat::kLibrarySuffix)) {
    if (LibrariesCount >= kMaxDeviceLibraries) break;  // later files are not examined
    plat::LibHandle lib = plat::LoadLibrary(folder + name);
    if (!lib) continue;
    if (zyproxy::CheckDeviceLibrary(lib) == zyproxy::kLibraryUsable) AcceptLibrary(name);
    plat::FreeLibrary(lib);  // accepted or not
  }
}

// Asks the library just checked for its lists; one with no device or no firmware is left out.
void TDeviceDialog::AcceptLibrary(const std::string &fileName) {
  TNameList devices{}, firmwares{};
  const int32_t devicesCount = zyproxy::ZyxxxDevice_GetDevicesList(&devices);
  const int32_t firmwaresCount = zyproxy::ZyxxxDevice_GetFirmwaresList(&firmwares);
  if (devicesCount <= 0 || firmwaresCount <= 0) return;
  TDeviceLibraryInfo &r = Libraries[static_cast<size_t>(LibrariesCount++)];
  r.LibFileNameLength = static_cast<uint8_t>(std::min(fileName.size(), sizeof r.LibFileName));
  std::memcpy(r.LibFileName, fileName.data(), r.LibFileNameLength);
  r.DevicesCount = ListCount(devicesCount);
  r.Devices = devices;
  r.FirmwaresCount = ListCount(firmwaresCount);
  r.Firmwares = firmwares;
}

QTreeWidgetItem *TDeviceDialog::AddNode(QTreeWidgetItem *parent, const std::string &text, int32_t library,
                                        int image) {
  auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView);
  node->setText(0, QString::fromStdString(text));
  node->setData(0, kLibraryRole, library);
  node->setData(0, kNameRole, QByteArray::fromStdString(text));
  const QStyle::StandardPixmap icons[] = {QStyle::SP_ComputerIcon, QStyle::SP_FileIcon};
  node->setIcon(0, style()->standardIcon(icons[image]));  // the same when selected
  return node;
}

// A later match replaces an earlier one, so a matching firmware wins over its device.
void TDeviceDialog::ReInitTree() {
  TreeView->setUpdatesEnabled(false);
  TreeView->clear();
  QTreeWidgetItem *preselect = nullptr;
  for (int32_t i = 0; i < LibrariesCount; ++i) {
    const TDeviceLibraryInfo &lib = Libraries[static_cast<size_t>(i)];
    const bool libMatch = lib.FileName() == LibraryName;  // exact, letter case included
    for (int32_t d = 0; d < lib.DevicesCount; ++d) {
      const std::string deviceName = NameListEntry(lib.Devices, d);
      QTreeWidgetItem *device = AddNode(nullptr, deviceName, i, kDeviceImage);
      const bool deviceMatch = libMatch && deviceName == DeviceName;
      if (deviceMatch) preselect = device;
      for (int32_t f = 0; f < lib.FirmwaresCount; ++f) {
        const std::string firmwareName = NameListEntry(lib.Firmwares, f);
        QTreeWidgetItem *firmware = AddNode(device, firmwareName, i, kFirmwareImage);
        if (deviceMatch && firmwareName == FirmwareName) preselect = firmware;
      }
    }
  }
  if (preselect) {
    if (preselect->parent()) preselect->parent()->setExpanded(true);
    TreeView->setCurrentItem(preselect);
  }
  TreeView->setUpdatesEnabled(true);
}

bool TDeviceDialog::Execute() {
  ReInitTree();
  TreeView->setFocus();  // whatever had it last time: the arrow keys choose at once
  if (ShowModal() != plat::mrOk) return false;
  const QList<QTreeWidgetItem *> selected = TreeView->selectedItems();
  if (selected.isEmpty()) return false;
  QTreeWidgetItem *node = selected.first();
  QTreeWidgetItem *device = node->parent() ? node->parent() : node;
  QTreeWidgetItem *firmware = node->parent() ? node : device->child(0);
  const int library = device->data(0, kLibraryRole).toInt();
  LibraryName = Libraries[static_cast<size_t>(library)].FileName();
  DeviceName = NodeName(device);
  FirmwareName = firmware ? NodeName(firmware) : std::string();
  return true;
}
