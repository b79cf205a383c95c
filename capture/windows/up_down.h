// TUpDown: a pair of arrow buttons that steps a signed 16-bit position by its increment
// and shows the position in the edit tied to it. Each step is offered to OnChangingEx
// first, which may refuse it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

class QLineEdit;
class QToolButton;

class TUpDown : public QWidget {
  Q_OBJECT

 public:
  TUpDown(const QString &name, QLineEdit *associate, QWidget *parent = nullptr);

  // Limits and position are kept as 16-bit values, as the control holds them.
  void SetRange(int32_t lowest, int32_t highest);
  void SetIncrement(int32_t increment) { increment_ = increment; }
  // Moves without asking OnChangingEx; the tied edit shows the new position.
  void SetPosition(int32_t position);
  int16_t Position() const { return position_; }
  int16_t Min() const { return min_; }
  int16_t Max() const { return max_; }
  int32_t Increment() const { return increment_; }

  // One step up (true) or down, as a click on an arrow does.
  void Step(bool up);

  // The position a step would reach; false refuses the step.
  std::function<bool(int16_t newValue)> OnChangingEx;

 private:
  QLineEdit *associate_;
  QToolButton *up_, *down_;
  int16_t position_ = 0, min_ = 0, max_ = 100;
  int32_t increment_ = 1;
};
