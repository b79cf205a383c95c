// The standards editor: what the rows show, reading them back, the buttons' effects on
// the shared table, and its keys, with the dialog service replaced.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstring>
#include <vector>

#include "recording_dialogs.h"
#include "typed_keys.h"
#include "wait_for.h"
#include "tv_signal.h"
#include "tv_standards_form.h"

namespace {

// The exact texts the form shows; the recorded dialog texts are compared with them.
const QString kBadSignal = "Параметры видеосигнала заданы не верно !";
const QString kNoRoom = "В таблице сигналов не достаточно места !";
// The editor's rows in order; each row's value is in column 1 and its caption in column 0.
enum Row { kName, kRate, kClock, kScan, kLines, kLineNs, kLenLine, kActiveLen, kActiveLines, kOffset, kFirst, kPll };

// A left click at the middle of `place` of `target`, as the mouse makes it.
void Click(QWidget &target, const QRect &place) {
  // Press then release at one point; the release carries no held buttons, as a real click does.
  const QPointF at(place.center());
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, at, target.mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &e);
  }
}

class EditSignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shared table is cleared and refilled before each test, so each one starts from the seven
    // defaults.
    std::memset(&Standards, 0, sizeof Standards);
    SetDefaultStandards();
    // Created without a parent and freed in TearDown; signals handed over are only collected.
    form_ = plat::CreateForm<TEditSignal>(nullptr);
    form_->OnApplySignal = [this](TTvSignal s) { applied_.push_back(s); };
  }
  void TearDown() override { plat::FreeForm(form_); }

  QString Value(int row) const { return form_->Editor->item(row, 1)->text(); }
  void Type(int row, const QString &text) { form_->Editor->item(row, 1)->setText(text); }
  // Adds a copy of PAL as entry Count.
  void AddEntry(const char *name) {
    // Takes the next free slot and copies entry 2, the PAL entry of the defaults, then renames it;
    // callers stop at 64 entries.
    TTvStandard &s = Standards.Items[Standards.Count++];
    s = Standards.Items[2];
    SetStandardName(s, name);
  }
  std::vector<QString> ListNames() const {
    std::vector<QString> names;
    for (int i = 0; i < form_->ListBox->count(); ++i) names.push_back(form_->ListBox->item(i)->text());
    return names;
  }

  RecordingDialogs dialogs_;
  TEditSignal *form_ = nullptr;
  std::vector<TTvSignal> applied_;
};

TEST_F(EditSignalTest, RowsShowTheEntryAndBuiltInsAreReadOnly) {
  // The seven defaults are built in: shown in dark blue on a disabled grid, with only New, Apply,
  // Check and Exit enabled.
  form_->ReInitListBox(0);
  EXPECT_EQ(form_->ListBox->count(), 7);
  EXPECT_EQ(form_->Editor->item(kScan, 0)->text(), "Тип развертки  ");
  const std::vector<QString> ccir = {"CCIR", "25.000", "14.750", "Чересстрочная", "625", "64000",
                                     "944",  "768",    "576",    "158",           "22",  "0"};
  for (int r = 0; r < 12; ++r) EXPECT_EQ(Value(r), ccir[r]) << r;
  EXPECT_FALSE(form_->Editor->isEnabled());
  EXPECT_EQ(form_->Editor->palette().color(QPalette::Text), QColor(0, 0, 128));
  for (QPushButton *b : {form_->ButSave, form_->ButCancel, form_->ButDel}) EXPECT_FALSE(b->isEnabled());
  for (QPushButton *b : {form_->ButNew, form_->ButApply, form_->ButCheck, form_->ButExit}) EXPECT_TRUE(b->isEnabled());

  form_->ReInitListBox(4);
  EXPECT_EQ(Value(kRate), "30.020");
  EXPECT_EQ(Value(kClock), "12.293");
  form_->ReInitListBox(6);
  EXPECT_EQ(Value(kRate), "29.790");
  EXPECT_EQ(Value(kClock), "37.500");

  // Entry 7 is the first editable one; LineTimeNs -1 shows as 4294967295, its 32-bit unsigned
  // value.
  AddEntry("Своя");
  Standards.Items[7].Signal.Interlaced = 0;
  Standards.Items[7].Signal.LineTimeNs = -1;  // shown as unsigned
  form_->ReInitListBox(7);
  EXPECT_EQ(Value(kScan), "Прогрессивная");
  EXPECT_EQ(Value(kLineNs), "4294967295");
  EXPECT_TRUE(form_->Editor->isEnabled());
  EXPECT_EQ(form_->Editor->palette().color(QPalette::Text), QColor(Qt::black));
  EXPECT_TRUE(form_->ButSave->isEnabled() && form_->ButDel->isEnabled());
}

TEST_F(EditSignalTest, ZeroLineTimeShowsNoRatesInsteadOfDividingByZero) {
  AddEntry("Ноль");
  // With no line time the rate and clock rows stay empty rather than divide by it.
  Standards.Items[7].Signal.LineTimeNs = 0;
  form_->ReInitListBox(7);
  EXPECT_EQ(Value(kRate), "");
  EXPECT_EQ(Value(kClock), "");
  EXPECT_EQ(Value(kLineNs), "0");
}

TEST_F(EditSignalTest, SaveRefusesBadNumbersAndKeepsTheEntry) {
  AddEntry("Своя");
  struct Case {
    int row;
    const char *text;
    bool accepted;
    int32_t TTvSignal::*field;
    int32_t value;
  };
  // Refused: zero or negative counts, non-digits, empty text, a trailing space and 4294967296, one
  // past 32 bits. Accepted: a plus sign, a leading space, and hex as $271 or 0x271, both 625.
  // Offset and first line may be 0 and the PLL base negative; an empty name is refused.
  const Case cases[] = {
      {kLines, "0", false, &TTvSignal::LinesCount, 0},
      {kLines, "-5", false, &TTvSignal::LinesCount, 0},
      {kLines, "abc", false, &TTvSignal::LinesCount, 0},
      {kLines, "", false, &TTvSignal::LinesCount, 0},
      {kLines, "625 ", false, &TTvSignal::LinesCount, 0},
      {kLines, "4294967296", false, &TTvSignal::LinesCount, 0},
      {kLines, "+625", true, &TTvSignal::LinesCount, 625},
      {kLines, " 625", true, &TTvSignal::LinesCount, 625},
      {kLines, "$271", true, &TTvSignal::LinesCount, 625},
      {kLines, "0x271", true, &TTvSignal::LinesCount, 625},
      {kLineNs, "0", false, &TTvSignal::LineTimeNs, 0},
      {kActiveLines, "-1", false, &TTvSignal::ActiveLines, 0},
      {kOffset, "0", true, &TTvSignal::ActiveOffset, 0},
      {kOffset, "-1", false, &TTvSignal::ActiveOffset, 0},
      {kFirst, "0", true, &TTvSignal::FirstActiveLine, 0},
      {kPll, "-100", true, &TTvSignal::PllBase, -100},
      {kName, "", false, nullptr, 0},
  };
  for (const Case &c : cases) {
    // The entry as stored before typing, compared byte for byte after a refused save.
    const TTvStandard before = Standards.Items[7];
    dialogs_.messages.clear();
    // Reselecting entry 7 shows the stored values again, so each case types into a clean entry.
    form_->ReInitListBox(7);
    Type(c.row, QString::fromUtf8(c.text));
    form_->ButSaveClick();
    if (c.accepted) {
      EXPECT_TRUE(dialogs_.messages.empty()) << c.text;
      EXPECT_EQ(Standards.Items[7].Signal.*c.field, c.value) << c.text;
    } else {
      EXPECT_EQ(dialogs_.texts(), std::vector<QString>{kBadSignal}) << c.text;
      // A refused save leaves the entry untouched and puts the stored value back into the row; the
      // selection stays on 7 either way.
      EXPECT_EQ(std::memcmp(&Standards.Items[7], &before, sizeof before), 0) << c.text;
      const QString stored = c.field ? QString::number(before.Signal.*c.field) : "Своя";
      EXPECT_EQ(Value(c.row), stored) << "the stored value is shown again: " << c.text;
    }
    EXPECT_EQ(form_->ListBox->currentRow(), 7);
  }
}

TEST_F(EditSignalTest, SaveReadsEveryRowIntoTheEntry) {
  AddEntry("Своя");
  // Set only to see that saving writes 0 over it.
  Standards.Items[7].Signal.Reserved = 9;
  form_->ReInitListBox(7);
  // 70 characters are typed; the stored name keeps the first 63.
  const QString longName = QString(70, QChar(0x416));  // "Ж" x 70
  const std::vector<QString> typed = {longName, "1", "2", "чересстрочная", "525", "63450",
                                      "780",    "640", "480", "100",          "21",  "$10"};
  for (int r = 0; r < 12; ++r) Type(r, typed[r]);
  form_->ButSaveClick();
  EXPECT_TRUE(dialogs_.messages.empty());
  const TTvStandard &s = Standards.Items[7];
  EXPECT_EQ(QString::fromStdString(StandardName(s)), QString(63, QChar(0x416)));
  // The typed rate 1 and clock 2 are not stored; only the exact capitalised scan text means
  // interlaced, so Interlaced is 0; $10 stores 16 as the PLL base and Reserved becomes 0.
  const TTvSignal expected = {0, 63450, 780, 525, 640, 480, 100, 21, 16, 0};  // lower case: progressive
  EXPECT_EQ(std::memcmp(&s.Signal, &expected, sizeof expected), 0);
  // The rate follows the stored line time and line count, 10^9 / (63450 × 525) = 30.020, not the
  // typed 1.
  EXPECT_EQ(Value(kRate), "30.020");  // the rows show the stored entry again
  EXPECT_EQ(form_->ListBox->item(7)->text(), QString(63, QChar(0x416)));

  Type(kScan, "Чересстрочная");
  form_->ButSaveClick();
  // Typed with the exact capital, the scan text stores -1.
  EXPECT_EQ(s.Signal.Interlaced, -1);
}

TEST_F(EditSignalTest, SaveTakesTheTextOfTheCellBeingEdited) {
  AddEntry("Своя");
  form_->ReInitListBox(7);
  form_->show();
  // Selecting the value cell of a shown form opens a line edit in the viewport; its text is not
  // yet in the cell.
  form_->Editor->setCurrentCell(kLines, 1);  // the editor opens on the selected cell
  auto *edit = form_->Editor->viewport()->findChild<QLineEdit *>();
  ASSERT_NE(edit, nullptr);
  edit->setText("600");
  // Save takes the open editor's 600, not the cell's stored 625.
  form_->ButSaveClick();
  EXPECT_EQ(Standards.Items[7].Signal.LinesCount, 600);
}

TEST_F(EditSignalTest, SaveOnABuiltInChangesNothing) {
  const TTvStandardList before = Standards;
  form_->ReInitListBox(2);
  Type(kLines, "600");
  // On a built-in entry Save changes nothing: the whole table is compared byte for byte.
  form_->ButSaveClick();
  EXPECT_EQ(std::memcmp(&Standards, &before, sizeof before), 0);
}

TEST_F(EditSignalTest, CancelShowsTheStoredValuesAgain) {
  AddEntry("Своя");
  form_->ReInitListBox(7);
  Type(kLines, "600");
  Type(kName, "Другая");
  // Cancel reloads the rows from the stored entry and writes none of the typed values.
  form_->ButCancelClick();
  EXPECT_EQ(Value(kLines), "625");
  EXPECT_EQ(Value(kName), "Своя");
  EXPECT_EQ(Standards.Items[7].Signal.LinesCount, 625);
}

TEST_F(EditSignalTest, CheckAppliesTheTypedSignalWithoutSavingIt) {
  AddEntry("Своя");
  form_->ReInitListBox(7);
  Type(kLines, "abc");
  // A bad row stops Check with the message and nothing is handed over.
  form_->ButCheckClick();
  EXPECT_EQ(dialogs_.texts(), std::vector<QString>{kBadSignal});
  EXPECT_TRUE(applied_.empty());

  Type(kLines, "600");
  // Check hands over the typed signal with Reserved 0, stores nothing and keeps the typed rows.
  form_->ButCheckClick();
  ASSERT_EQ(applied_.size(), 1u);
  EXPECT_EQ(applied_[0].LinesCount, 600);
  EXPECT_EQ(applied_[0].Reserved, 0);
  EXPECT_EQ(Standards.Items[7].Signal.LinesCount, 625);
  EXPECT_EQ(Value(kLines), "600");  // the typed values stay

  form_->OnApplySignal = nullptr;  // no receiver: nothing to call
  // Without a receiver Check calls nothing and shows no new message.
  form_->ButCheckClick();
  EXPECT_EQ(dialogs_.messages.size(), 1u);
}

TEST_F(EditSignalTest, ApplyAndDoubleClickHandOverTheStoredSignal) {
  form_->ReInitListBox(4);
  form_->ButApplyClick();
  AddEntry("Своя");
  form_->ReInitListBox(7);
  Type(kLines, "600");  // not saved: not used
  // Both Apply and the double click hand over the stored entry, so the unsaved 600 is ignored and
  // the rows show the stored 625 again.
  form_->ListBoxDblClick();
  ASSERT_EQ(applied_.size(), 2u);
  EXPECT_TRUE(SameSignal(applied_[0], Standards.Items[4].Signal));
  EXPECT_EQ(applied_[1].LinesCount, 625);
  EXPECT_EQ(Value(kLines), "625");
  EXPECT_EQ(form_->ListBox->currentRow(), 7);
}

TEST_F(EditSignalTest, NewCopiesTheSelectedEntry) {
  form_->ReInitListBox(2);
  // New appends a copy of the selected entry named "Копия " plus its name, selects it and enables
  // the grid.
  form_->ButNewClick();
  ASSERT_EQ(Standards.Count, 8);
  EXPECT_EQ(StandardName(Standards.Items[7]), "Копия PAL");
  EXPECT_TRUE(SameSignal(Standards.Items[7].Signal, Standards.Items[2].Signal));
  EXPECT_EQ(form_->ListBox->currentRow(), 7);
  EXPECT_EQ(Value(kName), "Копия PAL");
  EXPECT_TRUE(form_->Editor->isEnabled());

  SetStandardName(Standards.Items[7], std::string(63, 'n'));
  form_->ReInitListBox(7);
  // The 6-character prefix leaves room for only 57 of the 63-character name, keeping the 63 limit.
  form_->ButNewClick();
  EXPECT_EQ(StandardName(Standards.Items[8]), "Копия " + std::string(57, 'n'));
}

TEST_F(EditSignalTest, NewOnAFullTableOnlyTellsSo) {
  while (Standards.Count < 64) AddEntry("Своя");
  const TTvStandardList before = Standards;
  form_->ReInitListBox(3);
  // With 64 entries New only shows kNoRoom; the table and the selection stay as they were.
  form_->ButNewClick();
  EXPECT_EQ(dialogs_.texts(), std::vector<QString>{kNoRoom});
  EXPECT_EQ(std::memcmp(&Standards, &before, sizeof before), 0);
  EXPECT_EQ(form_->ListBox->currentRow(), 3);
}

TEST_F(EditSignalTest, DeleteMovesTheLaterEntriesForward) {
  // Adds entries named 7 to 11, so Count is 12 and each name matches its index.
  for (int i = 7; i < 12; ++i) AddEntry(std::to_string(i).c_str());
  form_->ReInitListBox(10);
  // Deleting entry 10 moves entry 11 into its place and drops the count to 11; the selection
  // returns to row 0.
  form_->ButDelClick();
  EXPECT_EQ(Standards.Count, 11);
  EXPECT_EQ(StandardName(Standards.Items[10]), "11");
  EXPECT_EQ(form_->ListBox->count(), 11);
  EXPECT_EQ(form_->ListBox->currentRow(), 0);

  form_->ReInitListBox(6);  // built-in: nothing happens
  form_->ButDelClick();
  EXPECT_EQ(Standards.Count, 11);

  while (Standards.Count < 64) AddEntry(std::to_string(Standards.Count).c_str());
  form_->ReInitListBox(63);
  // Deleting the last slot of a full table has nothing after it to move; entry 62 keeps its name.
  form_->ButDelClick();
  EXPECT_EQ(Standards.Count, 63);
  EXPECT_EQ(StandardName(Standards.Items[62]), "62");
}

TEST_F(EditSignalTest, ScanTypeIsChosenInTheBoxOverItsCell) {
  AddEntry("Своя");
  form_->ReInitListBox(7);
  // Selecting the scan value cell shows the combo box with the stored choice.
  form_->Editor->setCurrentCell(kScan, 1);
  EXPECT_FALSE(form_->Box->isHidden());
  EXPECT_EQ(form_->Box->currentText(), "Чересстрочная");
  const QRect cell = form_->Editor->visualItemRect(form_->Editor->item(kScan, 1));
  // The cell rectangle is in viewport coordinates, so it is mapped to the form's before comparing
  // it with the box.
  EXPECT_EQ(form_->Box->geometry(), QRect(form_->Editor->viewport()->mapTo(form_, cell.topLeft()), cell.size()));
  form_->Box->setCurrentIndex(0);
  // BoxClick writes the chosen item's text into the scan cell; index 0 is Прогрессивная.
  form_->BoxClick();
  EXPECT_EQ(Value(kScan), "Прогрессивная");

  form_->ReInitListBox(0);  // a built-in entry hides the box
  EXPECT_TRUE(form_->Box->isHidden());
  form_->ReInitListBox(7);
  form_->Editor->setCurrentCell(kScan, 1);
  form_->Editor->setCurrentCell(kLines, 0);  // a key cell: the value beside it
  EXPECT_TRUE(form_->Box->isHidden());
  // Selecting a caption cell moves the current cell to the value column, so the box hides.
  EXPECT_EQ(form_->Editor->currentColumn(), 1);
}

// Coming back to the scan row of an editable entry after looking at a built-in one, the
// user clicks the row again: the box is offered again.
TEST_F(EditSignalTest, TheBoxIsOfferedAgainOnTheScanRowAfterABuiltInEntry) {
  AddEntry("Своя");
  form_->show();
  form_->activateWindow();  // clicks move the focus, as on the screen
  // Waits until the window is active, so the clicks below move the focus as real ones do.
  ASSERT_TRUE(WaitFor([this] { return form_->isActiveWindow(); }));
  form_->ReInitListBox(7);
  Click(*form_->Editor->viewport(), form_->Editor->visualItemRect(form_->Editor->item(kScan, 1)));
  ASSERT_TRUE(form_->Box->isVisible());
  Click(*form_->ListBox->viewport(), form_->ListBox->visualItemRect(form_->ListBox->item(0)));
  EXPECT_TRUE(form_->Box->isHidden());
  Click(*form_->ListBox->viewport(), form_->ListBox->visualItemRect(form_->ListBox->item(7)));
  EXPECT_TRUE(form_->Box->isHidden());  // it was hidden, so it stays hidden
  // A fresh click on the scan cell offers the box again with the stored value.
  Click(*form_->Editor->viewport(), form_->Editor->visualItemRect(form_->Editor->item(kScan, 1)));
  EXPECT_TRUE(form_->Box->isVisible());
  EXPECT_EQ(form_->Box->currentText(), "Чересстрочная");
  // Another row hides it.
  Click(*form_->Editor->viewport(), form_->Editor->visualItemRect(form_->Editor->item(kLines, 1)));
  EXPECT_TRUE(form_->Box->isHidden());
}

TEST_F(EditSignalTest, ExecuteSelectsTheMatchingEntryOrAppendsTheUnknownSignal) {
  // -2 shows the script did not run; the script records the list's selection while the form is
  // open.
  int selected = -2;
  // The recording dialogs run this script while the form named EditSignal is shown modally.
  dialogs_.scripts["EditSignal"] = [&](plat::Form &) { selected = form_->ListBox->currentRow(); };
  TTvSignal signal = Standards.Items[0].Signal;
  // Reserved differs from entry 0, yet entry 0 is selected and nothing is added, so the match
  // ignores Reserved.
  signal.Reserved = 5;
  form_->Execute(signal);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(Standards.Count, 7);
  EXPECT_EQ(dialogs_.modalForms, std::vector<QString>{"EditSignal"});

  signal.LinesCount = 600;
  // 600 lines match no entry, so the signal is appended as entry 7, byte-equal including Reserved
  // 5, and selected.
  form_->Execute(signal);
  EXPECT_EQ(selected, 7);
  ASSERT_EQ(Standards.Count, 8);
  EXPECT_EQ(StandardName(Standards.Items[7]), "Неизвестный сигнал");
  EXPECT_EQ(std::memcmp(&Standards.Items[7].Signal, &signal, sizeof signal), 0);
  // After Execute returns the form is hidden.
  EXPECT_TRUE(form_->isHidden());
}

TEST_F(EditSignalTest, AFullTableOpensWithNothingSelected) {
  while (Standards.Count < 64) AddEntry("Своя");
  const TTvStandardList before = Standards;
  // With a full table the unknown signal gets no slot: nothing is selected, every button does
  // nothing, and kNoRoom is the only message.
  dialogs_.scripts["EditSignal"] = [&](plat::Form &) {
    EXPECT_EQ(form_->ListBox->currentRow(), -1);
    EXPECT_EQ(Value(kName), "");
    EXPECT_FALSE(form_->Editor->isEnabled());
    form_->ButApplyClick();
    form_->ButSaveClick();
    form_->ButDelClick();
    form_->ButNewClick();
    form_->ButExitClick();
  };
  TTvSignal signal = Standards.Items[0].Signal;
  signal.LinesCount = 600;
  form_->Execute(signal);
  EXPECT_TRUE(applied_.empty());
  EXPECT_EQ(dialogs_.texts(), std::vector<QString>{kNoRoom});
  EXPECT_EQ(std::memcmp(&Standards, &before, sizeof before), 0);
}

// Enter belongs to the list and the grid (no button is the default); Escape first drops the
// value being typed, then leaves as "Выход" does.
TEST_F(EditSignalTest, EscapeDropsTheTypedValueThenLeaves) {
  AddEntry("Своя");
  // 601 lines match only entry 7, so Execute selects it.
  Standards.Items[7].Signal.LinesCount = 601;  // its own signal, which selects it
  bool checked = false;
  dialogs_.scripts["EditSignal"] = [&](plat::Form &f) {
    ASSERT_TRUE(FocusedIn(f));
    form_->ListBox->setFocus(Qt::TabFocusReason);
    // Return on the list neither hands over a signal nor closes the form.
    TypeKey(f, Qt::Key_Return);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(applied_.empty());

    form_->Editor->setFocus(Qt::TabFocusReason);
    form_->Editor->setCurrentCell(kLines, 1);  // the editor opens on the cell
    auto *edit = qobject_cast<QLineEdit *>(FocusedIn(f));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->parentWidget(), form_->Editor->viewport());
    edit->setText("600");
    // The first Escape closes only the cell editor: the typed 600 is dropped, 601 stays and the
    // focus leaves the edit.
    TypeKey(f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Value(kLines), "601");
    EXPECT_NE(FocusedIn(f), edit);
    // The second Escape, with no editor open, closes the form as Выход does.
    TypeKey(f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    checked = true;
  };
  form_->Execute(Standards.Items[7].Signal);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(applied_.empty());
  EXPECT_EQ(Standards.Items[7].Signal.LinesCount, 601);
}

}  // namespace
