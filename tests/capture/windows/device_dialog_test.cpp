// The device chooser over folders of test device libraries copied under "zy*" names: the
// search (skipping, order, the limit of sixteen, lists beyond sixteen entries), the tree and
// its preselection, the modal choice with OK, double click, Cancel and closing, and the
// same from the keyboard, where only a chosen row is drawn as chosen.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <filesystem>
#include <functional>

#include "device_dialog_form.h"
#include "recording_dialogs.h"
#include "test_env.h"
#include "test_paths.h"
#include "typed_keys.h"

namespace {

// A folder of device libraries: copies of the built fixtures under the names a search sees.
class LibraryFolder {
 public:
  void Copy(const std::string &fixture, const std::string &as) const {
    std::filesystem::copy_file(BinPath(fixture + ".so"), dir_.file(as));
  }
  void Text(const std::string &as) const { WriteFileBytes(dir_.file(as), "not a shared object"); }
  void Folder(const std::string &as) const { std::filesystem::create_directory(dir_.file(as)); }
  const std::string &path() const { return dir_.path(); }
  std::string file(const std::string &name) const { return dir_.file(name); }

 private:
  TempDir dir_;
};

bool IsLoaded(const std::string &path) {
  void *h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) ::dlclose(h);
  return h != nullptr;
}

// The library file names that the fixtures' load log holds since the last reset.
std::string Loads() {
  const char *v = std::getenv("FIXDEV_LOADS");
  return v ? v : "";
}

std::vector<std::string> Accepted(const TDeviceDialog &d) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < d.LibrariesCount; ++i) names.push_back(d.Libraries[size_t(i)].FileName());
  return names;
}

class DeviceDialogTest : public ::testing::Test {
 protected:
  void TearDown() override { plat::FreeForm(dialog_); }

  // The libraries loaded during the test note their names here (the fixture devices' load).
  const ScopedEnv loads_{"FIXDEV_LOADS", std::nullopt};

  TDeviceDialog &Dialog() {
    if (!dialog_) dialog_ = plat::CreateForm<TDeviceDialog>(nullptr);
    return *dialog_;
  }
  // A dialog that has searched `folder` (its own search of the program's folder replaced).
  TDeviceDialog &SearchedIn(const LibraryFolder &folder) {
    Dialog().SearchLibraries(folder.path());
    return *dialog_;
  }
  // Two libraries: ZYA_two3.so (FIXDEV0, FIXDEV1 with three firmwares) and zyB_ok.so
  // (FIXDEV0 with FIXFIRMWARE).
  TDeviceDialog &TwoLibraries() {
    lib_.Copy("fixdev_two3", "ZYA_two3.so");
    lib_.Copy("fixdev_ok", "zyB_ok.so");
    return SearchedIn(lib_);
  }

  // The path of the selected node: "root" or "root/child" by node indexes, "" for none.
  std::string Selection() const {
    const QList<QTreeWidgetItem *> sel = dialog_->TreeView->selectedItems();
    if (sel.isEmpty()) return "";
    QTreeWidgetItem *n = sel.first();
    if (!n->parent()) return std::to_string(dialog_->TreeView->indexOfTopLevelItem(n));
    return std::to_string(dialog_->TreeView->indexOfTopLevelItem(n->parent())) + "/" +
           std::to_string(n->parent()->indexOfChild(n));
  }

  // Runs the dialog with `script` working on it while it is shown modally.
  bool Execute(std::function<void(TDeviceDialog &)> script) {
    dialogs_.scripts["DeviceDialog"] = [script](plat::Form &f) { script(static_cast<TDeviceDialog &>(f)); };
    return dialog_->Execute();
  }

  RecordingDialogs dialogs_;
  LibraryFolder lib_;
  TDeviceDialog *dialog_ = nullptr;
};

TEST_F(DeviceDialogTest, CreationSearchesTheProgramFolder) {
  const std::vector<std::string> found = Accepted(Dialog());
  const auto zy = std::find(found.begin(), found.end(), "Zy310vx.so");
  ASSERT_NE(zy, found.end());
  const TDeviceLibraryInfo &r = Dialog().Libraries[size_t(zy - found.begin())];
  EXPECT_EQ(r.DevicesCount, 1);
  EXPECT_EQ(NameListEntry(r.Devices, 0), "ZY310VX0");
  EXPECT_EQ(r.FirmwaresCount, 1);
  EXPECT_EQ(NameListEntry(r.Firmwares, 0), "BASE_FIRMWARE");
  EXPECT_EQ(Loads(), "") << "the test libraries beside it are not zy* files";
  EXPECT_FALSE(IsLoaded(BinPath("Zy310vx.so")));
}

TEST_F(DeviceDialogTest, SearchSkipsUnusableFilesSilentlyAndUnloadsEveryLibrary) {
  lib_.Copy("fixdev_ok", "zyB_ok.so");
  lib_.Copy("fixdev_two3", "ZYA_two3.so");  // the mask ignores letter case
  lib_.Copy("fixdev_v0204ffff", "zyC_old.so");
  lib_.Copy("fixdev_nogetinfo", "zyD_noinfo.so");
  lib_.Copy("fixdev_nodevices", "zyE_nodevices.so");      // firmwares but no device
  lib_.Copy("fixdev_nofirmwares", "zyF_nofirmwares.so");  // devices but no firmware
  lib_.Text("zyG_text.so");
  lib_.Folder("zyH_folder.so");
  lib_.Copy("fixdev_nooutvar", "zyJ_nooutvar.so");  // device entries are not checked here
  lib_.Copy("fixdev_v80000000", "zyK_v8.so");
  lib_.Copy("fixdev_ok", "other_ok.so");
  lib_.Copy("fixdev_ok", "zyL_ok.dll");
  TDeviceDialog &d = SearchedIn(lib_);

  EXPECT_EQ(Accepted(d), (std::vector<std::string>{"ZYA_two3.so", "zyB_ok.so", "zyJ_nooutvar.so", "zyK_v8.so"}));
  EXPECT_TRUE(d.LibrariesFound());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Loads(), "ZYA_two3.so;zyB_ok.so;zyC_old.so;zyD_noinfo.so;zyE_nodevices.so;zyF_nofirmwares.so;"
                     "zyJ_nooutvar.so;zyK_v8.so;");
  for (const char *f : {"ZYA_two3.so", "zyB_ok.so", "zyC_old.so", "zyE_nodevices.so", "zyK_v8.so"})
    EXPECT_FALSE(IsLoaded(lib_.file(f))) << f;

  const TDeviceLibraryInfo &two3 = d.Libraries[0];
  EXPECT_EQ(two3.LibFileNameLength, 11);
  EXPECT_EQ(two3.DevicesCount, 2);
  EXPECT_EQ(two3.FirmwaresCount, 3);
  EXPECT_EQ(NameListEntry(two3.Devices, 1), "FIXDEV1");
  EXPECT_EQ(NameListEntry(two3.Firmwares, 2), "FIXFIRMWARE2");
  EXPECT_EQ(NameListEntry(two3.Firmwares, 3), "");  // the rest of the list as the library left it
  EXPECT_EQ(d.Libraries[4].DevicesCount, 0);         // unused records stay zero
}

TEST_F(DeviceDialogTest, SearchStopsAtTheSixteenthAcceptedLibrary) {
  lib_.Copy("fixdev_v0204ffff", "zy00_old.so");  // refused: does not count
  for (int i = 1; i <= 17; ++i) lib_.Copy("fixdev_ok", "zy" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".so");
  TDeviceDialog &d = SearchedIn(lib_);
  ASSERT_EQ(d.LibrariesCount, 16);
  EXPECT_EQ(d.Libraries[0].FileName(), "zy01.so");
  EXPECT_EQ(d.Libraries[15].FileName(), "zy16.so");
  EXPECT_NE(Loads().find("zy16.so;"), std::string::npos);
  EXPECT_EQ(Loads().find("zy17.so"), std::string::npos) << "the seventeenth is never loaded";
}

TEST_F(DeviceDialogTest, ASecondSearchStartsFromNothing) {
  TwoLibraries();
  TempDir empty;
  Dialog().SearchLibraries(empty.path());
  EXPECT_EQ(Dialog().LibrariesCount, 0);
  EXPECT_FALSE(Dialog().LibrariesFound());
  EXPECT_EQ(Dialog().Libraries[0].LibFileNameLength, 0);
  EXPECT_EQ(Dialog().Libraries[1].DevicesCount, 0);
  Dialog().SearchLibraries(empty.file("no such folder"));
  EXPECT_EQ(Dialog().LibrariesCount, 0);
  // Nothing to choose: even OK ends without a choice.
  Dialog().LibraryName = "kept";
  EXPECT_FALSE(Execute([](TDeviceDialog &d) { d.ButOk->click(); }));
  EXPECT_EQ(Dialog().TreeView->topLevelItemCount(), 0);
  EXPECT_EQ(Dialog().LibraryName, "kept");
}

TEST_F(DeviceDialogTest, ListsAreReadUpToTheirSixteenEntries) {
  lib_.Copy("fixdev_many", "zy_many.so");  // reports 20 devices and 17 firmwares, names of 16 bytes
  TDeviceDialog &d = SearchedIn(lib_);
  ASSERT_EQ(d.LibrariesCount, 1);
  EXPECT_EQ(d.Libraries[0].DevicesCount, 16);
  EXPECT_EQ(d.Libraries[0].FirmwaresCount, 16);
  d.ReInitTree();
  ASSERT_EQ(d.TreeView->topLevelItemCount(), 16);
  EXPECT_EQ(d.TreeView->topLevelItem(15)->text(0), "FIXDEV15--------");
  EXPECT_EQ(d.TreeView->topLevelItem(15)->childCount(), 16);
  EXPECT_EQ(d.TreeView->topLevelItem(0)->child(15)->text(0), "FIXFIRMWARE15---");
}

TEST_F(DeviceDialogTest, EveryDeviceCarriesAllFirmwaresOfItsLibrary) {
  TDeviceDialog &d = TwoLibraries();
  d.ReInitTree();
  QTreeWidget &t = *d.TreeView;
  ASSERT_EQ(t.topLevelItemCount(), 3);
  const char *roots[] = {"FIXDEV0", "FIXDEV1", "FIXDEV0"};
  const int children[] = {3, 3, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t.topLevelItem(i)->text(0), roots[i]);
    ASSERT_EQ(t.topLevelItem(i)->childCount(), children[i]);
  }
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(t.topLevelItem(i)->child(j)->text(0), j ? "FIXFIRMWARE" + QString::number(j) : "FIXFIRMWARE");
  EXPECT_TRUE(t.selectedItems().isEmpty());
}

TEST_F(DeviceDialogTest, PreselectionFollowsTheCurrentChoiceExactly) {
  TDeviceDialog &d = TwoLibraries();
  const struct {
    const char *lib, *dev, *fw, *selected;
  } rows[] = {
      {"ZYA_two3.so", "FIXDEV1", "FIXFIRMWARE2", "1/2"},  // the firmware wins over its device
      {"ZYA_two3.so", "FIXDEV1", "NOSUCH", "1"},          // no child bears it: the device
      {"zyB_ok.so", "FIXDEV0", "FIXFIRMWARE", "2/0"},     // same device name, other library
      {"ZYA_two3.so", "FIXDEV0", "", "0"},
      {"zya_two3.so", "FIXDEV1", "FIXFIRMWARE2", ""},  // library name differs in case only
      {"ZYA_two3.so", "fixdev1", "FIXFIRMWARE", ""},
      {"ZYA_two3.so", "FIXDEV7", "FIXFIRMWARE", ""},
      {"", "", "", ""},
  };
  for (const auto &r : rows) {
    d.LibraryName = r.lib, d.DeviceName = r.dev, d.FirmwareName = r.fw;
    d.ReInitTree();  // rebuilt each time: an earlier selection does not linger
    EXPECT_EQ(Selection(), r.selected) << r.lib << " " << r.dev << " " << r.fw;
    EXPECT_EQ(d.TreeView->topLevelItemCount(), 3);
  }
  d.LibraryName = "ZYA_two3.so", d.DeviceName = "FIXDEV1", d.FirmwareName = "FIXFIRMWARE1";
  d.ReInitTree();
  EXPECT_TRUE(d.TreeView->topLevelItem(1)->isExpanded());  // a selected firmware is in view
}

// Double click on a node as the mouse does it: press, release, double click, release.
void DoubleClick(QTreeWidget &t, QTreeWidgetItem *item) {
  const QPoint p = t.visualItemRect(item).center();
  const QPointF global = t.viewport()->mapToGlobal(QPointF(p));
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(p), global, Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.viewport(), &e);
  }
}

TEST_F(DeviceDialogTest, ChoiceByOkDoubleClickCancelAndClose) {
  TDeviceDialog &d = TwoLibraries();
  using Pick = std::function<void(TDeviceDialog &)>;
  const auto select = [](int root, int child) {
    return [=](TDeviceDialog &d) {
      QTreeWidgetItem *n = d.TreeView->topLevelItem(root);
      d.TreeView->setCurrentItem(child < 0 ? n : n->child(child));
    };
  };
  const struct {
    const char *what;
    Pick pick, finish;
    bool result;
    const char *lib, *dev, *fw;
  } rows[] = {
      {"firmware, OK", select(1, 2), [](TDeviceDialog &d) { d.ButOk->click(); }, true, "ZYA_two3.so", "FIXDEV1",
       "FIXFIRMWARE2"},
      {"device, OK: its first firmware", select(1, -1), [](TDeviceDialog &d) { d.ButOk->click(); }, true,
       "ZYA_two3.so", "FIXDEV1", "FIXFIRMWARE"},
      {"double click", [](TDeviceDialog &) {},
       [](TDeviceDialog &d) { DoubleClick(*d.TreeView, d.TreeView->topLevelItem(2)); }, true, "zyB_ok.so",
       "FIXDEV0", "FIXFIRMWARE"},
      {"Cancel", select(1, 2), [](TDeviceDialog &d) { d.ButCancel->click(); }, false, "a", "b", "c"},
      {"closed", select(1, 2), [](TDeviceDialog &d) { d.Close(); }, false, "a", "b", "c"},
      {"left open", select(1, 2), [](TDeviceDialog &) {}, false, "a", "b", "c"},
      {"OK, nothing selected", [](TDeviceDialog &) {}, [](TDeviceDialog &d) { d.ButOk->click(); }, false, "a",
       "b", "c"},
  };
  for (const auto &r : rows) {
    d.LibraryName = "a", d.DeviceName = "b", d.FirmwareName = "c";  // nothing preselected
    bool shown = false;
    EXPECT_EQ(Execute([&](TDeviceDialog &dlg) {
                shown = dlg.isVisible();
                r.pick(dlg);
                r.finish(dlg);
              }),
              r.result)
        << r.what;
    EXPECT_TRUE(shown) << r.what;
    EXPECT_FALSE(d.isVisible()) << r.what;
    EXPECT_EQ(d.LibraryName, r.lib) << r.what;
    EXPECT_EQ(d.DeviceName, r.dev) << r.what;
    EXPECT_EQ(d.FirmwareName, r.fw) << r.what;
  }
  EXPECT_EQ(dialogs_.modalForms.size(), std::size(rows));
}

TEST_F(DeviceDialogTest, OkKeepsThePreselectedNode) {
  TDeviceDialog &d = TwoLibraries();
  d.LibraryName = "zyB_ok.so", d.DeviceName = "FIXDEV0", d.FirmwareName = "OTHER";
  EXPECT_TRUE(Execute([](TDeviceDialog &dlg) { dlg.ButOk->click(); }));
  EXPECT_EQ(d.LibraryName, "zyB_ok.so");
  EXPECT_EQ(d.DeviceName, "FIXDEV0");
  EXPECT_EQ(d.FirmwareName, "FIXFIRMWARE");
}

TEST_F(DeviceDialogTest, KeyboardChoice) {
  TDeviceDialog &d = TwoLibraries();
  const struct {
    const char *what;
    const char *lib, *dev, *fw;  // the choice before: preselects the node "1/2" or nothing
    std::vector<Qt::Key> keys;
    bool result;
    const char *chosenLib, *chosenDev, *chosenFw;
  } rows[] = {
      {"Escape", "a", "b", "c", {Qt::Key_Escape}, false, "a", "b", "c"},
      {"Enter with nothing chosen", "a", "b", "c", {Qt::Key_Return}, false, "a", "b", "c"},
      {"Down chooses the first device", "a", "b", "c", {Qt::Key_Down, Qt::Key_Return}, true, "ZYA_two3.so",
       "FIXDEV0", "FIXFIRMWARE"},
      {"so does Up", "a", "b", "c", {Qt::Key_Up, Qt::Key_Return}, true, "ZYA_two3.so", "FIXDEV0", "FIXFIRMWARE"},
      {"the next device", "a", "b", "c", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, true, "ZYA_two3.so",
       "FIXDEV1", "FIXFIRMWARE"},
      {"into a device's firmwares", "a", "b", "c",
       {Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, true, "ZYA_two3.so", "FIXDEV0",
       "FIXFIRMWARE1"},
      {"End: the last device", "a", "b", "c", {Qt::Key_Down, Qt::Key_End, Qt::Key_Return}, true, "zyB_ok.so", "FIXDEV0",
       "FIXFIRMWARE"},
      {"Enter on the preselected firmware", "ZYA_two3.so", "FIXDEV1", "FIXFIRMWARE2", {Qt::Key_Return}, true,
       "ZYA_two3.so", "FIXDEV1", "FIXFIRMWARE2"},
      {"Up from the preselected firmware", "ZYA_two3.so", "FIXDEV1", "FIXFIRMWARE2", {Qt::Key_Up, Qt::Key_Return},
       true, "ZYA_two3.so", "FIXDEV1", "FIXFIRMWARE1"},
      {"Escape with a preselection", "ZYA_two3.so", "FIXDEV1", "FIXFIRMWARE2", {Qt::Key_Down, Qt::Key_Escape},
       false, "ZYA_two3.so", "FIXDEV1", "FIXFIRMWARE2"},
      {"Enter on \"ОК\"", "a", "b", "c", {Qt::Key_Down, Qt::Key_Tab, Qt::Key_Return}, true, "ZYA_two3.so",
       "FIXDEV0", "FIXFIRMWARE"},
      {"Enter on \"Отмена\"", "a", "b", "c", {Qt::Key_Down, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, false, "a",
       "b", "c"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    d.LibraryName = r.lib, d.DeviceName = r.dev, d.FirmwareName = r.fw;
    bool left = false;
    EXPECT_EQ(Execute([&](TDeviceDialog &dlg) {
                EXPECT_EQ(FocusedIn(dlg), dlg.TreeView) << "the tree has the focus first";
                for (Qt::Key key : r.keys) TypeKey(dlg, key);
                left = dlg.ModalResult() != plat::mrNone;
              }),
              r.result);
    EXPECT_TRUE(left) << "the last key ended the dialog";
    EXPECT_EQ(d.LibraryName, r.chosenLib);
    EXPECT_EQ(d.DeviceName, r.chosenDev);
    EXPECT_EQ(d.FirmwareName, r.chosenFw);
  }
}

// The rows of the tree that look chosen: drawn in a colour beyond their texts, where an
// unchosen row has only the white of the tree (the style draws a chosen row in the highlight
// colour, and a current row in a tint of it).
std::set<int> RowsLookingChosen(QTreeWidget &t) {
  const QImage shot = t.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int rowHeight = t.visualItemRect(t.topLevelItem(0)).height();
  std::set<int> rows;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = shot.width() * 3 / 4; x < shot.width() - 2; ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 8)
        rows.insert(y / rowHeight);
    }
  return rows;
}

TEST_F(DeviceDialogTest, OnlyTheChosenRowLooksChosen) {
  TDeviceDialog &d = TwoLibraries();
  d.LibraryName = "a", d.DeviceName = "b", d.FirmwareName = "c";
  Execute([&](TDeviceDialog &dlg) {
    QTreeWidget &t = *dlg.TreeView;
    ASSERT_EQ(FocusedIn(dlg), &t);
    EXPECT_EQ(t.currentItem(), nullptr) << "no current row without a chosen one";
    EXPECT_EQ(RowsLookingChosen(t), std::set<int>{});
    TypeKey(dlg, Qt::Key_Tab);  // the focus leaves the tree and comes back
    TypeKey(dlg, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(FocusedIn(dlg), &t);
    EXPECT_EQ(t.currentItem(), nullptr);
    EXPECT_EQ(RowsLookingChosen(t), std::set<int>{});

    TypeKey(dlg, Qt::Key_Down);
    EXPECT_EQ(Selection(), "0");
    TypeKey(dlg, Qt::Key_Down);
    EXPECT_EQ(Selection(), "1");
    EXPECT_EQ(t.currentItem(), t.topLevelItem(1));
    EXPECT_EQ(RowsLookingChosen(t), std::set<int>{1}) << "the chosen row is drawn so, and only it";
    TypeKey(dlg, Qt::Key_Space, Qt::ControlModifier);  // would unchoose the row and leave it current
    EXPECT_EQ(Selection(), "1");

    TypeKey(dlg, Qt::Key_Right);  // opens the device
    TypeKey(dlg, Qt::Key_Down);
    EXPECT_EQ(Selection(), "1/0");
    t.collapseItem(t.topLevelItem(1));  // as a click on its branch mark does
    EXPECT_EQ(Selection(), "1") << "a node hidden in a closed device is not left chosen";
    EXPECT_EQ(t.currentItem(), t.topLevelItem(1));
    TypeKey(dlg, Qt::Key_Escape);
  });
}

TEST_F(DeviceDialogTest, Window) {
  TDeviceDialog &d = Dialog();
  EXPECT_EQ(d.windowTitle(), "Выбор видеопроцессора");
  EXPECT_EQ(d.ClientWidth(), 296);
  EXPECT_EQ(d.ClientHeight(), 312);
  EXPECT_TRUE(d.KeyPreview());
  EXPECT_EQ(d.ButOk->text(), "ОК");
  EXPECT_EQ(d.ButCancel->text(), "Отмена");
  EXPECT_EQ(d.findChild<QTreeWidget *>("TreeView"), d.TreeView);
  EXPECT_EQ(d.TreeView->indentation(), 32);
  EXPECT_EQ(d.TreeView->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(d.TreeView->font().bold());
  EXPECT_EQ(d.TreeView->font().pixelSize(), 13);
}

}  // namespace
