// Held dialog keys. A key that is pressed again without a release between is held; on X the
// server is asked to report a held key so, and Qt's own repeat mark is then not used: Qt marks
// a release and a press of the same moment as a repeat, which two real presses in quick
// succession (automated input, remote-desktop replay) also are. Where the window system
// reports no such thing, the repeat mark is what there is.
#include "vm_held_keys.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <map>

#include "vm_x11_keyboard.h"

namespace plat {

namespace {

bool DialogKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }

// A dialog key pressed and not released yet: the window system's time of the press that put it
// down, and its key code there (0: none).
struct Held {
  quint64 pressedAt;
  quint32 code;
};
std::map<int, Held> held;  // by Qt key
bool serverReportsHeldKeys = false;

class Watcher : public QObject {
 public:
  ~Watcher() override {
    if (serverReportsHeldKeys) x11::ReportHeldKeysAsPresses(false);  // the program's keys as they were
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (e->type() == QEvent::KeyRelease) held.erase(static_cast<QKeyEvent *>(e)->key());
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    return HeldDialogKey(static_cast<QKeyEvent *>(e)) &&
           qobject_cast<QDialog *>(static_cast<QWidget *>(watched)->window());
  }
};

// A release that went to no window of the program (the focus was elsewhere as the key came up)
// leaves the key held here: when the program has the focus again, the keyboard says.
void ForgetReleasedKeys(const x11::KeysDown &down) {
  for (auto it = held.begin(); it != held.end();)
    it = it->second.code && !down.Has(it->second.code) ? held.erase(it) : std::next(it);
}

}  // namespace

void WatchHeldKeys() {
  // Destroyed when the library is unloaded or the program ends, which ends its filter.
  static Watcher watcher;
  static bool watching = false;
  if (watching || !qApp) return;
  watching = true;
  qApp->installEventFilter(&watcher);
  x11::WatchKeysAtFocus(ForgetReleasedKeys);
  serverReportsHeldKeys = x11::ReportHeldKeysAsPresses(true);
}

bool HeldDialogKey(const QKeyEvent *e) {
  if (e->type() != QEvent::KeyPress || !DialogKey(e->key())) return false;
  if (e->isAutoRepeat() && !serverReportsHeldKeys) return true;
  // The press that put the key down, met again on its way through the controls, is no repeat.
  const auto [at, fresh] = held.try_emplace(e->key(), Held{e->timestamp(), e->nativeScanCode()});
  return !fresh && at->second.pressedAt != e->timestamp();
}

}  // namespace plat
