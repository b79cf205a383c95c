// The main window's view: the layout of the paint box and scroll bars for the frame and
// zoom, the zoom steps, panning, the conversions between paint-box and frame coordinates,
// the window item rectangles, the mouse selection of the strobe and its menu items.
#include <QScrollBar>
#include <QToolButton>
#include <QLabel>
#include <QAction>
#include <algorithm>
#include <cmath>

#include "device_setup_form.h"
#include "histogram_form.h"
#include "image_box.h"
#include "main_form.h"
#include "main_view.h"
#include "plat_bitmap.h"
#include "vm_controls.h"
#include "vm_dialogs.h"

using namespace mainview;

void TMain::FormResize() {
  if (LayoutState == 2) LayoutAgain = true;
  if (LayoutState != 1) return;
  LayoutState = 2;
  LayoutAgain = false;
  TLayoutInput in{};
  in.WindowWidth = Width();
  in.WindowHeight = Height();
  in.NonClientWidth = NonClientWidth;
  in.NonClientHeight = NonClientHeight;
  in.H0 = ToolBar->y() + ToolBar->height();
  in.PaintLeft = Paint->x();
  in.ScrollBarXHeight = ScrollBarX->height();
  in.ScrollBarYWidth = ScrollBarY->width();
  in.StatusBarHeight = StatusBar1->height();
  in.FrameWidth = FrameBox ? FrameBox->Width() : 0;
  in.FrameHeight = FrameBox ? FrameBox->Height() : 0;
  in.ZoomX = ZoomX;
  in.ZoomY = ZoomY;
  const TLayout l = ComputeLayout(in);

  Paint->resize(l.PaintWidth, l.PaintHeight);
  if (l.NeedX) {
    ScrollBarX->setGeometry(Paint->x(), ClientHeight() - (ScrollBarX->height() + 5 + StatusBar1->height()),
                            Paint->width(), ScrollBarX->height());
    ScrollBarX->setMaximum(l.MaxX);
    ScrollBarX->show();
  } else {
    ScrollBarX->hide();
    ScrollBarX->setMaximum(0);
  }
  if (l.NeedY) {
    ScrollBarY->setGeometry(Paint->x() + Paint->width() + 4, Paint->y(), ScrollBarY->width(), Paint->height());
    ScrollBarY->setMaximum(l.MaxY);
    ScrollBarY->show();
  } else {
    ScrollBarY->hide();
    ScrollBarY->setMaximum(0);
  }
  plat::ProcessMessages();
  ButCentre->move(ScrollBarY->x(), ScrollBarX->y());
  ButCentre->setVisible(l.NeedX && l.NeedY);
  plat::ProcessMessages();
  StatusBar1->setGeometry(0, ClientHeight() - StatusBar1->height(), ClientWidth(), StatusBar1->height());
  LayoutState = 1;
  // The events let run above may have resized the window or brought its frame (the window
  // manager framing it, the frame poll): the parts placed before then would keep the old
  // size, the scroll bar over the status line. That layout is made now, with the new size.
  if (LayoutAgain) FormResize();
}

void TMain::ResizeForm(int32_t FrameWidth, int32_t FrameHeight) {
  if (FrameWidth == LastFrameWidth && FrameHeight == LastFrameHeight && !ZoomChanged &&
      Paint->width() == LastPaintWidth && Paint->height() == LastPaintHeight)
    return;
  FormResize();
  const int32_t w = RoundEven(Paint->width() / ZoomX), h = RoundEven(Paint->height() / ZoomY);
  DisplayBitmap->SetSize(w, h);
  LastFrameWidth = FrameWidth;
  LastFrameHeight = FrameHeight;
  LastPaintWidth = Paint->width();
  LastPaintHeight = Paint->height();
  ZoomChanged = false;
}

void TMain::SetZoom() {
  ZoomIndexX = ZoomIndexY = ZoomLevel;
  ZoomX = kZoomTable[ZoomIndexX];
  ZoomY = kZoomTable[ZoomIndexY];
  StZoom->setText(ZoomCaption(ZoomX));
}

namespace {
void EnableZoomButtons(TMain &m) {
  m.ButDecZoom->setEnabled(m.ZoomLevel != kZoomMin);
  m.ButIncZoom->setEnabled(m.ZoomLevel != kZoomMax);
}
}  // namespace

void TMain::MmZoomClick() {
  MainConfig.ZoomFlag = 0;
  ZoomLevel = kZoomUnit;
  SetZoom();
  EnableZoomButtons(*this);
  MainConfig.ZoomIndex = kZoomUnit;
  ZoomChanged = true;
}

// One zoom step in or out, never past the ends of the table; the new layout takes effect
// with the next drawn frame.
void TMain::StepZoom(int Steps) {
  ZoomLevel = static_cast<uint8_t>(std::clamp(ZoomLevel + Steps, kZoomMin, kZoomMax));
  SetZoom();
  EnableZoomButtons(*this);
  ScrollBarXChange();
  ScrollBarYChange();
  ZoomChanged = true;
}

void TMain::ButDecZoomClick() { StepZoom(-1); }
void TMain::ButIncZoomClick() { StepZoom(1); }

void TMain::ScrollBarXChange() {
  FrameOffsetX = mainview::FrameOffsetX(ScrollBarX->value(), ZoomX);
  PaintOffsetX = RoundEven(FrameOffsetX * ZoomX);
}

void TMain::ScrollBarYChange() {
  FrameOffsetY = mainview::FrameOffsetY(ScrollBarY->value(), ZoomY);
  PaintOffsetY = RoundEven(FrameOffsetY * ZoomY);
}

void TMain::ButCentreClick() {
  // Setting a position runs the bar's change handler.
  ScrollBarX->setValue(ScrollBarX->maximum() / 2);
  ScrollBarY->setValue(ScrollBarY->maximum() / 2);
}

int32_t TMain::OfsLeft(int32_t X) const { return static_cast<int32_t>(std::trunc(X / ZoomX)) + FrameOffsetX; }
int32_t TMain::OfsTop(int32_t Y) const { return static_cast<int32_t>(std::trunc(Y / ZoomY)) + FrameOffsetY; }

QPoint TMain::FrameToPaint(QPoint P) const {
  return {RoundEven(P.x() * ZoomX) - PaintOffsetX, RoundEven(P.y() * ZoomY) - PaintOffsetY};
}

QRect TMain::WindowItemToRect(const TWindowItem &Item) const {
  const TPaintRect r = ItemToRect(Item, ZoomX, ZoomY, PaintOffsetX, PaintOffsetY);
  return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

namespace {
// Item colours hold red in the low byte, then green and blue.
QColor ColorOf(int32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }
int32_t ItemColor(const QColor &c) {
  return static_cast<int32_t>(plat::RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())));
}
}  // namespace

void TMain::DrawRect(int32_t Index, bool Force) {
  if (Index < 0 || Index >= TWinBox::kItems) return;
  const TWindowItem item = WinBox->GetWindow(Index);
  if (!item.Visible && !Force) return;
  DrawDottedRect(Paint->Canvas(), WindowItemToRect(item), ColorOf(item.Color).rgb());
}

void TMain::PaintMouseMove(plat::ShiftState, int X, int Y) {
  MouseFrameX = OfsLeft(X);
  MouseFrameY = OfsTop(Y);
  StatusBar1->SetPanelText(0, " X=" + QString::number(MouseFrameX));
  StatusBar1->SetPanelText(1, " Y=" + QString::number(MouseFrameY));
  if (SelectState == 6) SelectCorner2 = {MouseFrameX, MouseFrameY};
}

void TMain::PaintMouseDown(Qt::MouseButton Button, plat::ShiftState, int X, int Y) {
  if (Button != Qt::LeftButton) return;
  const QPoint p(OfsLeft(X), OfsTop(Y));
  if (SelectState == 5) {
    SelectCorner1 = SelectCorner2 = p;
    SelectState = 6;
  } else if (SelectState == 6) {
    SelectCorner2 = p;
    if (p.x() != SelectCorner1.x() && p.y() != SelectCorner1.y()) SelectState = 7;
  }
}

void TMain::MmShowWindowClick() {
  MainConfig.ShowStrobe = MainConfig.ShowStrobe ? 0 : 1;
  PmShowStrobe->setChecked(MainConfig.ShowStrobe != 0);
}

void TMain::MmColorWindowClick() {
  const bool histogramShown = Histogram && Histogram->isVisible();
  const bool setupShown = DeviceSetup && DeviceSetup->isVisible(), setupMarked = SetupShown;
  if (const auto chosen = plat::ChooseColor(this, ColorOf(WinBox->GetWindowColor(1))))
    WinBox->SetWindowColor(1, ItemColor(*chosen));
  // The dialog may have hidden the library's windows; bring back those that were shown,
  // each with its marks as they were (the histogram through its button's own path).
  if (!isVisible()) show();
  if (histogramShown && !Histogram->isVisible()) ButHistClick(nullptr);
  if (setupShown && !DeviceSetup->isVisible()) {
    DeviceSetup->show();
    SetupShown = setupMarked;
  }
}
