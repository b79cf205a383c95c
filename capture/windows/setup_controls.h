// Controls of the device settings window that Qt does not offer in the shape its handlers
// expect: a numeric edit with key-press and exit events, a track bar that marks a
// selection range, and the reading of an edit's text as an integer.
#pragma once

#include <QLineEdit>
#include <QSlider>
#include <cstdint>
#include <functional>
#include <span>
#include <optional>

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace setupctl {

// An edit whose key presses reach OnKeyPress first, as characters (Enter is 13): a handler
// that sets the key to 0 swallows it. OnExit runs when the focus moves to another control
// of the window (not when the window itself loses the focus).
class TNumEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TNumEdit(const QString &name, QWidget *parent = nullptr);

  std::function<void(int &key)> OnKeyPress;
  std::function<void()> OnExit;

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
};

// Character code of a key press as the key-press handlers see it: 13 for Enter, the typed
// character otherwise, 0 for keys without one.
int KeyChar(const QKeyEvent &e);

// A horizontal track bar. Besides its position it keeps a selection range, drawn over the
// groove; with the thumb hidden only the groove and the selection show.
class TTrackBar : public QSlider {
  Q_OBJECT

 public:
  explicit TTrackBar(const QString &name, QWidget *parent = nullptr);
  void SetSelection(int start, int end);
  int SelStart() const { return selStart_; }
  int SelEnd() const { return selEnd_; }
  void SetThumbHidden(bool hidden);
  bool ThumbHidden() const { return thumbHidden_; }

 protected:
  void paintEvent(QPaintEvent *e) override;

 private:
  int selStart_ = 0, selEnd_ = 0;
  bool thumbHidden_ = false;
};

// A new range for a track bar. A position that the new range clamps does not run the
// change handler: only positions set afterwards do.
void SetRange(QSlider &bar, int lo, int hi);

// An editable combo whose typed text that names no item goes back to the selected item's
// text when editing ends; a text naming an item selects it as a choice from the list does.
void KeepToItems(QComboBox &box);

// The edit's text read with the run time's integer conversion; nothing when it does not
// convert.
std::optional<int32_t> ReadInt(const QLineEdit &edit);

// Checks the first radio for which `pick(index)` holds and unchecks the others; with no
// such radio none stays checked. A radio that becomes checked fires its toggle as a click
// would.
void CheckOnly(std::span<QRadioButton *const> radios, const std::function<bool(int index)> &pick);

// A label, group box or button with its object name, caption and place.
QLabel *NewLabel(const QString &name, const QString &caption, QWidget *parent, const QRect &place);
QGroupBox *NewGroup(const QString &name, const QString &caption, QWidget *parent, const QRect &place);
// Where the rows of the window's 239-pixel groups end (x of the first pixel right of them).
constexpr int kRowRight = 231;
// A row of a group: the caption at x 8, as wide as its text in the group's font, and after
// it the value label, right-aligned up to kRowRight; returns the value label.
QLabel *NewCaptionAndValue(const QString &captionName, const QString &caption, const QString &valueName,
                           QWidget *parent, int y);
template <class Button>
Button *NewButton(const QString &name, const QString &caption, QWidget *parent, const QRect &place) {
  auto *b = new Button(caption, parent);
  b->setObjectName(name);
  b->setGeometry(place);
  return b;
}

}  // namespace setupctl
