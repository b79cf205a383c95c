// The histogram window's data and drawing: the bins received from the main window, the
// layout that follows their count and the scale entry, the plot, the axes and the
// statistics; and the handlers of its buttons, lists, scroll bar, mouse and timer.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "histogram_form.h"
#include "vm_bitmap.h"
#include "vm_controls.h"

namespace {
const char *const kGridHints[] = {"Убрать сетку", "Показывать сетку за гистограммой",
                                  "Показывать сетку перед гистограммой"};
}  // namespace

void THistogram::SetData(const uint32_t *Bins, uint32_t Count, int32_t Bits) {
  if (Paused || !Bins || Count == 0 || Bits < 1 || Bits > 16 || Count > (1u << Bits)) return;
  if (DataBuf.size() < Count) DataBuf.resize(Count);
  std::memcpy(DataBuf.data(), Bins, Count * sizeof(uint32_t));
  BinCount = Count;
  DataBits = Bits;
  DrawHistogram(DataBuf.data(), BinCount, DataBits);
}

void THistogram::SetArea(const TWindowItem &Item) {
  if (!Paused) AreaItem = Item;
}

// Runs the layout first when the bin count changed or a scale entry was picked, because
// ColumnCount and ColumnBuf must fit Count before ReduceBins fills them.
void THistogram::DrawHistogram(const uint32_t *Bins, uint32_t Count, int32_t Bits) {
  if (!PlotBitmap || Count == 0 || Bits < 1 || Bits > 16 || Count > (1u << Bits)) return;
  if (Count != LastCount || ForceLayout) Layout(Count);
  if (Cfg.StatVisible) {
    THistStat stat;
    stat.RangeLow = uint32_t(SelLow);
    stat.RangeHigh = uint32_t(SelHigh);
    CalcStatistics(Bins, Count, Bits, stat);
    ShowStatistics(stat);
  }
  const TColumnSums sums = ReduceBins(Bins, Count, ColumnCount, ColumnBuf.data());
  // Mode 1 scales to the largest column and mode 2 to the total; mode 0 does not use this norm,
  // since its bars follow the log scale.
  const uint32_t norm = Cfg.NormMode == 1 ? sums.Largest : sums.Sum;
  FillBitmap(*PlotBitmap, kPlotWhiteColor);
  TPlotView view;
  view.Columns = ColumnBuf.data();
  view.FirstColumn = FirstColumn;
  // Example: 256 columns, FirstColumn 0 and a plot 300 pixels wide draw 256 columns, so DrawBars
  // reads no column past ColumnCount.
  view.PlotWidth = std::min<int64_t>(PlotWidth, int64_t(ColumnCount) - FirstColumn);
  view.NormMode = Cfg.NormMode;
  view.Log = &LogScale;
  // With a total of 0 to 2 pixels, or a bin count ReduceBins does not merge (it then returns zero
  // sums), only the white background and a front grid are drawn, and the axes keep their last
  // labels.
  if (sums.Sum > 2) {
    if (Bits != DisplayBits) {
      DisplayBits = Bits;
      RebuildXAxis();
    }
    // The log scale follows the total, not the largest column, in every mode; example: 307200
    // pixels give 6 decades.
    if (int64_t(sums.Sum) != MaxCount) {
      MaxCount = int32_t(std::min<uint32_t>(sums.Sum, INT32_MAX));
      LogScale = BuildLogScale(MaxCount);
      RebuildYAxis();
    }
    // The norm maps to 200 rows: with norm 1000 the scale is 0.2, so a column of 500 is 100 rows
    // tall, and the largest column in mode 1 reaches row 0.
    view.Scale = norm ? 200.0 / norm : 0;
    // ColumnCountFor never gives more columns than bins, so this quotient is at least 1.
    const uint32_t binsPerColumn = Count / ColumnCount;
    view.SelFirst = uint32_t(SelLow) / binsPerColumn;
    view.SelLast = uint32_t(SelHigh) / binsPerColumn;
    if (Cfg.GridMode == 1) DrawGrid(*PlotBitmap, view);
    DrawBars(*PlotBitmap, view);
  }
  if (Cfg.GridMode == 2) DrawGrid(*PlotBitmap, view);
  PlotBitmap->CopyToImage(Paint->Canvas());  // in place: a shown frame allocates nothing
  Paint->update();
  // An axis picture goes to its box only after a rebuild, and the flag is cleared so later frames
  // do not hand it over again.
  if (XAxisRebuilt) PaintX->SetPicture(XAxisImage), XAxisRebuilt = false;
  if (YAxisRebuilt) PaintY->SetPicture(YAxisImage), YAxisRebuilt = false;
}

// Columns and window width for a new bin count or scale entry. The layout runs here and
// now rather than through queued window events, so no frame is drawn from inside it.
void THistogram::Layout(uint32_t Count) {
  LastCount = Count;
  // This may replace Cfg.ScaleDivisor by 1 when the new count does not offer it, so it has to run
  // before the column count is taken from the divisor.
  FillScaleCombo(Count);
  ColumnCount = ColumnCountFor(Count, Cfg.ScaleDivisor);
  if (ColumnBuf.size() < ColumnCount) ColumnBuf.resize(ColumnCount);
  int width = Width(), height = Height();
  // FormCanResize may change the asked width. The window is resized only when it did, and
  // FormResize runs directly when the width stayed or the plot width no longer matches the window.
  FormCanResize(width, height);
  if (width != Width()) SetWidth(width);
  if (width == Width() || PlotWidth != Width() - FixedWidth()) FormResize();
  ForceLayout = false;
}

void THistogram::FillScaleCombo(uint32_t Count) {
  ComboBox->clear();
  const std::vector<TScaleEntry> entries = ScaleEntries(Count);
  for (const TScaleEntry &e : entries) ComboBox->addItem(e.Text, e.Number);
  Cfg.ScaleDivisor = OfferedScaleDivisor(entries, Cfg.ScaleDivisor);
  ComboBox->setCurrentIndex(ComboBox->findData(Cfg.ScaleDivisor));
}

void THistogram::RebuildXAxis() {
  if (XAxisImage.isNull()) return;
  DrawXAxis(XAxisImage, font(), palette().color(QPalette::Window), DisplayBits, ColumnCount, FirstColumn, PlotWidth);
  XAxisRebuilt = true;
}

void THistogram::RebuildYAxis() {
  if (YAxisImage.isNull()) return;
  DrawYAxis(YAxisImage, font(), palette().color(QPalette::Window), Cfg.NormMode, LogScale);
  YAxisRebuilt = true;
}

void THistogram::ShowStatistics(const THistStat &Stat) {
  StMin->setText(FixedText(Stat.Min, 2, 7));
  StMax->setText(FixedText(Stat.Max, 2, 7));
  StAvr->setText(FixedText(Stat.Mean, 2, 7));
  StDp->setText(FixedText(Stat.Deviation, 2, 7));
  StRange->setText(FixedText(Stat.RangeLow, 2, 7) + " .. " + FixedText(Stat.RangeHigh, 2, 7));
  StArea->setText(AreaText(AreaItem));
  StPixels->setText(QString::number(Stat.Total));
  StPixelsRange->setText(QString::number(Stat.RangeCount));
  StCount->setText(QString::number(Stat.RangeBins));
  StPercents->setText(FixedText(Stat.Percent, 2, 6));
}

void THistogram::SetNormMode(uint8_t Mode) {
  // The y axis is rebuilt and shown at once rather than at the next frame, and its flag is cleared
  // so DrawHistogram does not hand it over again; the bars change with the next drawing.
  Cfg.NormMode = Mode;
  ShowNormButtons();
  RebuildYAxis();
  PaintY->SetPicture(YAxisImage);
  YAxisRebuilt = false;
}

void THistogram::ShowNormButtons() {
  ButLg->SetDown(Cfg.NormMode == 0);
  ButMax->SetDown(Cfg.NormMode == 1);
  ButSum->SetDown(Cfg.NormMode == 2);
}

void THistogram::SetGridHint() {
  // The tooltip names the mode the next click selects, wrapping from 2 to 0 exactly as
  // ButGridClick does.
  const int32_t next = Cfg.GridMode < 2 ? Cfg.GridMode + 1 : 0;
  ButGrid->setToolTip(next >= 0 && next <= 2 ? QString::fromUtf8(kGridHints[next]) : QString());
}

void THistogram::ShowPanel() {
  const bool shown = Cfg.StatVisible != 0;
  ButStat->SetDown(shown);
  Panel->setVisible(shown);
  // Height() - ClientHeight() is the frame around the client area; adding it gives the client
  // exactly the stored height for the panel state.
  SetHeight((shown ? ClientHeightPanel : ClientHeightNoPanel) + (Height() - ClientHeight()));
}

void THistogram::ButPauseClick() {
  // The timer runs only while paused and redraws the held bins, so mode, grid, scale and selection
  // changes still show on a frozen frame.
  Paused = !Paused;
  Timer->SetEnabled(Paused);
  ButPause->SetDown(Paused);
  BoxArea->setEnabled(!Paused);
}

void THistogram::ButStatClick() {
  // -1 marks the panel as shown, as in the stored block; any other non-zero stored value also
  // counts as shown.
  Cfg.StatVisible = Cfg.StatVisible == 0 ? -1 : 0;
  ShowPanel();
}

void THistogram::ButGridClick() {
  Cfg.GridMode = Cfg.GridMode < 2 ? Cfg.GridMode + 1 : 0;
  SetGridHint();
}

void THistogram::ComboBoxSelect(int Index) {
  Cfg.ScaleDivisor = ComboBox->itemData(Index).toInt();
  // The new column count takes effect at the next DrawHistogram, through Layout.
  ForceLayout = true;
}

void THistogram::ScrollBarChange() {
  FirstColumn = ScrollBar->value();
  RebuildXAxis();
}

void THistogram::BoxAreaSelect(int Index) {
  // An index outside 0-3, such as -1 from an emptied list, leaves the area unchanged.
  if (Index >= 0 && Index <= 3) Cfg.AreaIndex = uint8_t(Index);
}

void THistogram::SetSelection(int A, int B) {
  // Turns two plot x positions into an inclusive level range. Example: 12 bits and 256 columns
  // give 16 levels per column, and A 10, B 5 at FirstColumn 0 give 80 .. 175. Before any data
  // DataBits is 0, the quotient is 0 and the max keeps one level per column.
  const int64_t levelsPerColumn = std::max<int64_t>((int64_t(1) << DataBits) / ColumnCount, 1);
  const int64_t low = (std::min(A, B) + int64_t(FirstColumn)) * levelsPerColumn;
  const int64_t high = (std::max(A, B) + int64_t(FirstColumn)) * levelsPerColumn + levelsPerColumn - 1;
  SelLow = int32_t(std::min<int64_t>(low, INT32_MAX));
  SelHigh = int32_t(std::min<int64_t>(high, INT32_MAX));
}

void THistogram::PaintMouseDown(Qt::MouseButton, int X) {
  // Any button starts a one-column selection at the press point.
  PressX = DragX = X;
  SetSelection(X, X);
}

void THistogram::PaintMouseMove(Qt::MouseButtons Held, int X) {
  // Dragging left of the box gives a negative X, held here at column 0.
  X = std::max(X, 0);
  if (Held & Qt::RightButton) {
    PressX = DragX = X;  // one column follows the mouse
    SetSelection(X, X);
  } else if (Held & Qt::LeftButton) {
    DragX = X;
    SetSelection(PressX, X);
  }
}

void THistogram::PaintMouseUp(Qt::MouseButton Button, int X) {
  // Only the left button ends a range; after a right-button drag the last single column stays
  // selected.
  if (Button != Qt::LeftButton) return;
  DragX = std::max(X, 0);
  SetSelection(PressX, DragX);
}

void THistogram::TimerTimer() {
  if (Paused) DrawHistogram(DataBuf.data(), BinCount, DataBits);
}
