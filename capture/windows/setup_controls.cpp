// Numeric edit, selection track bar and integer reading of the device settings window.
#include "setup_controls.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QSignalBlocker>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionSlider>
#include <algorithm>

#include "vm_strtoint.h"

namespace setupctl {

int KeyChar(const QKeyEvent &e) {
  // Return and Enter both map to 13 whatever text they carry; a key without single-character text,
  // such as an arrow, maps to 0.
  if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) return 13;
  const QString text = e.text();
  return text.size() == 1 ? text.at(0).unicode() : 0;
}

TNumEdit::TNumEdit(const QString &name, QWidget *parent) : QLineEdit(parent) { setObjectName(name); }

void TNumEdit::keyPressEvent(QKeyEvent *e) {
  int key = KeyChar(*e);
  if (key != 0 && OnKeyPress) {
    OnKeyPress(key);
    // key is read again after the handler: at 0 the event is accepted and the edit never sees it,
    // otherwise the edit handles the key as usual.
    if (key == 0) return e->accept();
  }
  QLineEdit::keyPressEvent(e);
}

void TNumEdit::focusOutEvent(QFocusEvent *e) {
  QLineEdit::focusOutEvent(e);
  // Focus lost because the window was deactivated or a popup opened does not count as leaving the
  // edit, so OnExit does not run then.
  const bool toOtherControl = e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
  if (toOtherControl && OnExit) OnExit();
}

TTrackBar::TTrackBar(const QString &name, QWidget *parent) : QSlider(Qt::Horizontal, parent) {
  setObjectName(name);
  setTickPosition(QSlider::TicksBelow);
}

void TTrackBar::SetSelection(int start, int end) {
  // An unchanged selection skips the repaint.
  if (start == selStart_ && end == selEnd_) return;
  selStart_ = start, selEnd_ = end;
  update();
}

void TTrackBar::SetThumbHidden(bool hidden) {
  thumbHidden_ = hidden;
  update();
}

void TTrackBar::paintEvent(QPaintEvent *e) {
  if (!thumbHidden_) QSlider::paintEvent(e);
  QPainter p(this);
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
  // With the thumb hidden the slider is not painted at all, so the groove is filled with the base
  // colour here.
  if (thumbHidden_) p.fillRect(groove, palette().base());
  // A selection reaching past the bar (a device may report any range) is drawn up to its ends.
  const int64_t lo = minimum(), hi = maximum(), span = std::max<int64_t>(1, hi - lo);
  // Example: a range of 0-100 and a groove 200 pixels wide from x 10 map value 50 to x 110, and
  // 150 is clamped to 100, giving x 210. The span is at least 1, so an empty range does not divide
  // by zero.
  const auto x = [&](int v) {
    return groove.left() + static_cast<int>((std::clamp<int64_t>(v, lo, hi) - lo) * groove.width() / span);
  };
  // An empty or reversed selection draws nothing.
  if (selEnd_ > selStart_)
    p.fillRect(QRect(QPoint(x(selStart_), groove.top()), QPoint(x(selEnd_), groove.bottom())), palette().highlight());
}

void SetRange(QSlider &bar, int lo, int hi) {
  // The bar's signals are blocked, so a value moved into the new range fires no handlers.
  const QSignalBlocker quiet(bar);
  bar.setRange(lo, hi);
}

void KeepToItems(QComboBox &box) {
  box.setInsertPolicy(QComboBox::NoInsert);
  // The box must be editable, or lineEdit() is null. Text that matches no item is put back to the
  // current item's text when editing ends, and NoInsert keeps Enter from adding it.
  QObject::connect(box.lineEdit(), &QLineEdit::editingFinished, &box, [&box] {
    if (box.findText(box.currentText()) < 0) box.setEditText(box.itemText(box.currentIndex()));
  });
}

std::optional<int32_t> ReadInt(const QLineEdit &edit) {
  int32_t value = 0;
  if (!plat::TryStrToInt(edit.text().toStdString(), value)) return std::nullopt;
  return value;
}

void CheckOnly(std::span<QRadioButton *const> radios, const std::function<bool(int index)> &pick) {
  int index = 0;
  // pick is asked in order and only up to the first true index; that radio alone ends up checked.
  for (QRadioButton *rb : radios)
    if (pick(index++)) return rb->setChecked(true);  // its exclusive group unchecks the rest
  for (QRadioButton *rb : radios) {
    if (!rb->isChecked()) continue;
    rb->setAutoExclusive(false);  // an exclusive radio cannot be unchecked on its own
    rb->setChecked(false);
    rb->setAutoExclusive(true);
  }
}

QLabel *NewLabel(const QString &name, const QString &caption, QWidget *parent, const QRect &place) {
  auto *l = new QLabel(caption, parent);
  // An empty name leaves the object name unset.
  if (!name.isEmpty()) l->setObjectName(name);
  l->setGeometry(place);
  return l;
}

QLabel *NewCaptionAndValue(const QString &captionName, const QString &caption, const QString &valueName,
                           QWidget *parent, int y) {
  constexpr int kLeft = 8, kGap = 4, kHeight = 13;
  const int captionWidth = parent->fontMetrics().size(Qt::TextSingleLine, caption).width();
  NewLabel(captionName, caption, parent, {kLeft, y, captionWidth, kHeight});
  // Example: a caption 60 pixels wide puts the value label at x 72, reaching to kRowRight, with
  // its text right-aligned.
  const int valueLeft = kLeft + captionWidth + kGap;
  QLabel *value = NewLabel(valueName, QString(), parent, {valueLeft, y, kRowRight - valueLeft, kHeight});
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return value;
}

QGroupBox *NewGroup(const QString &name, const QString &caption, QWidget *parent, const QRect &place) {
  auto *g = new QGroupBox(caption, parent);
  g->setObjectName(name);
  g->setGeometry(place);
  return g;
}

}  // namespace setupctl
