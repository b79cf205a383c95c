// The signal standards editor window, centred on the screen: the key and value grid of the
// selected entry, the list of all entries and the buttons that save, check, copy, delete
// and apply them.
#include "tv_standards_form.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cstring>

#include "tv_signal.h"
#include "vm_dialogs.h"
#include "vm_strtoint.h"

namespace {

const QString kBadSignal = "Параметры видеосигнала заданы не верно !";
const QString kNoRoom = "В таблице сигналов не достаточно места !";
// Both texts are shown in the scan row and are the two items of Box. On read-back, any text other
// than kInterlaced counts as progressive.
const QString kInterlaced = "Чересстрочная";
const QString kProgressive = "Прогрессивная";

// How a row shows its value and what it accepts when read back.
enum class Rule { Name, FrameRate, PixelClock, ScanType, Positive, NonNegative, AnyInteger };

// field is null for the name, the two derived rates and the scan type. GetStandartFields skips
// those rows, and ValueText reaches field only for the other rules. showUnsigned shows the stored
// int32 as unsigned.
struct RowKind {
  const char *key;
  Rule rule;
  int32_t TTvSignal::*field;  // rows read back into a number
  bool showUnsigned;
};
// The order here is the grid's row order. Row 0 is read back as the name, and kScanRow must index
// the scan type entry.
const RowKind kRows[] = {
    {"Наименование сигнала", Rule::Name, nullptr, false},
    {"Частота кадров, Гц", Rule::FrameRate, nullptr, false},
    {"Частота оцифровки, МГц", Rule::PixelClock, nullptr, false},
    {"Тип развертки  ", Rule::ScanType, nullptr, false},
    {"Всего строк в кадре", Rule::Positive, &TTvSignal::LinesCount, false},
    {"Длительность строки, нс", Rule::Positive, &TTvSignal::LineTimeNs, true},
    {"Длина строки, пикс.", Rule::Positive, &TTvSignal::LenLine, false},
    {"Длина активной части строки, пикс.", Rule::Positive, &TTvSignal::ActiveLen, false},
    {"Количество активных строк в кадре", Rule::Positive, &TTvSignal::ActiveLines, false},
    {"Смещение активной части строки, пикс.", Rule::NonNegative, &TTvSignal::ActiveOffset, false},
    {"Номер первой активной строки", Rule::NonNegative, &TTvSignal::FirstActiveLine, false},
    {"PLL Base", Rule::AnyInteger, &TTvSignal::PllBase, false},
};
constexpr int kRowCount = static_cast<int>(std::size(kRows));
// Designed client size and widths of the key and value columns; the key column grows to
// its widest key, and the window with it.
constexpr int kClientWidth = 392, kClientHeight = 444, kKeyWidth = 217, kValueWidth = 163;
// Must stay the index of the scan type entry in kRows. EditorGetPickList matches the row by that
// entry's key text.
constexpr int kScanRow = 3;
const QColor kNavy(0, 0, 128);

// A rate as "%8.3f" with every blank removed; no text when the divisor is 0.
QString RateText(double dividend, double divisor) {
  // A zero divisor, e.g. LinesCount 0, gives an empty cell rather than a division by zero.
  if (divisor == 0) return QString();
  // E.g. 1e9 / (625 * 64000) = 25 gives "  25.000" and then "25.000".
  return QString::asprintf("%8.3f", dividend / divisor).remove(' ');
}

QString ValueText(const TTvStandard &s, const RowKind &row) {
  const TTvSignal &g = s.Signal;
  // Read as unsigned so a value above INT32_MAX stored in the int32 field still divides as a
  // positive time, as the row shows it.
  const uint32_t lineNs = static_cast<uint32_t>(g.LineTimeNs);
  switch (row.rule) {
    case Rule::Name: return QString::fromStdString(StandardName(s));
    // Frame rate in Hz is 1e9 ns over the frame time in ns. The product is formed in 64 bits so
    // large line counts times long lines cannot overflow.
    case Rule::FrameRate: return RateText(1e9, static_cast<double>(int64_t{g.LinesCount} * lineNs));
    // Pixels per line over line time gives MHz: 864 * 1000 / 64000 = 13.5, shown as "13.500".
    case Rule::PixelClock: return RateText(g.LenLine * 1000.0, lineNs);
    case Rule::ScanType: return g.Interlaced != 0 ? kInterlaced : kProgressive;
    default: break;
  }
  // Only rows with a numeric rule get here, and each of them has a field.
  const int32_t v = g.*row.field;
  return row.showUnsigned ? QString::number(static_cast<uint32_t>(v)) : QString::number(v);
}

// Name, rate and scan rules never accept, but their rows have no field and are never checked.
bool Accepts(Rule rule, int32_t v) {
  return rule == Rule::AnyInteger || (rule == Rule::NonNegative && v >= 0) || (rule == Rule::Positive && v > 0);
}

// Clamped to 0..TvStandardsCapacity so loops over entries stay in that range whatever Count holds.
int32_t UsedCount() { return std::clamp(Standards.Count, 0, TvStandardsCapacity); }
// Full at the smaller of the table's own Capacity and TvStandardsCapacity. Execute and ButNewClick
// test this before appending at Count.
bool TableFull() { return Standards.Count >= std::min(Standards.Capacity, TvStandardsCapacity); }

QPushButton *MakeButton(QWidget *parent, const char *name, const char *caption, const char *hint) {
  auto *b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setToolTip(QString::fromUtf8(hint));
  return b;
}

// Buttons of one height side by side across `width`, with `gap` pixels around each.
void PlaceButtonRow(std::initializer_list<QPushButton *> row, int y, int width, int gap) {
  // E.g. width 392, gap 8, three buttons: (392 - 32) / 3 = 120, placed at x 8, 136 and 264. Any
  // remainder of the division widens the right margin.
  const int n = static_cast<int>(row.size()), w = (width - gap * (n + 1)) / n;
  int x = gap;
  for (QPushButton *b : row) {
    b->setGeometry(x, y, w, 25);
    x += w + gap;
  }
}

}  // namespace

// Does nothing unless an editor is open.
void TValueGrid::CommitEdit() {
  if (state() != EditingState) return;
  // Blocks the grid's signals so the two current-cell moves below do not run the
  // currentCellChanged handler and its pick-list logic.
  const QSignalBlocker quiet(this);
  const QModelIndex cell = currentIndex();
  setCurrentIndex(QModelIndex());  // leaving the cell takes the editor's text into it
  setCurrentIndex(cell);
}

bool TValueGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
  // Runs before the editor opens on a value cell, so the scan row's Box is placed and shown first.
  if (OnGetPickList && index.isValid() && index.column() == 1) OnGetPickList(index.row());
  return QTableWidget::edit(index, trigger, event);
}

TEditSignal::TEditSignal(QWidget *owner)
    : Form(owner), Editor(new TValueGrid(0, 2, this)), ListBox(new QListWidget(this)), Box(new QComboBox(this)) {
  setObjectName("EditSignal");
  setWindowTitle("Выбор телевизионного сигнала");
  SetPosition(plat::FormPosition::ScreenCenter);

  Editor->setObjectName("Editor");
  Editor->setHorizontalHeaderLabels({"Параметр", "Значение"});
  Editor->verticalHeader()->hide();
  Editor->verticalHeader()->setDefaultSectionSize(18);
  Editor->setSelectionMode(QAbstractItemView::SingleSelection);
  Editor->setEditTriggers(QAbstractItemView::AllEditTriggers);  // the editor stays open on the cell
  ButSave = MakeButton(this, "ButSave", "Сохранить", "Сохранить внесенные изменения");
  ButCancel = MakeButton(this, "ButCancel", "Отмена", "Восстановить первоначальные значения");
  ButCheck = MakeButton(this, "ButCheck", "Проверить", "Проверить сигнал без сохранения");
  ListBox->setObjectName("ListBox");
  ButNew = MakeButton(this, "ButNew", "Новый", "Создать новый стандарт на основе текущего");
  ButDel = MakeButton(this, "ButDel", "Удалить", "Удалить стандарт");
  ButApply = MakeButton(this, "ButApply", "Применить", "");
  ButExit = MakeButton(this, "ButExit", "Выход", "");
  Box->setObjectName("Box");
  Box->hide();
  LayoutControls(kKeyWidth);

  // Both signals are connected so that a click on the row already current also reloads the entry,
  // dropping unsaved grid edits.
  connect(ListBox, &QListWidget::currentRowChanged, this, [this] { ListBoxClick(); });
  connect(ListBox, &QListWidget::itemClicked, this, [this] { ListBoxClick(); });
  connect(ListBox, &QListWidget::itemDoubleClicked, this, [this] { ListBoxDblClick(); });
  // Moving to column 0 redirects to column 1. That move fires this handler again with column 1,
  // which then asks for the pick list.
  connect(Editor, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    if (column == 0) Editor->setCurrentCell(row, 1);  // keys are not edited
    else EditorGetPickList(row);
  });
  Editor->OnGetPickList = [this](int row) { EditorGetPickList(row); };
  connect(Box, &QComboBox::activated, this, [this] { BoxClick(); });
  connect(ButSave, &QPushButton::clicked, this, [this] { ButSaveClick(); });
  connect(ButCancel, &QPushButton::clicked, this, [this] { ButCancelClick(); });
  connect(ButCheck, &QPushButton::clicked, this, [this] { ButCheckClick(); });
  connect(ButNew, &QPushButton::clicked, this, [this] { ButNewClick(); });
  connect(ButDel, &QPushButton::clicked, this, [this] { ButDelClick(); });
  connect(ButApply, &QPushButton::clicked, this, [this] { ButApplyClick(); });
  connect(ButExit, &QPushButton::clicked, this, [this] { ButExitClick(); });
  // No default button: Enter takes a cell's value, and every button acts on the table.
  SetDialogButtons(nullptr, ButExit);
  OnCreate = [this](plat::Form *) { FormCreate(); };
}

// Value items start empty and are filled by ShowEntry. The key column is sized to its widest key,
// never below kKeyWidth.
void TEditSignal::FormCreate() {
  Editor->setRowCount(0);
  for (const RowKind &row : kRows) {
    const int r = Editor->rowCount();
    Editor->insertRow(r);
    auto *key = new QTableWidgetItem(QString::fromUtf8(row.key));
    key->setFlags(key->flags() & ~Qt::ItemIsEditable);
    Editor->setItem(r, 0, key);
    Editor->setItem(r, 1, new QTableWidgetItem(QString()));
  }
  Box->clear();
  Box->addItems({kProgressive, kInterlaced});
  Editor->resizeColumnToContents(0);
  LayoutControls(std::max(kKeyWidth, Editor->columnWidth(0)));
}

// The grid's columns, and the window around them: the list and both button rows span it.
void TEditSignal::LayoutControls(int keyWidth) {
  // The window widens by what the key column gains: a 250-pixel key column gives 392 + 33 = 425.
  const int width = kClientWidth + keyWidth - kKeyWidth;
  setFixedSize(width, kClientHeight);
  Editor->setGeometry(0, 0, width, 240);
  Editor->setColumnWidth(0, keyWidth);
  Editor->setColumnWidth(1, kValueWidth);
  PlaceButtonRow({ButSave, ButCancel, ButCheck}, 246, width, 8);
  ListBox->setGeometry(0, 278, width, 128);
  PlaceButtonRow({ButNew, ButDel, ButApply, ButExit}, 412, width, 6);
}

void TEditSignal::GetStandartsList(TTvStandardList &List) { List = Standards; }

void TEditSignal::Execute(const TTvSignal &Signal) {
  // Takes the first matching entry; it stays -1 when none matches.
  int32_t index = -1;
  for (int32_t i = 0; i < UsedCount() && index < 0; ++i)
    if (SameSignal(Standards.Items[i].Signal, Signal)) index = i;
  // With no match and a full table, index stays -1 and the editor opens with nothing selected.
  if (index < 0 && !TableFull()) {
    index = Standards.Count++;
    TTvStandard &s = Standards.Items[index];
    std::memset(&s, 0, sizeof s);
    SetStandardName(s, "Неизвестный сигнал");
    s.Signal = Signal;
  }
  ReInitListBox(index);
  ShowModal();
}

void TEditSignal::ReInitListBox(int32_t Index) {
  {
    // Blocked so that clearing, adding and selecting do not run ListBoxClick at each step; it runs
    // once below.
    const QSignalBlocker quiet(ListBox);
    ListBox->clear();
    for (int32_t i = 0; i < UsedCount(); ++i)
      ListBox->addItem(QString::fromStdString(StandardName(Standards.Items[i])));
    // An out-of-range Index selects nothing, so the grid shows empty rows.
    ListBox->setCurrentRow(Index >= 0 && Index < UsedCount() ? Index : -1);
  }
  ListBoxClick();
}

int32_t TEditSignal::Selected() const {
  const int32_t i = ListBox->currentRow();
  // Guards against list rows beyond UsedCount.
  return i >= 0 && i < UsedCount() ? i : -1;
}

void TEditSignal::ListBoxClick() { ShowEntry(Selected()); }

// Built-in entries are shown in navy in a disabled grid; without an entry the rows are empty.
void TEditSignal::ShowEntry(int32_t i) {
  for (int r = 0; r < kRowCount; ++r) SetValue(r, i >= 0 ? ValueText(Standards.Items[i], kRows[r]) : QString());
  // Entries below FixedCount are the built-in ones and cannot be edited.
  const bool editable = i >= 0 && i >= Standards.FixedCount;
  Editor->setEnabled(editable);
  QPalette palette = Editor->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Text, editable ? QColor(Qt::black) : kNavy);
  Editor->setPalette(palette);
  // This only ever hides Box. It is shown again by EditorGetPickList.
  Box->setVisible(!Box->isHidden() && editable);
  for (QPushButton *b : {ButSave, ButCancel, ButDel}) b->setEnabled(editable);
  for (QPushButton *b : {ButNew, ButApply, ButCheck, ButExit}) b->setEnabled(true);
}

void TEditSignal::SetValue(int row, const QString &text) {
  // The item is missing until FormCreate has built the rows.
  if (QTableWidgetItem *item = Editor->item(row, 1)) item->setText(text);
}

QString TEditSignal::Value(int row) const {
  const QTableWidgetItem *item = Editor->item(row, 1);
  return item ? item->text() : QString();
}

void TEditSignal::ListBoxDblClick() { ButApplyClick(); }

// The scan type is chosen in Box, laid over the row's value cell.
void TEditSignal::EditorGetPickList(int row) {
  const QTableWidgetItem *key = Editor->item(row, 0);
  // Any row other than the scan type hides Box.
  if (!key || key->text() != QString::fromUtf8(kRows[kScanRow].key)) {
    Box->hide();
    return;
  }
  const QRect cell = Editor->visualItemRect(Editor->item(row, 1));
  // The cell rectangle is in viewport coordinates, and Box is a child of the window, hence the
  // mapping.
  Box->setGeometry(QRect(Editor->viewport()->mapTo(this, cell.topLeft()), cell.size()));
  // An empty value finds no item, leaving Box without a selection.
  Box->setCurrentIndex(Box->findText(Value(row)));
  Box->show();
  Box->raise();
}

void TEditSignal::BoxClick() { SetValue(kScanRow, Box->currentText()); }

bool TEditSignal::GetStandartFields(TTvStandard &Standard) {
  // Commits first so text still in an open editor is read.
  Editor->CommitEdit();
  TTvStandard s{};
  const QString name = Value(0);
  bool ok = !name.isEmpty();
  SetStandardName(s, name.toStdString());
  // Interlaced is stored as -1. ValueText treats any nonzero value as interlaced.
  s.Signal.Interlaced = Value(kScanRow) == kInterlaced ? -1 : 0;
  for (int r = 0; r < kRowCount; ++r) {
    if (!kRows[r].field) continue;
    int32_t v = 0;
    // E.g. "0" passes for ActiveOffset (NonNegative) but fails for LinesCount (Positive). A
    // failing row does not stop the loop, but it leaves ok false, so Standard is not written.
    const bool good = plat::TryStrToInt(Value(r).toStdString(), v) && Accepts(kRows[r].rule, v);
    if (good) s.Signal.*kRows[r].field = v;
    ok = ok && good;
  }
  if (ok) Standard = s;
  return ok;
}

void TEditSignal::ButSaveClick() {
  const int32_t i = Selected();
  if (i < Standards.FixedCount) return;  // no entry, or a built-in one
  if (!GetStandartFields(Standards.Items[i])) plat::ShowMessage(kBadSignal);
  // Refills the list so a new name shows. After a failure this also reloads the stored values over
  // the rejected edits.
  ReInitListBox(i);
}

void TEditSignal::ButCancelClick() { ReInitListBox(Selected()); }

void TEditSignal::ButCheckClick() {
  TTvStandard trial{};
  // The trial signal goes only to OnApplySignal and is never stored in the table.
  if (!GetStandartFields(trial))
    plat::ShowMessage(kBadSignal);
  else if (OnApplySignal)
    OnApplySignal(trial.Signal);
}

void TEditSignal::ButApplyClick() {
  const int32_t i = Selected();
  if (i >= 0 && OnApplySignal) OnApplySignal(Standards.Items[i].Signal);
  // Reloads the selected entry, which also drops unsaved grid edits.
  ReInitListBox(Selected());
}

void TEditSignal::ButNewClick() {
  if (TableFull()) {
    plat::ShowMessage(kNoRoom);
    return;
  }
  const int32_t i = Selected();
  // The full-table message comes before this check, so it shows even with nothing selected.
  if (i < 0) return;
  TTvStandard copy{};
  copy.Signal = Standards.Items[i].Signal;
  SetStandardName(copy, "Копия " + StandardName(Standards.Items[i]));
  // Appended at the end and selected there.
  const int32_t added = Standards.Count++;
  Standards.Items[added] = copy;
  ReInitListBox(added);
}

void TEditSignal::ButDelClick() {
  const int32_t i = Selected();
  if (i < 0 || i < Standards.FixedCount) return;
  TTvStandard *items = Standards.Items;
  // Shifts the later entries down one place: with 10 used and i = 7, the two entries 8 and 9 move.
  std::memmove(items + i, items + i + 1, sizeof(TTvStandard) * static_cast<size_t>(UsedCount() - i - 1));
  --Standards.Count;
  // After a delete the first entry is selected.
  ReInitListBox(0);
}

void TEditSignal::ButExitClick() { Close(); }
