// The histogram window: creation and its settings block, scale list and columns for each
// sample width, the width layout and scroll bar, the level range chosen with the mouse,
// the statistics panel, freezing, the grid order, and the main window's feed of live frames
// of the simulated device over the full frame, the strobe and the two user windows, which
// reaches the histogram window only while it is shown.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "histogram_form.h"
#include "image_box.h"
#include "main_form.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "test_files.h"
#include "vm_cfg.h"
#include "vm_controls.h"
#include "wait_for.h"

namespace {

// Builds a zeroed vector of 2^bits bins, then sets the count of each listed level; for example,
// bits 8 gives 256 entries. Each level must be below that size. A later pair for the same level
// overwrites an earlier one.
std::vector<uint32_t> Bins(int bits, std::initializer_list<std::pair<uint32_t, uint32_t>> levelCounts = {}) {
  std::vector<uint32_t> b(size_t(1) << bits, 0);
  for (auto [level, count] : levelCounts) b[level] = count;
  return b;
}

// Collects the item texts in list order, so a whole list can be checked with one EXPECT_EQ.
std::vector<QString> ComboTexts(const QComboBox *box) {
  std::vector<QString> t;
  for (int i = 0; i < box->count(); ++i) t.push_back(box->itemText(i));
  return t;
}

// Delivers the event synchronously with sendEvent, so the widget's handler has run before this
// returns. Only x varies: y is fixed at 50, and the global position is mapped from the widget.
void SendMouse(QWidget *w, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(x, 50), w->mapToGlobal(QPointF(x, 50)), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// SetUp replaces the config store with an empty one, so each test starts with no stored histogram
// block. TearDown frees whatever form Create left in hist_.
class HistogramFormTest : public ::testing::Test {
 protected:
  void SetUp() override { CfgStore() = TCfgStore(); }
  void TearDown() override { plat::FreeForm(hist_); }

  // Frees any earlier window first, so a test that calls this twice works on a fresh window built
  // from the current store.
  THistogram *Create() {
    plat::FreeForm(hist_);
    hist_ = plat::CreateForm<THistogram>(nullptr);
    return hist_;
  }
  // Sets a 768 by 576 area at the origin, then passes the bins. The count comes from the vector's
  // size, so a vector from Bins always matches its bits.
  void Feed(const std::vector<uint32_t> &bins, int bits) {
    hist_->SetArea(TWindowItem{768, 576, 0, 0, 0, 0});
    hist_->SetData(bins.data(), uint32_t(bins.size()), bits);
  }
  // Picks a scale entry as the user does; it applies with the next data.
  void PickScale(const QString &text) {
    // findText gives -1 for a missing entry, and the assert then ends the helper. The handler is
    // called directly after the index is set, as a user's choice would reach it.
    const int i = hist_->ComboBox->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    hist_->ComboBox->setCurrentIndex(i);
    hist_->ComboBoxSelect(i);
  }
  // Reads one byte per pixel from scan line y; the tests compare it with the kPlot colour
  // constants.
  uint8_t PlotAt(int x, int y) { return hist_->PlotBitmap->ScanLine(y)[x]; }
  // Gives an empty string when no block can be read. Otherwise it gives the struct's raw bytes, so
  // a whole stored block can be compared at once.
  std::string StoredBlock() {
    THistogramCfg c;
    if (!ReadCfgBlock(kHistogramCfgBlockName, &c, kHistogramCfgBlockSize)) return "";
    return std::string(reinterpret_cast<const char *>(&c), sizeof c);
  }

  THistogram *hist_ = nullptr;
};

TEST_F(HistogramFormTest, CreationWithoutAStoredBlockUsesTheDefaults) {
  THistogram *h = Create();
  EXPECT_EQ(h->windowTitle(), "Гистограмма распределения уровня сигнала");
  EXPECT_TRUE(h->StayOnTop());
  EXPECT_TRUE(h->KeyPreview());
  EXPECT_TRUE(h->ButMax->Down());
  EXPECT_FALSE(h->ButSum->Down());
  EXPECT_FALSE(h->ButLg->Down());
  EXPECT_EQ(h->Cfg.GridMode, 2);
  EXPECT_EQ(h->ButGrid->toolTip(), "Убрать сетку");
  EXPECT_TRUE(h->Panel->isHidden());
  EXPECT_FALSE(h->ButStat->Down());
  EXPECT_EQ(h->BoxArea->currentIndex(), 0);
  EXPECT_EQ(ComboTexts(h->BoxArea), (std::vector<QString>{"Полный кадр", "Строб", "Окно #1", "Окно #2"}));
  EXPECT_EQ(h->Timer->Interval(), 50);
  EXPECT_FALSE(h->Timer->Enabled());

  // The y-axis label width is kept a multiple of 4.
  EXPECT_EQ(h->LabelW % 4, 0);
  EXPECT_EQ(h->Width(), h->MinWidth());
  EXPECT_EQ(h->PlotWidth, 256);
  // The plot is 256 columns wide and 201 rows high. It sits 12 pixels right of the y-axis labels
  // and one label height below the bevel's top.
  EXPECT_EQ(h->Paint->geometry(), QRect(8 + h->LabelW + 12, h->Bevel->y() + h->LabelH + 4, 256, 201));
  EXPECT_EQ(h->PaintY->geometry(), QRect(8 + 4, h->Bevel->y() + 4, h->LabelW, 200));
  EXPECT_EQ(h->PaintX->geometry(), QRect(h->Paint->x(), h->Paint->y() + 201, 256 + h->LabelW, h->LabelH));
  EXPECT_EQ(h->YAxisImage.size(), QSize(h->LabelW, h->LabelH + 200));
  EXPECT_EQ(h->ClientHeight(), h->BoxArea->y() + h->BoxArea->height() + 8);
}

TEST_F(HistogramFormTest, ScaleListAndColumnsForEachSampleWidth) {
  THistogram *h = Create();
  struct Row {
    int bits;
    int entries;
    QString last;
  } rows[] = {{8, 2, "x 1/1"}, {10, 4, "x 1/4"}, {12, 6, "x 1/16"}, {14, 8, "x 1/64"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.bits);
    if (h->ComboBox->count() > 0) PickScale("Авто");  // the list is filled by the first data
    Feed(Bins(r.bits, {{3, 100}}), r.bits);
    EXPECT_EQ(h->ColumnCount, 256u) << "Авто always gives 256 columns";
    EXPECT_EQ(h->ComboBox->count(), r.entries);
    EXPECT_EQ(h->ComboBox->itemText(r.entries - 1), r.last);
    EXPECT_EQ(h->ComboBox->currentText(), "Авто");
    EXPECT_FALSE(h->ScrollBar->isEnabled());

    PickScale("x 1/1");
    Feed(Bins(r.bits, {{3, 100}}), r.bits);
    // At x 1/1 each bin is its own column. The scroll range covers what the 256-pixel plot cannot
    // show: 12 bits gives 4096 - 256 = 3840. At 8 bits it gives 0, and the bar is disabled.
    const int columns = 1 << r.bits;
    EXPECT_EQ(h->ColumnCount, uint32_t(columns));
    EXPECT_EQ(h->PlotWidth, 256) << "the window keeps its width";
    EXPECT_EQ(h->ScrollBar->isEnabled(), columns > 256);
    EXPECT_EQ(h->ScrollBar->maximum(), columns - 256);
  }
}

TEST_F(HistogramFormTest, WidthIsClampedToTheColumnsAndTheHeightIsKept) {
  THistogram *h = Create();
  h->show();
  Feed(Bins(12, {{3, 100}}), 12);
  PickScale("x 1/1");
  Feed(Bins(12, {{3, 100}}), 12);
  const int minW = h->MinWidth(), height = h->Height();
  // At 12 bits and x 1/1 there are 4096 columns. The widest window shows each of them in one
  // pixel, plus the fixed frame around the plot.
  EXPECT_EQ(h->MaxWidth(), 4096 + h->FixedWidth());

  // The 300 extra pixels of height are refused, while the extra 100 pixels of width go to the
  // plot: 256 + 100 = 356. The scroll range shrinks to 4096 - 356 = 3740.
  h->SetBounds(h->Left(), h->Top(), minW + 100, height + 300);
  EXPECT_EQ(h->Height(), height);
  EXPECT_EQ(h->PlotWidth, 356);
  EXPECT_EQ(h->Paint->width(), 356);
  EXPECT_EQ(h->PlotBitmap->Width(), 356);
  EXPECT_EQ(h->PaintX->width(), 356 + h->LabelW);
  EXPECT_EQ(h->Bevel->width(), h->ClientWidth() - 16);
  EXPECT_EQ(h->ScrollBar->width(), h->ClientWidth() - 16);
  EXPECT_EQ(h->Panel->width(), h->ClientWidth() - 16);
  EXPECT_EQ(h->ScrollBar->maximum(), 4096 - 356);

  // An oversized width is clamped to MaxWidth. All 4096 columns are then visible, so nothing is
  // left to scroll.
  h->SetWidth(100000);
  EXPECT_EQ(h->Width(), h->MaxWidth());
  EXPECT_EQ(h->PlotWidth, 4096);
  EXPECT_FALSE(h->ScrollBar->isEnabled());
  EXPECT_EQ(h->ScrollBar->maximum(), 0);

  h->SetWidth(10);
  EXPECT_EQ(h->Width(), minW);

  // Back to 8-bit data on "Авто" from a wide window: the width follows the 256 columns.
  h->SetWidth(minW + 500);
  PickScale("Авто");
  Feed(Bins(8, {{3, 100}}), 8);
  EXPECT_EQ(h->Width(), minW);
  EXPECT_EQ(h->PlotWidth, 256);

  // The statistics panel takes its own height, which resizes keep as well.
  h->ButStatClick();
  EXPECT_FALSE(h->Panel->isHidden());
  EXPECT_EQ(h->ClientHeight(), h->Panel->y() + h->Panel->height() + 8);
  const int withPanel = h->Height();
  h->SetBounds(h->Left(), h->Top(), minW, 50);
  EXPECT_EQ(h->Height(), withPanel);
  h->ButStatClick();
  EXPECT_EQ(h->Height(), height);
}

TEST_F(HistogramFormTest, ScrollingMovesThePlotAndRefusedDataChangesNothing) {
  THistogram *h = Create();
  const auto bins = Bins(12, {{100, 50}});
  Feed(bins, 12);
  PickScale("x 1/1");
  Feed(bins, 12);
  // Level 100 at x 1/1 is column 100, and its bar reaches the bottom row, 199. After scrolling by
  // 100, the next drawn data puts that level in column 0.
  EXPECT_EQ(PlotAt(100, 199), kPlotRed);
  h->ScrollBar->setValue(100);
  EXPECT_EQ(h->FirstColumn, 100);
  Feed(bins, 12);
  EXPECT_EQ(PlotAt(0, 199), kPlotRed);
  EXPECT_NE(PlotAt(1, 199), kPlotRed);

  struct Row {
    uint32_t count;
    int bits;
  } refused[] = {{4096, 11}, {0, 8}, {256, 0}, {256, 17}};
  for (const Row &r : refused) {
    h->SetData(bins.data(), r.count, r.bits);
    EXPECT_EQ(h->BinCount, 4096u) << r.count << "/" << r.bits;
    EXPECT_EQ(h->DataBits, 12);
  }
  h->SetData(nullptr, 256, 8);
  EXPECT_EQ(h->BinCount, 4096u);
}

TEST_F(HistogramFormTest, MouseChoosesTheLevelRange) {
  THistogram *h = Create();
  h->ButStatClick();
  Feed(Bins(8, {{15, 1000}}), 8);
  EXPECT_EQ(h->StCount->text(), "1") << "right after creation the range is level 0";
  EXPECT_EQ(h->StRange->text(), "   0.00 ..    0.00");

  // A left press at 10, a drag to 20 and a release select levels 10..20. That is 20 - 10 + 1 = 11
  // levels, and it holds all 1000 pixels at level 15. The range is drawn by XOR from column 10,
  // while column 9 keeps its colour.
  SendMouse(h->Paint, QEvent::MouseButtonPress, 10, Qt::LeftButton, Qt::LeftButton);
  SendMouse(h->Paint, QEvent::MouseMove, 20, Qt::NoButton, Qt::LeftButton);
  SendMouse(h->Paint, QEvent::MouseButtonRelease, 20, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(h->SelLow, 10);
  EXPECT_EQ(h->SelHigh, 20);
  Feed(Bins(8, {{15, 1000}}), 8);
  EXPECT_EQ(h->StCount->text(), "11");
  EXPECT_EQ(h->StPixelsRange->text(), "1000");
  EXPECT_EQ(PlotAt(10, 1), kPlotWhite ^ kPlotXor);
  EXPECT_EQ(PlotAt(9, 1), kPlotWhite);

  // With the right button one column follows the mouse; a drag left of the plot stops at 0.
  SendMouse(h->Paint, QEvent::MouseButtonPress, 5, Qt::RightButton, Qt::RightButton);
  SendMouse(h->Paint, QEvent::MouseMove, 30, Qt::NoButton, Qt::RightButton);
  EXPECT_EQ(h->SelLow, 30);
  EXPECT_EQ(h->SelHigh, 30);
  // With the other end anchored at 30, a move to x = -5 clamps the low end to 0.
  SendMouse(h->Paint, QEvent::MouseMove, -5, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(h->SelLow, 0);
  EXPECT_EQ(h->SelHigh, 30);
  SendMouse(h->Paint, QEvent::MouseButtonRelease, 40, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(h->SelHigh, 30) << "only the left button's release ends a drag";

  // 12-bit data on "Авто": each column holds 16 levels.
  Feed(Bins(12, {{40, 1000}}), 12);
  // With 16 levels per column, column 2 covers levels 2*16 = 32 through 47.
  SendMouse(h->Paint, QEvent::MouseButtonPress, 2, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(h->SelLow, 32);
  EXPECT_EQ(h->SelHigh, 47);
}

TEST_F(HistogramFormTest, StatisticsOfAFrameAtOneLevel) {
  THistogram *h = Create();
  h->ButStatClick();
  // Sets the range to 90..110 through the handlers directly, without mouse events.
  h->PaintMouseDown(Qt::LeftButton, 90);
  h->PaintMouseUp(Qt::LeftButton, 110);
  // The area's 100 x 50 = 5000 pixels match the 5000 counted at level 100. So minimum, maximum and
  // mean are all 100, the deviation is 0 and the share is 100 percent. The corner shown is (10 +
  // 100 - 1, 20 + 50 - 1) = (109, 69).
  h->SetArea(TWindowItem{100, 50, 10, 20, 0, 0});
  const auto bins = Bins(8, {{100, 5000}});
  h->SetData(bins.data(), 256, 8);
  EXPECT_EQ(h->StMin->text(), " 100.00");
  EXPECT_EQ(h->StMax->text(), " 100.00");
  EXPECT_EQ(h->StAvr->text(), " 100.00");
  EXPECT_EQ(h->StDp->text(), "   0.00");
  EXPECT_EQ(h->StPercents->text(), "100.00");
  EXPECT_EQ(h->StPixels->text(), "5000");
  EXPECT_EQ(h->StRange->text(), "  90.00 ..  110.00");
  EXPECT_EQ(h->StArea->text(), "( 10, 20 ) , ( 109, 69 )");

  h->ButStatClick();  // hidden: the panel is no longer updated
  const auto other = Bins(8, {{7, 5000}});
  h->SetData(other.data(), 256, 8);
  EXPECT_EQ(h->StMin->text(), " 100.00");
}

TEST_F(HistogramFormTest, GridModesDrawBehindInFrontOrNotAtAll) {
  THistogram *h = Create();
  const auto bins = Bins(8, {{64, 100}, {65, 100}});  // columns 64 and 65 fill the plot
  struct Row {
    int32_t mode;
    uint8_t onBar, offBar;
    QString hint;
  } rows[] = {{0, kPlotRed, kPlotWhite, "Показывать сетку за гистограммой"},
              {1, kPlotRed, kPlotGrid, "Показывать сетку перед гистограммой"},
              {2, kPlotGrid, kPlotGrid, "Убрать сетку"}};
  // Each row ends with a click that moves on to the next mode, so the rows must stay in mode order
  // 0, 1, 2.
  h->ButGridClick();  // 2 -> 0
  for (const Row &r : rows) {
    SCOPED_TRACE(r.mode);
    EXPECT_EQ(h->Cfg.GridMode, r.mode);
    EXPECT_EQ(h->ButGrid->toolTip(), r.hint);
    Feed(bins, 8);
    // Row 101 holds a grid line; column 32 is off the bar and column 64 is on it.
    EXPECT_EQ(PlotAt(64, 101), r.onBar) << "column 64 is a grid column";
    EXPECT_EQ(PlotAt(32, 101), r.offBar);
    h->ButGridClick();
  }
}

TEST_F(HistogramFormTest, FewPixelsOrUnmergeableBinsLeaveThePlotWhite) {
  THistogram *h = Create();
  h->ButGridClick();  // no grid
  struct Row {
    int bits;
    std::vector<uint32_t> bins;
  } rows[] = {{12, Bins(12, {{5, 2}})}, {16, Bins(16, {{5, 5000}})}};
  for (const Row &r : rows) {
    Feed(r.bins, r.bits);
    for (int x = 0; x < h->PlotWidth; ++x) ASSERT_EQ(PlotAt(x, 200), kPlotWhite) << r.bits << ": " << x;
  }
  // The axes still show the values made at creation, 8 bits and a count of 1000.
  EXPECT_EQ(h->DisplayBits, 8) << "the axes were not updated";
  EXPECT_EQ(h->MaxCount, 1000);
}

TEST_F(HistogramFormTest, LogarithmicScaleFollowsThePixelTotal) {
  THistogram *h = Create();
  h->ButLgClick();
  EXPECT_TRUE(h->ButLg->Down());
  EXPECT_FALSE(h->ButMax->Down());
  h->ButGridClick();
  // The 1000 pixels give 4 decades, and level 1's count of 10 tops out at row 150. A full 768 x
  // 576 frame, 442368 pixels, needs 6 decades.
  Feed(Bins(8, {{0, 990}, {1, 10}}), 8);
  EXPECT_EQ(h->LogScale.Decades, 4);
  EXPECT_EQ(PlotAt(1, 150), kPlotRed);
  EXPECT_EQ(PlotAt(1, 149), kPlotWhite);
  const QImage fourDecades = h->PaintY->Picture();
  Feed(Bins(8, {{0, 768 * 576}}), 8);
  EXPECT_EQ(h->MaxCount, 768 * 576);
  EXPECT_EQ(h->LogScale.Decades, 6);
  EXPECT_NE(h->PaintY->Picture(), fourDecades) << "the y-axis labels were rebuilt and shown";
}

TEST_F(HistogramFormTest, PausedWindowKeepsItsDataAndRedrawsScaleChanges) {
  THistogram *h = Create();
  h->ButGridClick();
  Feed(Bins(8, {{50, 1000}}), 8);
  const QImage before = h->Paint->Picture();
  const TWindowItem area = h->AreaItem;

  // Pausing starts the redraw timer and locks the area choice. While paused, new areas and new
  // data are ignored: the buffer, the area and the picture all stay as they were.
  h->ButPauseClick();
  EXPECT_TRUE(h->Paused);
  EXPECT_TRUE(h->ButPause->Down());
  EXPECT_TRUE(h->Timer->Enabled());
  EXPECT_FALSE(h->BoxArea->isEnabled());
  h->SetArea(TWindowItem{16, 16, 8, 8, 0, 0});
  const auto next = Bins(8, {{200, 1000}});
  h->SetData(next.data(), 256, 8);
  EXPECT_EQ(h->DataBuf[50], 1000u);
  EXPECT_EQ(h->AreaItem.Width, area.Width);
  EXPECT_EQ(h->Paint->Picture(), before);

  // A scale change while paused is drawn from the frozen buffer on the timer. That is why the test
  // waits rather than checking at once.
  h->ButLgClick();
  EXPECT_TRUE(WaitFor([&] { return h->Paint->Picture() != before; })) << "the timer redraws frozen data";
  EXPECT_EQ(h->PlotBitmap->ScanLine(200)[50], kPlotRed);

  // Resuming stops the timer and unlocks the area choice again.
  h->ButPauseClick();
  EXPECT_FALSE(h->Paused);
  EXPECT_FALSE(h->ButPause->Down());
  EXPECT_FALSE(h->Timer->Enabled());
  EXPECT_TRUE(h->BoxArea->isEnabled());
}

TEST_F(HistogramFormTest, SettingsBlockRoundTripsThroughTheFile) {
  TempDir dir;
  // Points the config file into the temp dir, so saving and loading here leave the real file
  // alone.
  SetCfgFileName(dir.file("Vidmora.sav"));
  THistogram *h = Create();
  Feed(Bins(12, {{1, 10}}), 12);
  h->ButLgClick();
  h->ButGridClick();
  h->ButStatClick();
  PickScale("x 1/4");
  h->BoxArea->setCurrentIndex(2);
  h->BoxAreaSelect(2);
  // Close writes the window's block into the store. SaveCfgFile then writes the store to disk.
  h->Close();
  const char want[20] = {0, 0, 0, 0, 0, 0, 0, 0, '\xff', '\xff', '\xff', '\xff', 4, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(StoredBlock(), std::string(want, 20));
  ASSERT_TRUE(SaveCfgFile());

  // Empties the store and reads the file back, so the new window can only get its settings from
  // disk.
  CfgStore() = TCfgStore();
  SetCfgFileName(dir.file("Vidmora.sav"));
  ASSERT_TRUE(LoadCfgFile());
  h = Create();
  EXPECT_TRUE(h->ButLg->Down());
  EXPECT_EQ(h->Cfg.GridMode, 0);
  EXPECT_FALSE(h->Panel->isHidden());
  EXPECT_TRUE(h->ButStat->Down());
  EXPECT_EQ(h->GetAreaIndex(), 2);
  EXPECT_EQ(h->BoxArea->currentIndex(), 2);
  Feed(Bins(12, {{1, 10}}), 12);
  EXPECT_EQ(h->ComboBox->currentText(), "x 1/4");
  // The stored x 1/4 applies with the first data: 4096 / 4 = 1024 columns.
  EXPECT_EQ(h->ColumnCount, 1024u);
  // 8-bit data has no entry for four bins per column: one bin per column instead.
  Feed(Bins(8, {{1, 10}}), 8);
  EXPECT_EQ(h->Cfg.ScaleDivisor, 1);
  EXPECT_EQ(h->ComboBox->currentText(), "x 1/1");
}

TEST_F(HistogramFormTest, ShortOrDamagedBlocksGiveDefaults) {
  THistogramCfg stored;
  stored.NormMode = 0;
  stored.StatVisible = -1;
  // A 19-byte block is shorter than the block size. The window then ignores it entirely, even the
  // NormMode 0 it holds, and uses the defaults.
  ASSERT_TRUE(WriteCfgBlock(kHistogramCfgBlockName, &stored, 19));
  THistogram *h = Create();
  EXPECT_EQ(h->Cfg.NormMode, 1);
  EXPECT_EQ(h->Cfg.GridMode, 2);
  EXPECT_EQ(h->Cfg.StatVisible, 0);
  EXPECT_EQ(h->Cfg.ScaleDivisor, 0);
  EXPECT_EQ(h->Cfg.AreaIndex, 0);
  EXPECT_TRUE(h->ButMax->Down());

  plat::FreeForm(h);  // it writes its own block
  hist_ = nullptr;
  stored.AreaIndex = 9;  // the main window indexes its four window items with it
  // A full-length block is accepted field by field. The out-of-range AreaIndex of 9 falls back to
  // 0, while its NormMode 0 still presses the logarithmic button.
  ASSERT_TRUE(WriteCfgBlock(kHistogramCfgBlockName, &stored, 20));
  h = Create();
  EXPECT_EQ(h->GetAreaIndex(), 0);
  EXPECT_TRUE(h->ButLg->Down());
}

TEST_F(HistogramFormTest, DestroyingAWindowThatWasNeverClosedKeepsItsSettings) {
  THistogram *h = Create();
  h->ButLgClick();
  // The block is written on destruction too, keeping the logarithmic mode set just before.
  plat::FreeForm(h);
  hist_ = nullptr;
  THistogramCfg c;
  ASSERT_TRUE(ReadCfgBlock(kHistogramCfgBlockName, &c, kHistogramCfgBlockSize));
  EXPECT_EQ(c.NormMode, 0);
}

// The main window with the simulated device feeds the shown histogram window.
class HistogramFeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshMainWindowSettings(dir_);
    // Writes the kZyDevice bytes as the program's ini file next to the fresh settings.
    WriteFileBytes(dir_.file("Vidmora.ini"), kZyDevice);
  }
  void TearDown() override { FreeMainWindow(); }

  // The histogram of the item's rectangle of the current frame, counted here.
  static std::vector<uint32_t> Expected(const TImageBox &box, const TWindowItem &item) {
    std::vector<uint32_t> bins(256, 0);
    for (int32_t y = item.Top; y < item.Top + item.Height; ++y) {
      // An inverse box stores rows bottom-up, so with a height of 576, frame row 0 is read from
      // buffer row 575.
      const int32_t row = box.Inverse() ? box.Height() - 1 - y : y;
      // One byte per pixel and Width bytes per row. This matches the 8-bit frames the feed test
      // asserts before using it.
      const uint8_t *p = box.Buffer() + size_t(row) * size_t(box.Width());
      for (int32_t x = item.Left; x < item.Left + item.Width; ++x) ++bins[p[x]];
    }
    return bins;
  }

  TempDir dir_;
  RecordingDialogs dialogs_;
};

TEST_F(HistogramFeedTest, LiveFramesReachTheWindowOverEachArea) {
  TMain *m = plat::CreateForm<TMain>(0);
  ASSERT_NE(m->DeviceProxy, nullptr);
  THistogram *h = m->Histogram;
  m->ButHistClick(m->ButHist);
  ASSERT_TRUE(m->HistogramShown);
  m->ButPlayClick();
  // Waits for the first fed histogram and for the window items to be restored, before any item is
  // changed.
  ASSERT_TRUE(WaitFor([&] { return h->BinCount == 256 && m->WinBox->Restored(); }));
  EXPECT_EQ(m->FramesDrawn, 0u) << "the main window is hidden: nothing is drawn";
  ASSERT_EQ(m->FrameBox->Bits(), 8u);

  const int32_t w = m->FrameBox->Width(), hgt = m->FrameBox->Height();
  struct Row {
    uint8_t index;
    TWindowItem item;
  } rows[] = {{0, {w, hgt, 0, 0, 0, 0}},
              {1, {100, 50, 10, 20, 0, 0}},
              {2, {64, 32, w - 64, 0, 0, 0}},
              {3, {w, 2, 0, hgt - 2, 0, 0}}};
  for (const Row &r : rows) {
    SCOPED_TRACE(int(r.index));
    if (r.index > 0) {
      ASSERT_TRUE(m->WinBox->SetWindow(r.index, r.item));
    }
    h->BoxArea->setCurrentIndex(r.index);
    h->BoxAreaSelect(r.index);
    const uint32_t pixels = uint32_t(r.item.Width * r.item.Height);
    auto total = [&] { return std::accumulate(h->DataBuf.begin(), h->DataBuf.begin() + 256, 0u); };
    // The wait ends only when the 256 bins add up to the item's pixel count, for example 100 * 50
    // = 5000 for index 1, and the window holds the new item's left edge.
    ASSERT_TRUE(WaitFor([&] { return total() == pixels && h->AreaItem.Left == r.item.Left; }));
    const std::vector<uint32_t> got(h->DataBuf.begin(), h->DataBuf.begin() + 256);
    EXPECT_EQ(got, Expected(*m->FrameBox, r.item));
    EXPECT_EQ(h->AreaItem.Width, r.item.Width);
    EXPECT_EQ(h->AreaItem.Top, r.item.Top);
  }
}

TEST_F(HistogramFeedTest, OnlyAShownHistogramWindowIsFed) {
  TMain *m = plat::CreateForm<TMain>(0);
  ASSERT_NE(m->DeviceProxy, nullptr);
  THistogram *h = m->Histogram;
  m->show();
  m->ButPlayClick();
  ASSERT_TRUE(WaitFor([&] { return m->FramesDrawn >= 3; }));
  // The histogram window has not been shown yet, so none of these drawn frames reached it.
  EXPECT_EQ(h->BinCount, 0u) << "frames drawn with the histogram window hidden";

  m->ButHistClick(m->ButHist);
  ASSERT_TRUE(WaitFor([&] { return h->BinCount == 256; }));
  m->ButHistClick(m->ButHist);
  ASSERT_FALSE(m->HistogramShown);
  // Clears the count so that any frame fed after the second click, which hides the window, would
  // show up as a non-zero count.
  h->BinCount = 0;
  const uint32_t drawn = m->FramesDrawn;
  ASSERT_TRUE(WaitFor([&] { return m->FramesDrawn >= drawn + 3; }));
  EXPECT_EQ(h->BinCount, 0u) << "frames drawn after the histogram window was hidden";
}

}  // namespace
