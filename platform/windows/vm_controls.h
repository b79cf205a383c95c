// Controls of the library's windows that Qt does not offer in the shape the handlers
// expect: a tool bar of flat buttons with a down state, a status bar of fixed-width
// panels, a paint box that keeps what is drawn on it, and a window timer.
// Scroll bars, labels, check boxes and popup menus are Qt's own (QScrollBar, QLabel,
// QCheckBox, QMenu with QAction items named after their menu items).
#pragma once

#include <QImage>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "vm_form.h"

class QMenu;

namespace plat {

// A flat tool button whose down state is set only by code; a click does not toggle it.
class ToolButton : public QToolButton {
  Q_OBJECT

 public:
  static constexpr int kWidth = 35, kHeight = 30;
  ToolButton(const QString &name, const QString &hint, QWidget *parent = nullptr);
  void SetDown(bool down) { setChecked(down); }
  bool Down() const { return isChecked(); }

 protected:
  void nextCheckState() override {}
};

// A row of tool buttons, separators and other controls, left to right, each at its own
// size and a place that depends only on the controls before it: a bar narrower than the
// row cuts the last ones off at its right edge, and no two ever overlap.
class ToolBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 38;
  static constexpr int kMargin = 2;  // before the first control
  static constexpr int kRowTop = 4, kRowHeight = 30;
  static constexpr int kSeparatorWidth = 8;
  explicit ToolBar(const QString &name, QWidget *parent = nullptr);
  void Add(QWidget *control);
  void AddSeparator();

 protected:
  bool event(QEvent *e) override;

 private:
  void Place();

  std::vector<QWidget *> row_;
};

// A status bar of panels with fixed widths, each showing one text.
class StatusBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 19;
  StatusBar(const QString &name, std::vector<int> panelWidths, QWidget *parent = nullptr);
  int PanelCount() const { return static_cast<int>(texts_.size()); }
  QString PanelText(int index) const;
  void SetPanelText(int index, const QString &text);
  // The frame of a panel, and the part of it that its text is drawn in; the last panel
  // takes the rest of the bar.
  QRect PanelRect(int index) const;
  QRect TextRect(int index) const { return PanelRect(index).adjusted(2, 0, -2, 0); }

 protected:
  void paintEvent(QPaintEvent *e) override;

 private:
  std::vector<int> widths_;
  std::vector<QString> texts_;
};

// A paint box: what is drawn on its canvas stays there until drawn over, and is put on
// the screen when the box repaints. Mouse events come with frame-free box coordinates.
class PaintBox : public QWidget {
  Q_OBJECT

 public:
  using MouseEvent = std::function<void(Qt::MouseButton button, ShiftState shift, int x, int y)>;
  using MouseMoveEvent = std::function<void(ShiftState shift, int x, int y)>;

  explicit PaintBox(const QString &name, QWidget *parent = nullptr);
  // The canvas, of the box's size once it has one (empty before), in the background colour
  // until something is drawn on it. Call Invalidate after drawing on it.
  QImage &Canvas() { return canvas_; }
  void Invalidate() { update(); }
  // The menu that a right click opens.
  void SetPopupMenu(QMenu *menu) { popup_ = menu; }
  QMenu *PopupMenu() const { return popup_; }

  MouseEvent OnMouseDown;
  MouseMoveEvent OnMouseMove;

 protected:
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;

 private:
  QImage canvas_;
  QMenu *popup_ = nullptr;
};

// A window timer: OnTimer runs every Interval milliseconds in the owner's thread while
// the timer is enabled. Setting the interval of a running timer restarts it.
class Timer : public QObject {
  Q_OBJECT

 public:
  explicit Timer(const QString &name, QObject *owner = nullptr);
  void SetInterval(int interval_ms);
  int Interval() const { return timer_.interval(); }
  void SetEnabled(bool enabled);
  bool Enabled() const { return timer_.isActive(); }

  std::function<void()> OnTimer;

 private:
  QTimer timer_;
};

}  // namespace plat
