// TEditSignal: the modal editor of the table of TV signal standards. Its apply buttons hand
// a signal to OnApplySignal; every change to the table takes effect in the shared table.
#pragma once

#include <QTableWidget>
#include <functional>

#include "tv_standards.h"
#include "vm_form.h"

class QComboBox;
class QListWidget;
class QPushButton;

// The key and value grid: keys are fixed, values are edited in place.
class TValueGrid : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  // Takes the text of a cell being edited into the cell.
  void CommitEdit();
  // Asked for the pick list of a row whenever the grid would open its editor on the row's
  // value cell: a click on it (also on the cell already current), a key, a move to it.
  std::function<void(int row)> OnGetPickList;

 protected:
  bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
};

class TEditSignal : public plat::Form {
  Q_OBJECT

 public:
  explicit TEditSignal(QWidget *owner);

  // Copies the whole shared table.
  static void GetStandartsList(TTvStandardList &List);
  // Shows the editor modally with the entry of Signal selected (appended as
  // "Неизвестный сигнал" when none matches and there is room).
  void Execute(const TTvSignal &Signal);
  // Refills the list and selects Index (-1: none).
  void ReInitListBox(int32_t Index);
  // Reads and checks the twelve rows; Standard is written only when all of them pass.
  bool GetStandartFields(TTvStandard &Standard);

  void FormCreate();
  void ListBoxClick();
  void ListBoxDblClick();
  void EditorGetPickList(int row);
  void BoxClick();
  void ButSaveClick();
  void ButCancelClick();
  void ButCheckClick();
  void ButNewClick();
  void ButDelClick();
  void ButApplyClick();
  void ButExitClick();

  // Receives the signal of each apply; empty = none.
  std::function<void(TTvSignal)> OnApplySignal;

  TValueGrid *Editor;
  QPushButton *ButSave, *ButCancel, *ButCheck;
  QListWidget *ListBox;
  QPushButton *ButNew, *ButDel, *ButApply, *ButExit;
  QComboBox *Box;

 private:
  void LayoutControls(int keyWidth);
  int32_t Selected() const;  // the selected entry, or -1
  void ShowEntry(int32_t i);
  void SetValue(int row, const QString &text);
  QString Value(int row) const;
};
