// The device settings window: its pages, the statistics area and the device it works on.
#include "device_setup_form.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>

#include "zy_proxy.h"

namespace {

// Pages of the input page control, in order; the last one's tab is hidden.
struct PageSpec {
  const char *name, *caption;
};
// The order matters: kStrobPage and kWorqingPage below are positions in this array, and widget(0)
// and widget(1) in the constructor are its first two sheets, so reordering rows moves the radios,
// the check box and the hidden tab.
constexpr PageSpec kPages[] = {
    {"TsADC", "Главная"}, {"TsFrame", "Сигнал"}, {"TsWorqing", "Обрабтка"}, {"TsStrob", "Строб"}};
constexpr int kStrobPage = 3, kWorqingPage = 2;

}  // namespace

TDeviceSetup::TDeviceSetup(QWidget *owner)
    : Form(owner), PageControlIn(new QTabWidget(this)) {
  setObjectName("DeviceSetup");
  setWindowTitle("Настройка видеопроцессора");
  setFixedSize(255, 574);
  PageControlIn->setObjectName("PageControlIn");
  PageControlIn->setGeometry(0, 48, 255, 526);
  // Each sheet is created without a parent; addTab makes the tab widget its parent, so the sheets
  // are freed with PageControlIn.
  for (const PageSpec &page : kPages) {
    auto *sheet = new QWidget;
    sheet->setObjectName(page.name);
    PageControlIn->addTab(sheet, QString::fromUtf8(page.caption));
  }
  // The strobe page still exists and keeps index 3; only its tab is hidden.
  PageControlIn->setTabVisible(kStrobPage, false);
  PageControlIn->setCurrentIndex(kWorqingPage);

  // This is the "TsADC" sheet, which holds both statistics-area radios.
  QWidget *main = PageControlIn->widget(0);
  RbStatInFrame = new QRadioButton("Весь кадр", main);
  RbStatInFrame->setObjectName("RbStatInFrame");
  RbStatInFrame->setGeometry(16, 200, 90, 17);
  RbStatInStrobe = new QRadioButton("Строб", main);
  RbStatInStrobe->setObjectName("RbStatInStrobe");
  RbStatInStrobe->setGeometry(112, 200, 90, 17);
  // toggled fires on both radios when the choice moves (false on the old one, true on the new
  // one), so only the newly checked radio reaches ChangeStatArea.
  for (QRadioButton *rb : {RbStatInFrame, RbStatInStrobe})
    connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
      if (on) ChangeStatArea(rb);
    });

  // This is the "TsFrame" sheet.
  ChBoxAutoAlign = new QCheckBox("Центрировать окно", PageControlIn->widget(1));
  ChBoxAutoAlign->setObjectName("ChBoxAutoAlign");
  ChBoxAutoAlign->setGeometry(16, 420, 200, 17);
}

// Only the pointer's value at this moment is kept; a later change to the caller's variable is not
// seen. With a null device, MaxLevel and the radios keep their earlier state.
void TDeviceSetup::SetDevice(zyproxy::TZy5nnDevice *const &device) {
  device_ = device;
  if (!device_) return;
  TDeviceInfo info{};
  device_->GetDeviceInfo(&info);
  MaxLevel = info.MaxLevel;
  ReInitStatBox();
}

void TDeviceSetup::ReInitStatBox() {
  TDeviceInfo info{};
  // Without a device the info stays zero-initialised, so bit 0 of StatFlags is clear and "Строб"
  // is disabled.
  if (device_) device_->GetDeviceInfo(&info);
  RbStatInFrame->setEnabled(true);
  RbStatInStrobe->setEnabled((info.StatFlags & 1) != 0);
}

void TDeviceSetup::ChangeStatArea(QObject *sender) {
  // Any other sender leaves both StatArea and WinChanged untouched.
  if (sender == RbStatInFrame) StatArea = 0;
  else if (sender == RbStatInStrobe) StatArea = 1;
  else return;
  // This is set even when the area selected is the same as before.
  WinChanged = true;
}

void TDeviceSetup::SetStatArea(int32_t strobe) {
  // A request for the strobe falls back to the whole frame when the strobe radio is disabled; for
  // example, strobe = 1 on a device whose StatFlags bit 0 is clear gives RbStatInFrame and
  // StatArea 0.
  QRadioButton *rb = strobe != 0 && RbStatInStrobe->isEnabled() ? RbStatInStrobe : RbStatInFrame;
  StatArea = rb == RbStatInStrobe ? 1 : 0;
  // setChecked on a radio that is already checked emits no toggled signal, so the handler is
  // called directly here to still mark WinChanged.
  if (rb->isChecked())
    ChangeStatArea(rb);
  else
    rb->setChecked(true);  // runs ChangeStatArea through the radio's toggle
}
