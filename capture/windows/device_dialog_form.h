// TDeviceDialog: the device chooser, the modal dialog in which the user picks a device of one
// of the device libraries found next to the host program, and one of that library's
// firmwares. The libraries are found once, when the dialog is created.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "vm_form.h"
#include "zy_device_types.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

constexpr int32_t kMaxDeviceLibraries = 16;

// One usable device library: its file name and the device and firmware lists it reported.
struct TDeviceLibraryInfo {
  uint8_t LibFileNameLength;  // LibFileName: a length byte, then up to 255 bytes of the name
  char LibFileName[255];      // without folder, as the file search reports it
  int32_t DevicesCount;       // entries of Devices in use, 1..16
  TNameList Devices;
  int32_t FirmwaresCount;  // entries of Firmwares in use, 1..16
  TNameList Firmwares;

  std::string FileName() const { return std::string(LibFileName, LibFileNameLength); }
};
static_assert(sizeof(TDeviceLibraryInfo) == 776);
static_assert(offsetof(TDeviceLibraryInfo, DevicesCount) == 256);
static_assert(offsetof(TDeviceLibraryInfo, Devices) == 260);
static_assert(offsetof(TDeviceLibraryInfo, FirmwaresCount) == 516);
static_assert(offsetof(TDeviceLibraryInfo, Firmwares) == 520);

// Entry `index` of a name list; a name that fills all 16 bytes has no terminator.
std::string NameListEntry(const TNameList &list, int32_t index);

class TDeviceDialog : public plat::Form {
  Q_OBJECT

 public:
  static constexpr int kDeviceImage = 0, kFirmwareImage = 1;  // tree images of the nodes

  explicit TDeviceDialog(QWidget *owner);

  // OnCreate: the one search of the program's folder.
  void FormCreate();
  // Fills the records from the device libraries "zy*" + suffix of `Folder`, in search order,
  // at most 16. Each file is loaded, checked, asked for its lists and unloaded again; a file
  // that does not load, is refused or lists no device or no firmware is skipped silently.
  void SearchLibraries(const std::string &Folder);
  bool LibrariesFound() const { return LibrariesCount > 0; }

  // Builds the tree, shows the dialog modally and, when it ends with OK and a node
  // selected, takes the choice into the three names. False otherwise, the names untouched.
  bool Execute();
  // Rebuilds the tree from the records and selects the node of the current choice.
  void ReInitTree();

  void ButOkClick() { SetModalResult(plat::mrOk); }
  void ButCancelClick() { SetModalResult(plat::mrCancel); }
  void TreeViewDblClick() { SetModalResult(plat::mrOk); }

  int32_t LibrariesCount = 0;  // usable device libraries found, 0..16
  std::array<TDeviceLibraryInfo, kMaxDeviceLibraries> Libraries{};
  // The choice: set by the caller before the dialog runs, replaced by the user's choice.
  std::string LibraryName, DeviceName, FirmwareName;

  QTreeWidget *TreeView;
  QPushButton *ButOk, *ButCancel;

 private:
  void AcceptLibrary(const std::string &fileName);
  QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const std::string &text, int32_t library, int image);
};
