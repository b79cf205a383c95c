// Tool bar, tool buttons, status bar, paint box and window timer over Qt Widgets.
#include "vm_controls.h"

#include <QEvent>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QWidgetItem>

namespace plat {

ToolButton::ToolButton(const QString &name, const QString &hint, QWidget *parent)
    : QToolButton(parent) {
  setObjectName(name);
  setToolTip(hint);
  setAutoRaise(true);
  setCheckable(true);
  setFixedSize(kWidth, kHeight);
}

ToolBar::ToolBar(const QString &name, QWidget *parent) : QWidget(parent) {
  setObjectName(name);
  setFixedHeight(kHeight);
}

void ToolBar::Add(QWidget *control) {
  control->setParent(this);
  control->show();  // with the bar; a child added to a shown widget would stay hidden
  row_.push_back(control);
  Place();
}

void ToolBar::AddSeparator() {
  auto *line = new QFrame;
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedWidth(kSeparatorWidth);
  Add(line);
}

// A control whose size hint changes (a text, a font once the style is applied) asks for a
// new placement.
bool ToolBar::event(QEvent *e) {
  if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Polish) Place();
  return QWidget::event(e);
}

// Each control takes its size as a layout would give it in a row of kRowHeight (its size
// hint within its limits, centred when it may not be as high), left to right; the bar's
// width plays no part.
void ToolBar::Place() {
  int x = kMargin;
  for (QWidget *control : row_) {
    QWidgetItem item(control);
    const int width = item.sizeHint().width();
    item.setGeometry(QRect(x, kRowTop, width, kRowHeight));
    x += width;
  }
}

StatusBar::StatusBar(const QString &name, std::vector<int> panelWidths, QWidget *parent)
    : QWidget(parent), widths_(std::move(panelWidths)), texts_(widths_.size()) {
  setObjectName(name);
  setFixedHeight(kHeight);
}

QString StatusBar::PanelText(int index) const {
  return index >= 0 && index < PanelCount() ? texts_[static_cast<size_t>(index)] : QString();
}

void StatusBar::SetPanelText(int index, const QString &text) {
  if (index < 0 || index >= PanelCount() || texts_[static_cast<size_t>(index)] == text) return;
  texts_[static_cast<size_t>(index)] = text;
  update();
}

QRect StatusBar::PanelRect(int index) const {
  if (index < 0 || index >= PanelCount()) return QRect();
  int x = 0;
  for (int i = 0; i < index; ++i) x += widths_[static_cast<size_t>(i)];
  const int w = index + 1 == PanelCount() ? width() - x : widths_[static_cast<size_t>(index)] - 2;
  return QRect(x, 2, w, height() - 2);
}

void StatusBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  for (int i = 0; i < PanelCount(); ++i) {
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(PanelRect(i).adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(TextRect(i), Qt::AlignVCenter | Qt::AlignLeft, texts_[static_cast<size_t>(i)]);
  }
}

PaintBox::PaintBox(const QString &name, QWidget *parent) : QWidget(parent) {
  setObjectName(name);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.drawImage(0, 0, canvas_);
}

void PaintBox::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  if (canvas_.size() == size() || width() <= 0 || height() <= 0) return;
  QImage grown(size(), QImage::Format_RGB32);  // keeps what was drawn where it still fits
  grown.fill(palette().color(QPalette::Window));
  if (!canvas_.isNull()) QPainter(&grown).drawImage(0, 0, canvas_);
  canvas_ = std::move(grown);
}

void PaintBox::mousePressEvent(QMouseEvent *e) {
  const QPoint at = e->position().toPoint();
  if (OnMouseDown) OnMouseDown(e->button(), ShiftFromQt(e->modifiers()), at.x(), at.y());
  if (e->button() == Qt::RightButton && popup_) popup_->popup(e->globalPosition().toPoint());
}

void PaintBox::mouseMoveEvent(QMouseEvent *e) {
  const QPoint at = e->position().toPoint();
  if (OnMouseMove) OnMouseMove(ShiftFromQt(e->modifiers()), at.x(), at.y());
}

Timer::Timer(const QString &name, QObject *owner) : QObject(owner) {
  setObjectName(name);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (OnTimer) OnTimer();
  });
}

void Timer::SetInterval(int interval_ms) {
  timer_.setInterval(interval_ms);  // QTimer restarts an active timer with the new interval
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == timer_.isActive()) return;
  if (enabled)
    timer_.start();
  else
    timer_.stop();
}

}  // namespace plat
