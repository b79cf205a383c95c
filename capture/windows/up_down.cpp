// The up-down control of the settings window.
#include "up_down.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TUpDown::TUpDown(const QString &name, QLineEdit *associate, QWidget *parent)
    : QWidget(parent), associate_(associate), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  setObjectName(name);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (QToolButton *b : {up_, down_}) {
    // Holding an arrow repeats its clicked signal, so each repeat is one more Step.
    b->setAutoRepeat(true);
    // Ignored policies let the two arrows split the control's height evenly instead of asking for
    // their own size.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column->addWidget(b);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(true); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(false); });
}

void TUpDown::SetRange(int32_t lowest, int32_t highest) {
  // The casts keep only 16 bits: SetRange(0, 40000) stores a maximum of -25536.
  min_ = static_cast<int16_t>(lowest);
  max_ = static_cast<int16_t>(highest);
}

void TUpDown::SetPosition(int32_t position) {
  position_ = static_cast<int16_t>(position);
  // Without a tied edit only the stored position changes.
  if (associate_) associate_->setText(QString::number(position_));
}

// The handler is offered the stepped position even beyond the limits; an accepted step
// stays within them.
void TUpDown::Step(bool up) {
  const auto next = static_cast<int16_t>(position_ + (up ? increment_ : -increment_));
  // Without a handler every step is taken.
  if (OnChangingEx && !OnChangingEx(next)) return;
  // Example: position 98, increment 5, range 0..100: the handler sees 103 and, if it accepts, 100
  // is stored; a range set reversed as (100, 0) clamps the same way.
  SetPosition(std::clamp<int32_t>(next, std::min(min_, max_), std::max(min_, max_)));
}
