// The histogram window: controls and their layout, the width rules, the handlers, the plot
// drawn for each frame (or every 50 ms on frozen data), the statistics panel, and the
// settings block read at creation and written when the window closes or is destroyed.
#include "histogram_form.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "vm_bitmap.h"
#include "vm_cfg.h"
#include "vm_controls.h"

namespace {

constexpr int32_t kBevelLeft = 8;
// The plot frame starts 4 pixels below the toolbar.
constexpr int32_t kBevelTop = plat::ToolBar::kHeight + 4;
constexpr int32_t kGap = 8;  // between the frame, the scroll bar, the area list and the panel
constexpr QImage::Format kAxisFormat = QImage::Format_RGB32;

// The statistics rows: label, value and whether the value takes a line of its own under
// the label (the area's two corner points, four digits each, do not fit beside it).
struct StatRow {
  const char *label;
  const char *name;
  // This is a pointer to a member, so CreatePanel can store each created value label in the
  // matching THistogram field.
  QLabel *THistogram::*field;
  bool valueBelow;
};
const StatRow kStatRows[] = {
    {"Область вычисления гистограммы", "StArea", &THistogram::StArea, true},
    {"Минимальный уровень сигнала", "StMin", &THistogram::StMin, false},
    {"Максимальный уровень сигнала", "StMax", &THistogram::StMax, false},
    {"Средний уровень сигнала", "StAvr", &THistogram::StAvr, false},
    {"Среднее квадратическое отклонение", "StDp", &THistogram::StDp, false},
    {"Количество пикселей в изображении", "StPixels", &THistogram::StPixels, false},
    {"Отсчетов в гистограмме", "StCount", &THistogram::StCount, false},
    {"Диапазон значений уровня сигнала", "StRange", &THistogram::StRange, false},
    {"Количество пикселей в диапазоне", "StPixelsRange", &THistogram::StPixelsRange, false},
    {"Относительное количество пикселей, %", "StPercents", &THistogram::StPercents, false},
};

// This is the y coordinate just below `w`, used to stack each control under the previous one.
int Bottom(const QWidget *w) { return w->y() + w->height(); }

}  // namespace

THistBox::THistBox(const QString &name, QWidget *parent) : QWidget(parent) {
  setObjectName(name);
  // Qt skips clearing the background, since paintEvent fills the whole rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void THistBox::SetPicture(const QImage &picture) {
  // Setting the same image, or a shared copy of it, again skips the repaint. An image changed
  // since it was set carries a new cache key and is taken.
  if (picture.cacheKey() == picture_.cacheKey()) return;
  picture_ = picture;
  update();
}

void THistBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  // The image is drawn at the top left; any area it does not cover keeps the window colour.
  p.drawImage(0, 0, picture_);
}

void THistBox::mousePressEvent(QMouseEvent *e) {
  if (OnMouseDown) OnMouseDown(e->button(), e->buttons(), e->position().toPoint().x(), e->position().toPoint().y());
}

void THistBox::mouseMoveEvent(QMouseEvent *e) {
  // Moves report NoButton as the acting button; the held buttons come through the second argument.
  if (OnMouseMove) OnMouseMove(Qt::NoButton, e->buttons(), e->position().toPoint().x(), e->position().toPoint().y());
}

void THistBox::mouseReleaseEvent(QMouseEvent *e) {
  if (OnMouseUp) OnMouseUp(e->button(), e->buttons(), e->position().toPoint().x(), e->position().toPoint().y());
}

THistogram::THistogram(QWidget *owner) : Form(owner) {
  setObjectName("Histogram");
  setWindowTitle("Гистограмма распределения уровня сигнала");
  SetStayOnTop(true);
  SetKeyPreview(true);
  CreateControls();
  OnCreate = [this](plat::Form *) { FormCreate(); };
  OnDestroy = [this](plat::Form *) { FormDestroy(); };
  OnClose = [this](plat::Form *, plat::CloseAction &a) { FormClose(a); };
  OnCanResize = [this](plat::Form *, int &w, int &h, bool &) { FormCanResize(w, h); };
  OnResize = [this](plat::Form *) { FormResize(); };
  // This must follow CreateControls, which creates Timer.
  Timer->OnTimer = [this] { TimerTimer(); };
}

THistogram::~THistogram() = default;

void THistogram::CreateControls() {
  ToolBar = new plat::ToolBar("ToolBar", this);
  // The helper creates a tool button with its hint and caption, adds it to the toolbar and returns
  // it for the member pointer.
  auto button = [this](const char *name, const char *hint, const QString &text) {
    auto *b = new plat::ToolButton(name, QString::fromUtf8(hint));
    b->setText(text);
    ToolBar->Add(b);
    return b;
  };
  ButPause = button("ButPause", "Пауза", "");
  ButPause->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
  ToolBar->AddSeparator();
  ButSum = button("ButSum", "Нормировать на общую сумму пикселей в кадре", "Σ");
  ButMax = button("ButMax", "Нормировать на отсчет с максимумом в распределении", "max");
  ButLg = button("ButLg", "Логарифмическая шкала", "lg");
  ToolBar->AddSeparator();
  ButStat = button("ButStat", "Показать/убрать окно статистики ", "σ");
  ButGrid = button("ButGrid", "", "#");
  ToolBar->AddSeparator();
  LabelScale = new QLabel("Развертка");
  ToolBar->Add(LabelScale);
  ComboBox = new QComboBox;
  ComboBox->setObjectName("ComboBox");
  ComboBox->setFixedWidth(72);
  ToolBar->Add(ComboBox);

  Bevel = new QFrame(this);  // made first: it lies under the boxes it frames
  Bevel->setObjectName("Bevel");
  Bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Paint = new THistBox("Paint", this);
  PaintX = new THistBox("PaintX", this);
  PaintY = new THistBox("PaintY", this);
  ScrollBar = new QScrollBar(Qt::Horizontal, this);
  ScrollBar->setObjectName("ScrollBar");
  LabelArea = new QLabel("Область вычисления", this);
  BoxArea = new QComboBox(this);
  BoxArea->setObjectName("BoxArea");
  BoxArea->addItems({"Полный кадр", "Строб", "Окно #1", "Окно #2"});
  CreatePanel();
  // The timer is created last; the constructor sets its OnTimer once CreateControls returns.
  Timer = new plat::Timer("Timer", this);

  connect(ButPause, &QToolButton::clicked, this, [this] { ButPauseClick(); });
  connect(ButSum, &QToolButton::clicked, this, [this] { ButSumClick(); });
  connect(ButMax, &QToolButton::clicked, this, [this] { ButMaxClick(); });
  connect(ButLg, &QToolButton::clicked, this, [this] { ButLgClick(); });
  connect(ButStat, &QToolButton::clicked, this, [this] { ButStatClick(); });
  connect(ButGrid, &QToolButton::clicked, this, [this] { ButGridClick(); });
  connect(ComboBox, &QComboBox::activated, this, [this](int i) { ComboBoxSelect(i); });
  connect(BoxArea, &QComboBox::activated, this, [this](int i) { BoxAreaSelect(i); });
  connect(ScrollBar, &QScrollBar::valueChanged, this, [this] { ScrollBarChange(); });
  // The plot's mouse handlers use only x, the column position; y is dropped.
  Paint->OnMouseDown = [this](Qt::MouseButton b, Qt::MouseButtons, int x, int) { PaintMouseDown(b, x); };
  Paint->OnMouseMove = [this](Qt::MouseButton, Qt::MouseButtons held, int x, int) { PaintMouseMove(held, x); };
  Paint->OnMouseUp = [this](Qt::MouseButton b, Qt::MouseButtons, int x, int) { PaintMouseUp(b, x); };
}

void THistogram::CreatePanel() {
  Panel = new QFrame(this);
  Panel->setObjectName("Panel");
  Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel->setAutoFillBackground(true);
  QPalette cream = Panel->palette();
  cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
  Panel->setPalette(cream);
  QFont small = Panel->font();  // ten label rows fit the narrowest window
  small.setPointSizeF(small.pointSizeF() * 0.8);
  Panel->setFont(small);
  auto *grid = new QGridLayout(Panel);
  grid->setContentsMargins(8, 4, 8, 4);
  grid->setVerticalSpacing(2);
  grid->setHorizontalSpacing(4);
  grid->setColumnStretch(0, 1);
  int row = 0;
  // A valueBelow row takes two grid rows: the caption spans both columns, and the value spans both
  // on the next row. So StArea's value is on row 1 and StMin starts on row 2.
  for (const StatRow &r : kStatRows) {
    QLabel *value = new QLabel(Panel);
    value->setObjectName(r.name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The panel is sized while the values are empty: each keeps the height of a line of text.
    value->setMinimumHeight(value->fontMetrics().size(Qt::TextSingleLine, "0").height());
    grid->addWidget(new QLabel(QString::fromUtf8(r.label), Panel), row, 0, 1, r.valueBelow ? 2 : 1);
    if (r.valueBelow)
      grid->addWidget(value, ++row, 0, 1, 2);
    else
      grid->addWidget(value, row, 1);
    ++row;
    this->*r.field = value;
  }
}

// This is the width no plot column uses: the bevel margins on both sides, two label widths, 24
// pixels and the window frame. FormResize subtracts it from Width() to get PlotWidth.
int32_t THistogram::FixedWidth() const { return 2 * kBevelLeft + 2 * LabelW + 24 + (Width() - ClientWidth()); }

THistogramCfg ReadHistogramCfg() {
  THistogramCfg cfg;
  ReadCfgBlock(kHistogramCfgBlockName, &cfg, kHistogramCfgBlockSize);
  if (cfg.AreaIndex > 3) cfg.AreaIndex = 0;  // the main window indexes its four items with it
  return cfg;
}

void THistogram::FormCreate() {
  // The settings are read before BoxArea, the grid hint and the panel use them.
  Cfg = ReadHistogramCfg();
  SetGridHint();
  BoxArea->setCurrentIndex(Cfg.AreaIndex);
  DataBuf.assign(4096, 0);
  ColumnBuf.assign(4096, 0);
  ColumnCount = 256;
  PlotWidth = 256;
  MaxCount = 1000;
  DisplayBits = 8;
  // The log scale is built for the initial MaxCount of 1000.
  LogScale = BuildLogScale(MaxCount);
  ShowNormButtons();
  LayoutControls();
  RebuildXAxis();
  RebuildYAxis();
  FormPaint();
  Timer->SetInterval(50);
  // The timer starts stopped with a 50 ms interval; nothing here starts it.
  Timer->SetEnabled(false);
  ShowPanel();
  // Creating is cleared last, so FormCanResize and FormResize ignore size changes made while the
  // controls are laid out.
  Creating = false;
}

void THistogram::LayoutControls() {
  const QFontMetrics fm(font());
  // The label width fits "99999" plus 4 pixels, rounded up to a multiple of 4: an advance of 35
  // gives (39 + 3) / 4 * 4 = 40.
  LabelW = (fm.horizontalAdvance("99999") + 4 + 3) / 4 * 4;
  LabelH = fm.height() + 2;
  VmPaletteEntry palette[VM_PALETTE_SIZE];
  MakePlotPalette(palette);
  PlotBitmap = CreatePaletteBitmap(palette);
  // The bitmap starts 256 wide; FormResize later sets its width to PlotWidth.
  PlotBitmap->SetSize(256, kPlotRows);
  FillBitmap(*PlotBitmap, kPlotWhiteColor);
  XAxisImage = QImage(256 + LabelW, LabelH, kAxisFormat);
  YAxisImage = QImage(LabelW, LabelH + kPlotBaseRow, kAxisFormat);

  // The plot sits right of the Y axis labels and one label row below the bevel top; the X labels
  // go directly under it.
  Paint->setGeometry(kBevelLeft + LabelW + 12, kBevelTop + LabelH + 4, 256, kPlotRows);
  PaintX->setGeometry(Paint->x(), Bottom(Paint), 256 + LabelW, LabelH);
  PaintY->setGeometry(kBevelLeft + 4, kBevelTop + 4, LabelW, kPlotBaseRow);
  // The bevel width is 2 * LabelW + 264: with LabelW = 40 it is 344.
  Bevel->setGeometry(kBevelLeft, kBevelTop, 2 * LabelW + 264, 2 * LabelH + 208);
  ScrollBar->setGeometry(kBevelLeft, Bottom(Bevel) + kGap, Bevel->width(), ScrollBar->sizeHint().height());
  LabelArea->adjustSize();
  const int areaTop = Bottom(ScrollBar) + kGap;
  BoxArea->setGeometry(kBevelLeft + LabelArea->width() + kGap, areaTop, 120, BoxArea->sizeHint().height());
  LabelArea->move(kBevelLeft, areaTop + (BoxArea->height() - LabelArea->height()) / 2);
  Panel->setGeometry(kBevelLeft, Bottom(BoxArea) + kGap, Bevel->width(), Panel->sizeHint().height());
  // FormCanResize picks one of these two heights by Cfg.StatVisible.
  ClientHeightNoPanel = Bottom(BoxArea) + kGap;
  ClientHeightPanel = Bottom(Panel) + kGap;
  SetWidth(MinWidth());
  ToolBar->setGeometry(0, 0, ClientWidth(), plat::ToolBar::kHeight);
}

void THistogram::FormDestroy() {
  // Written here too, so settings changed in a window that is never closed (hidden by the
  // host, or still open at shutdown) are not lost.
  WriteCfgBlock(kHistogramCfgBlockName, &Cfg, kHistogramCfgBlockSize);
  // The timer is stopped before the buffers it would draw from are released.
  Timer->SetEnabled(false);
  PlotBitmap.reset();
  XAxisImage = QImage();
  YAxisImage = QImage();
  // Swapping with an empty vector frees the storage, which clear() would keep.
  std::vector<uint32_t>().swap(DataBuf);
  std::vector<uint32_t>().swap(ColumnBuf);
  BinCount = 0;
}

void THistogram::FormClose(plat::CloseAction &) {
  WriteCfgBlock(kHistogramCfgBlockName, &Cfg, kHistogramCfgBlockSize);
}

void THistogram::FormCanResize(int &NewWidth, int &NewHeight) {
  if (Creating) return;
  // The height is forced to the layout's height plus the frame, so only the width can be resized.
  NewHeight = (Cfg.StatVisible ? ClientHeightPanel : ClientHeightNoPanel) + (Height() - ClientHeight());
  if (NewWidth < MinWidth()) NewWidth = MinWidth();
  if (NewWidth > MaxWidth()) NewWidth = MaxWidth();
}

void THistogram::FormResize() {
  // PlotBitmap is null before LayoutControls and after FormDestroy; resizes then are ignored.
  if (Creating || !PlotBitmap) return;
  PlotWidth = std::max(Width() - FixedWidth(), 1);
  Paint->resize(PlotWidth, kPlotRows);
  PlotBitmap->SetWidth(PlotWidth);
  XAxisImage = QImage(PlotWidth + LabelW, LabelH, kAxisFormat);
  PaintX->resize(PlotWidth + LabelW, LabelH);
  const int inner = ClientWidth() - 2 * kBevelLeft;
  Bevel->resize(inner, Bevel->height());
  ScrollBar->resize(inner, ScrollBar->height());
  Panel->resize(inner, Panel->height());
  ToolBar->resize(ClientWidth(), plat::ToolBar::kHeight);
  // Scrolling is enabled only when there are more columns than plot width. For example, 1024
  // columns in 300 pixels gives a maximum of 724 and a page step of 300.
  if (uint32_t(PlotWidth) < ColumnCount) {
    ScrollBar->setEnabled(true);
    ScrollBar->setMaximum(int(ColumnCount) - PlotWidth);
    ScrollBar->setPageStep(PlotWidth);
  } else {
    ScrollBar->setEnabled(false);
    ScrollBar->setValue(0);
    ScrollBar->setMaximum(0);
  }
  // This is read after setMaximum, which may have pulled the value down into the new range.
  FirstColumn = ScrollBar->value();
  RebuildXAxis();
  PaintX->SetPicture(XAxisImage);
  // The flag is cleared because the fresh X axis has already been handed to PaintX.
  XAxisRebuilt = false;
}

void THistogram::FormPaint() {
  PaintX->SetPicture(XAxisImage);
  PaintY->SetPicture(YAxisImage);
}

// Painting the form only hands the axis images over; each box repaints only when its image
// changed.
void THistogram::paintEvent(QPaintEvent *) { FormPaint(); }
