// Held dialog keys. A press is a repeat as Qt's platform marks it; on X that is a release and
// a press of the same moment. Qt marks the pair only when it has read both by the time it
// handles the release, which a busy program often has not, so a press of the same moment as
// the key's release is taken for a repeat here as well. Two real presses in quick succession
// (automated input) give such a pair too: a press that comes sooner after the one that put the
// key down than the keyboard repeats is a press. A release that went to another program leaves
// Qt's mark on the key's next press; the keys down that the X server reports with each focus
// of a watched window say that the key went up meanwhile (a focus it reports no keys for, the
// window having asked too late, says nothing of them). Nothing else is kept between keys,
// so a release that went astray (dropped for a blocked window, gone with its window) leaves
// nothing held.
#include "vm_held_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <bitset>
#include <map>
#include <vector>

#include "vm_x11_keyboard.h"

namespace plat {

namespace {

bool DialogKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }

// What was seen of one dialog key in the watched windows.
struct KeySeen {
  std::optional<quint64> downAt;      // the press that put the key down
  std::optional<quint64> releasedAt;  // its last release
  std::optional<quint64> judgedAt;    // the last press judged, and whether it was a repeat
  bool repeat = false;
};
std::map<int, KeySeen> seen;         // by Qt key
std::bitset<256> upAtFocus;          // X key codes up at the last focus, not pressed since
std::vector<const QWidget *> watched;
std::optional<KeyRepeats> testRepeats;

KeyRepeats Repeats() {
  if (testRepeats) return *testRepeats;
  if (!x11::OnX()) return {};
  return {true, x11::RepeatDelay()};
}

bool IsWatched(const QWidget *window) { return std::find(watched.begin(), watched.end(), window) != watched.end(); }

// The keys in the watched windows, before any control or filter of theirs sees them; and each
// watched window as it is shown, before the server maps it, so that the keys down come with
// its first focus too (the window manager may focus it before its map is read).
class Watcher : public QObject {
 protected:
  bool eventFilter(QObject *target, QEvent *e) override {
    if (e->type() == QEvent::Show && target->isWidgetType() && static_cast<QWidget *>(target)->isWindow() &&
        IsWatched(static_cast<QWidget *>(target)))
      x11::WatchKeysAtFocusOf(static_cast<QWidget *>(target)->winId());
    if ((e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) || !target->isWidgetType()) return false;
    return IsWatched(static_cast<QWidget *>(target)->window()) && HeldDialogKey(static_cast<QKeyEvent *>(e));
  }
};
// Destroyed when the library is unloaded or the program ends, which ends its filter.
Watcher watcher;

// Without the keys of this focus, no key is taken to have gone up.
void KeysAtFocus(const x11::KeysDown *down) {
  for (uint32_t code = 0; code < upAtFocus.size(); ++code) upAtFocus[code] = down && !down->Has(code);
}

bool WatchedWindow(WId id) {
  const QWidget *w = QWidget::find(id);
  return w && IsWatched(w);
}

void Unwatch(const QObject *window) {
  watched.erase(std::remove(watched.begin(), watched.end(), window), watched.end());
  if (!watched.empty()) return;
  if (qApp) qApp->removeEventFilter(&watcher);
  x11::StopWatchingKeysAtFocus();
}

}  // namespace

void WatchHeldKeysIn(QWidget *window) {
  if (!window || !qApp || IsWatched(window)) return;
  if (watched.empty()) {
    qApp->installEventFilter(&watcher);
    x11::WatchKeysAtFocus(WatchedWindow, KeysAtFocus);
  }
  watched.push_back(window);
  QObject::connect(window, &QObject::destroyed, &watcher, Unwatch);
  if (window->isVisible()) x11::WatchKeysAtFocusOf(window->winId());
}

bool HeldDialogKey(const QKeyEvent *e) {
  if ((e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) || !DialogKey(e->key())) return false;
  KeySeen &k = seen[e->key()];
  const quint64 at = e->timestamp();
  if (e->type() == QEvent::KeyRelease) {
    k.releasedAt = at;
    return false;
  }
  if (k.judgedAt == at) return k.repeat;  // the same press again
  const quint32 code = e->nativeScanCode();
  const bool letGo = code < upAtFocus.size() && upAtFocus[code];
  if (code < upAtFocus.size()) upAtFocus[code] = false;
  bool repeat = false;
  if (!letGo) {
    const KeyRepeats keyboard = Repeats();
    repeat = e->isAutoRepeat() || (keyboard.pairsOfOneMoment && k.releasedAt == at);
    // Half the delay: the server's repeat comes no sooner than the delay, a quick second press
    // within a few ms.
    if (repeat && k.downAt) repeat = at >= *k.downAt && at - *k.downAt >= quint64(keyboard.delayMs / 2);
  }
  if (!repeat) k.downAt = at;
  k.judgedAt = at;
  k.repeat = repeat;
  return repeat;
}

void SetKeyRepeatsForTest(std::optional<KeyRepeats> repeats) { testRepeats = repeats; }

}  // namespace plat
