// THistogram: the histogram window of the signal levels of the displayed frame (full frame,
// strobe or a user window), as bars on a logarithmic or linear scale with an optional
// statistics panel; its display settings are the block "HISTOGRAM_FORM" of the settings
// store. THistBox is the picture box of its plot and axes.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "histogram_plot.h"
#include "histogram_stat.h"
#include "vm_form.h"
#include "window_item.h"

class QComboBox;
class QFrame;
class QLabel;
class QScrollBar;
namespace plat {
class Bitmap;
class Timer;
class ToolBar;
class ToolButton;
}  // namespace plat

// The stored block "HISTOGRAM_FORM", little-endian.
struct THistogramCfg {
  uint8_t NormMode = 1;      // 0 logarithmic, 1 linear to the largest column, 2 linear to the total
  uint8_t Pad1[3] = {};
  int32_t GridMode = 2;      // 0 no grid, 1 behind the bars, 2 in front of them
  int32_t StatVisible = 0;   // non-zero: statistics panel shown (the toggle writes -1)
  int32_t ScaleDivisor = 0;  // bins per column; 0 automatic
  uint8_t AreaIndex = 0;     // 0 full frame, 1 strobe, 2 window #1, 3 window #2
  uint8_t Pad2[3] = {};
};
static_assert(sizeof(THistogramCfg) == 20);
static_assert(offsetof(THistogramCfg, GridMode) == 4 && offsetof(THistogramCfg, StatVisible) == 8 &&
              offsetof(THistogramCfg, ScaleDivisor) == 12 && offsetof(THistogramCfg, AreaIndex) == 16);
constexpr char kHistogramCfgBlockName[] = "HISTOGRAM_FORM";
constexpr int32_t kHistogramCfgBlockSize = sizeof(THistogramCfg);

// The window's settings as it is created: the defaults, with the stored block over them
// when it has the block's size; an area the main window does not have becomes the full frame.
THistogramCfg ReadHistogramCfg();

// A box that shows one picture at its top-left corner and reports mouse presses, moves with
// a button held, and releases, in box coordinates.
class THistBox : public QWidget {
  Q_OBJECT

 public:
  using MouseEvent = std::function<void(Qt::MouseButton button, Qt::MouseButtons held, int x, int y)>;
  THistBox(const QString &name, QWidget *parent);
  void SetPicture(const QImage &picture);
  const QImage &Picture() const { return picture_; }
  // The picture to draw into in place; `update()` shows it.
  QImage &Canvas() { return picture_; }

  MouseEvent OnMouseDown, OnMouseMove, OnMouseUp;

 protected:
  void paintEvent(QPaintEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;

 private:
  QImage picture_;
};

class THistogram : public plat::Form {
  Q_OBJECT

 public:
  explicit THistogram(QWidget *owner);
  ~THistogram() override;

  // Called by the main window for every drawn frame while the window is shown. SetData
  // takes Count bins of levels 0 .. 2^Bits - 1 (bin i: pixels of level i for Count = 2^Bits);
  // both calls are ignored while paused, and SetData also for no bins, Bits outside 1-16 or
  // more bins than levels.
  void SetData(const uint32_t *Bins, uint32_t Count, int32_t Bits);
  void SetArea(const TWindowItem &Item);
  uint8_t GetAreaIndex() const { return Cfg.AreaIndex; }

  // Handlers.
  void FormCreate();
  void FormDestroy();
  void FormClose(plat::CloseAction &Action);
  void FormCanResize(int &NewWidth, int &NewHeight);
  void FormResize();
  void FormPaint();
  void ButPauseClick();
  void ButLgClick() { SetNormMode(0); }
  void ButMaxClick() { SetNormMode(1); }
  void ButSumClick() { SetNormMode(2); }
  void ButStatClick();
  void ButGridClick();
  void ComboBoxSelect(int Index);
  void ScrollBarChange();
  void BoxAreaSelect(int Index);
  void PaintMouseDown(Qt::MouseButton Button, int X);
  void PaintMouseMove(Qt::MouseButtons Held, int X);
  void PaintMouseUp(Qt::MouseButton Button, int X);
  void TimerTimer();

  void DrawHistogram(const uint32_t *Bins, uint32_t Count, int32_t Bits);

  // Layout figures (pixels), fixed by the window's font at creation.
  int32_t LabelW = 0, LabelH = 0;
  int32_t FixedWidth() const;  // window width that is not plot
  int32_t MinWidth() const { return 256 + FixedWidth(); }
  int32_t MaxWidth() const { return int32_t(ColumnCount) + FixedWidth(); }

  // Controls, by their names.
  plat::ToolBar *ToolBar;
  plat::ToolButton *ButPause, *ButSum, *ButMax, *ButLg, *ButStat, *ButGrid;
  QLabel *LabelScale;
  QComboBox *ComboBox;
  QFrame *Bevel;
  THistBox *Paint, *PaintX, *PaintY;
  QScrollBar *ScrollBar;
  QLabel *LabelArea;
  QComboBox *BoxArea;
  QFrame *Panel;
  QLabel *StArea, *StMin, *StMax, *StAvr, *StDp, *StPixels, *StCount, *StRange, *StPixelsRange, *StPercents;
  plat::Timer *Timer;

  THistogramCfg Cfg;

  // Working state.
  std::vector<uint32_t> DataBuf;  // the last bins received; grows only
  uint32_t BinCount = 0;
  int32_t DataBits = 0;
  uint32_t ColumnCount = 256;
  std::vector<uint32_t> ColumnBuf;  // grows only
  int32_t FirstColumn = 0;
  int32_t PlotWidth = 256;
  uint32_t LastCount = 0;
  bool ForceLayout = false;
  int32_t DisplayBits = 8;
  int32_t MaxCount = 1000;
  THistLogScale LogScale;
  bool Paused = false;
  int32_t SelLow = 0, SelHigh = 0;
  int32_t PressX = 0, DragX = 0;
  TWindowItem AreaItem{};

  // Off-screen pictures: the 8-bit plot and the two axes.
  std::unique_ptr<plat::Bitmap> PlotBitmap;
  QImage XAxisImage, YAxisImage;

 protected:
  void paintEvent(QPaintEvent *e) override;

 private:
  void CreateControls();
  void CreatePanel();
  void LayoutControls();
  void SetNormMode(uint8_t Mode);
  void ShowNormButtons();
  void SetGridHint();
  void ShowPanel();
  void FillScaleCombo(uint32_t Count);
  void Layout(uint32_t Count);
  void RebuildXAxis();
  void RebuildYAxis();
  void ShowStatistics(const THistStat &Stat);
  void SetSelection(int A, int B);

  bool Creating = true;
  bool XAxisRebuilt = false, YAxisRebuilt = false;
  int32_t ClientHeightNoPanel = 0, ClientHeightPanel = 0;
};
