// Every caption and value text of the capture library's windows and of the sample host's
// window fits its control in the font the control is drawn with: labels, push, tool, check
// and radio buttons, group titles, status panels and the rows of grids, lists and trees. One
// table row per window (and state), each brought up on the simulated device and filled with
// the values it shows; the start notice also in the fonts of desktops.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QFontInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "about_form.h"
#include "device_dialog_form.h"
#include "device_setup_form.h"
#include "form1.h"
#include "frame_storage.h"
#include "histogram_form.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "start_notice_form.h"
#include "storage_dialog_form.h"
#include "test_paths.h"
#include "tv_standards_form.h"
#include "vm_controls.h"
#include "vm_strings.h"
#include "wait_for.h"
#include "wizard_form.h"
#include "zy_proxy.h"

namespace {

// The texts of one window that do not fit, one line each: where, what, needed and given size.
using Cuts = std::vector<std::string>;

std::string Describe(const QWidget *w, const QString &text, QSize need, QSize room) {
  QString where;  // the control's name, or that of the nearest named parent
  for (const QObject *o = w; o && where.isEmpty(); o = o->parent()) where = o->objectName();
  return QString("%1 (%2) \"%3\": needs %4 x %5, has %6 x %7")
      .arg(where, w->metaObject()->className(), text)
      .arg(need.width())
      .arg(need.height())
      .arg(room.width())
      .arg(room.height())
      .toStdString();
}

void Expect(Cuts &cuts, const QWidget *w, const QString &text, QSize need, QSize room) {
  if (need.width() > room.width() || need.height() > room.height()) cuts.push_back(Describe(w, text, need, room));
}

// True when the user can see `w` at some time: each parent up to its window is shown, or
// is a page of a tab control whose tab is shown.
bool Showable(const QWidget *w) {
  for (const QWidget *p = w; p && !p->isWindow(); p = p->parentWidget()) {
    if (!p->isHidden()) continue;
    const QWidget *stack = p->parentWidget();
    const auto *tabs = stack ? qobject_cast<const QTabWidget *>(stack->parentWidget()) : nullptr;
    if (!tabs || tabs->indexOf(p) < 0 || !tabs->isTabVisible(tabs->indexOf(p))) return false;
  }
  return true;
}

// A label's text inside its contents, margin and indent as the label lays it out.
void CheckLabel(const QLabel *l, Cuts &cuts) {
  if (l->text().isEmpty()) return;
  const QFontMetrics fm(l->font());
  const int margin = l->margin();
  QRect room = l->contentsRect().adjusted(margin, margin, -margin, -margin);
  int indent = l->indent();
  if (indent < 0 && l->frameWidth() > 0) indent = fm.horizontalAdvance(QLatin1Char('x')) / 2 - margin;
  if (indent > 0) {
    const Qt::Alignment a = l->alignment();
    if (a & Qt::AlignLeft) room.setLeft(room.left() + indent);
    if (a & Qt::AlignRight) room.setRight(room.right() - indent);
    if (a & Qt::AlignTop) room.setTop(room.top() + indent);
    if (a & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
  }
  const int flags = Qt::TextExpandTabs | (l->wordWrap() ? Qt::TextWordWrap : 0);
  const QRect need = fm.boundingRect(QRect(0, 0, l->wordWrap() ? room.width() : 100000, 100000), flags, l->text());
  Expect(cuts, l, l->text(), need.size(), room.size());
}

// A button's caption inside the part of the button that the style draws it in.
void CheckButton(const QAbstractButton *b, Cuts &cuts) {
  if (b->text().isEmpty()) return;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  QRect room;
  if (qobject_cast<const QCheckBox *>(b)) {
    room = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
  } else if (qobject_cast<const QRadioButton *>(b)) {
    room = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
  } else if (qobject_cast<const QToolButton *>(b)) {
    const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
    room = b->rect().adjusted(frame, frame, -frame, -frame);
  } else {
    room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
  }
  QSize need = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
  if (!b->icon().isNull()) need.rwidth() += b->iconSize().width() + 4;
  Expect(cuts, b, b->text(), need, room.size());
}

// A group's title with the same margin on both sides as the style gives it on the left.
void CheckGroupTitle(const QGroupBox *g, Cuts &cuts) {
  if (g->title().isEmpty()) return;
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.lineWidth = 1;
  opt.textAlignment = g->alignment();
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
  Expect(cuts, g, g->title(), QSize(label.right() + 1 + label.left(), label.height()), g->size());
}

// The text of each panel of a status bar.
void CheckPanels(const plat::StatusBar *bar, Cuts &cuts) {
  for (int i = 0; i < bar->PanelCount(); ++i) {
    const QString text = bar->PanelText(i);
    if (!text.isEmpty()) Expect(cuts, bar, text, bar->fontMetrics().size(Qt::TextSingleLine, text), bar->TextRect(i).size());
  }
}

// Each row of a grid, list or tree inside its cell, as far as the view shows it.
void CheckRows(const QAbstractItemView *v, const QModelIndex &parent, Cuts &cuts) {
  const QAbstractItemModel *m = v->model();
  if (!m) return;
  for (int r = 0; r < m->rowCount(parent); ++r) {
    for (int c = 0; c < m->columnCount(parent); ++c) {
      const QModelIndex i = m->index(r, c, parent);
      const QString text = i.data(Qt::DisplayRole).toString();
      const QRect cell = v->visualRect(i);
      if (cell.isEmpty()) continue;  // in a collapsed branch
      if (!text.isEmpty()) {
        QStyleOptionViewItem opt;
        opt.initFrom(v);
        opt.font = v->font();
        opt.fontMetrics = QFontMetrics(opt.font);
        opt.decorationSize = v->iconSize().isValid() ? v->iconSize() : QSize(16, 16);
        opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        const QSize need = v->itemDelegateForIndex(i)->sizeHint(opt, i);
        const int right = std::min(cell.right(), v->viewport()->width() - 1);
        Expect(cuts, v, text, need, QSize(right - cell.left() + 1, cell.height()));
      }
      if (c == 0) CheckRows(v, i, cuts);
    }
  }
}

Cuts CutTexts(const QWidget *window) {
  Cuts cuts;
  for (const QWidget *w : window->findChildren<const QWidget *>()) {
    if (w->window() != window || !Showable(w)) continue;
    if (const auto *l = qobject_cast<const QLabel *>(w)) CheckLabel(l, cuts);
    if (const auto *b = qobject_cast<const QAbstractButton *>(w)) CheckButton(b, cuts);
    if (const auto *g = qobject_cast<const QGroupBox *>(w)) CheckGroupTitle(g, cuts);
    if (const auto *s = qobject_cast<const plat::StatusBar *>(w)) CheckPanels(s, cuts);
    const auto *v = qobject_cast<const QAbstractItemView *>(w);
    if (v && !qobject_cast<const QHeaderView *>(v)) CheckRows(v, QModelIndex(), cuts);
  }
  return cuts;
}

std::string Lines(const Cuts &cuts) {
  std::string all;
  for (const std::string &c : cuts) all += "\n  " + c;
  return all;
}

// The application's font while the object lives; the one before afterwards.
class ApplicationFont {
 public:
  explicit ApplicationFont(const QFont &font) : before_(QApplication::font()) { QApplication::setFont(font); }
  ~ApplicationFont() { QApplication::setFont(before_); }
  ApplicationFont(const ApplicationFont &) = delete;
  ApplicationFont &operator=(const ApplicationFont &) = delete;

 private:
  QFont before_;
};

// The simulated device reports a progressive signal through this stand-in.
void VM_CALL ReportProgressive(TTvSignal *s) { *s = TTvSignal{0, 64000, 944, 313, 768, 288, 158, 22, 0, 0}; }

// The histogram window shown with its statistics of the area `item`.
void ShowStatistics(THistogram &h, const TWindowItem &item) {
  h.show();
  if (!h.Cfg.StatVisible) h.ButStatClick();
  std::vector<uint32_t> bins(256, 0);
  bins[0] = 100000, bins[128] = 242368, bins[255] = 100000;
  h.SetArea(item);
  h.SetData(bins.data(), 256, 8);
}

class WindowTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = StartWithSimulatedDevice(dir_);
    ASSERT_NE(main_, nullptr);
    ASSERT_NE(main_->DeviceSetup, nullptr);
  }
  void TearDown() override { FreeMainWindow(); }

 public:
  // Runs `check` on the modal window `name` while `open` shows it.
  void WhileModal(const char *name, const std::function<void()> &open, const std::function<void(plat::Form &)> &check) {
    bool shown = false;
    dialogs_.scripts[name] = [&](plat::Form &f) {
      shown = true;
      check(f);
    };
    open();
    EXPECT_TRUE(shown) << name;
  }

  TempDir dir_;
  RecordingDialogs dialogs_;
  TMain *main_ = nullptr;
};

struct WindowCase {
  const char *what;
  // Brings the window up filled and hands it (shown) to the check.
  std::function<void(WindowTexts &t, TMain &m, const std::function<void(QWidget &)> &check)> show;
};

TEST_F(WindowTexts, EveryTextFitsItsControl) {
  const WindowCase cases[] = {
      {"main window, live, wide enough for every status panel",
       [](WindowTexts &, TMain &m, const std::function<void(QWidget &)> &check) {
         m.SetBounds(0, 0, 806, 700);
         m.show();
         m.ButPlayClick();
         ASSERT_TRUE(WaitFor([&] { return !m.StatusBar1->PanelText(3).isEmpty(); }, 10000));  // the rate
         m.PaintMouseMove(0, m.Paint->width() - 1, m.Paint->height() - 1);  // the widest coordinates
         ASSERT_TRUE(WaitFor([&] { return !m.StatusBar1->PanelText(2).isEmpty(); }, 10000));  // the amplitude
         check(m);
       }},
      {"device settings, interlaced input",
       [](WindowTexts &, TMain &m, const std::function<void(QWidget &)> &check) {
         m.DeviceSetup->Execute();
         check(*m.DeviceSetup);
       }},
      {"device settings, progressive input",
       [](WindowTexts &, TMain &m, const std::function<void(QWidget &)> &check) {
         zyproxy::TZy5nnDevice &d = m.DeviceSetup->Dev();
         const auto real = d.GetInSignal;
         d.GetInSignal = &ReportProgressive;
         m.DeviceSetup->Execute();
         check(*m.DeviceSetup);
         d.GetInSignal = real;
       }},
      {"standards editor",
       [](WindowTexts &t, TMain &m, const std::function<void(QWidget &)> &check) {
         m.DeviceSetup->Execute();
         t.WhileModal("EditSignal", [&] { m.DeviceSetup->ButStandartInClick(); }, [&](plat::Form &f) { check(f); });
       }},
      {"histogram with statistics of a frame",
       [](WindowTexts &, TMain &m, const std::function<void(QWidget &)> &check) {
         ShowStatistics(*m.Histogram, TWindowItem{768, 576, 0, 0, 0, 1});
         check(*m.Histogram);
       }},
      {"histogram with statistics of a window far into a large frame",
       [](WindowTexts &, TMain &m, const std::function<void(QWidget &)> &check) {
         ShowStatistics(*m.Histogram, TWindowItem{24, 24, 1000, 1000, 0, 1});
         check(*m.Histogram);
       }},
      {"device chooser",
       [](WindowTexts &t, TMain &m, const std::function<void(QWidget &)> &check) {
         t.WhileModal("DeviceDialog", [&] { m.DeviceDialog->Execute(); },
                      [&](plat::Form &f) {
                        m.DeviceDialog->TreeView->expandAll();
                        check(f);
                      });
       }},
      {"recording buffer",
       [](WindowTexts &t, TMain &m, const std::function<void(QWidget &)> &check) {
         t.WhileModal("StorageDialog", [&] { m.StorageDialog->Execute(m.FrameStorage.get(), 0.04); },
                      [&](plat::Form &f) { check(f); });
       }},
      {"first-start wizard, every step",
       [](WindowTexts &t, TMain &m, const std::function<void(QWidget &)> &check) {
         const StringId steps[] = {SWizardFirstStart, SWizardChooseDevice, SWizardNoDevices,
                                   SWizardNoChoice,   SWizardStorage,      SWizardReady};
         t.WhileModal(
             "StartForm",
             [&] {
               m.StartForm->Execute([&](int32_t &step, QString &text, bool &finish) {
                 finish = step > static_cast<int32_t>(std::size(steps));
                 if (!finish) text = LoadStr(steps[step - 1]);
               });
             },
             [&](plat::Form &f) {
               for (size_t i = 0; i < std::size(steps) && f.InModalShow(); ++i) {
                 SCOPED_TRACE(i + 1);
                 check(f);
                 m.StartForm->ButNextClick();
               }
             });
       }},
      {"about box",
       [](WindowTexts &t, TMain &m, const std::function<void(QWidget &)> &check) {
         t.WhileModal("AboutBox", [&] { m.AboutBox->Execute(); }, [&](plat::Form &f) { check(f); });
       }},
      {"sample host",
       [](WindowTexts &, TMain &, const std::function<void(QWidget &)> &check) {
         TForm1 host(BinPath("fakevm_ok.so"));
         ASSERT_TRUE(host.Connected());
         host.show();
         check(host);
       }},
      {"start notice, in the fonts of desktops",
       [](WindowTexts &, TMain &, const std::function<void(QWidget &)> &check) {
         // The default font of a desktop, a metric twin of Arial that needs a tenth less
         // width, and a larger desktop font.
         const std::pair<const char *, int> fonts[] = {{"DejaVu Sans", 9}, {"Liberation Sans", 9}, {"DejaVu Sans", 12}};
         for (const auto &[family, points] : fonts) {
           SCOPED_TRACE(std::string(family) + " " + std::to_string(points) + " pt");
           const QFont font(family, points);
           ASSERT_EQ(QFontInfo(font).family(), family) << "the font is not installed";
           const ApplicationFont used(font);
           TStartNotice notice;
           check(notice);
           EXPECT_TRUE(notice.rect().contains(notice.Text->geometry())) << "the text goes past the window";
           EXPECT_TRUE(notice.rect().contains(notice.Busy->geometry())) << "the bar goes past the window";
         }
       }},
  };
  for (const WindowCase &c : cases) {
    SCOPED_TRACE(c.what);
    c.show(*this, *main_, [&](QWidget &window) {
      QCoreApplication::processEvents();  // layouts take the texts just set
      QCoreApplication::processEvents();  // layouts take the texts just set
      const Cuts cuts = CutTexts(&window);
      EXPECT_TRUE(cuts.empty()) << c.what << ":" << Lines(cuts);
    });
  }
}

}  // namespace
