// The device settings window as a whole: the input selector, the page control with its four
// pages, the group boxes of the signal page and the hidden groups beside the client area;
// taking the device, Execute, InitPanel, the ADC range display and the automatic
// brightness and contrast message.
#include "device_setup_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QFont>
#include <QTabWidget>
#include <algorithm>

#include "setup_controls.h"
#include "zy_proxy.h"

namespace {

// Pages of the input page control, in order; the last one's tab is hidden.
struct PageSpec {
  const char *name, *caption;
};
constexpr PageSpec kPages[] = {
    {"TsADC", "Главная"}, {"TsFrame", "Сигнал"}, {"TsWorqing", "Обрабтка"}, {"TsStrob", "Строб"}};

// Group boxes that the signal and window files fill: where each lies, and whether it is
// on the signal page (else on the window, right of the client area) and shown.
struct GroupSpec {
  QGroupBox *TDeviceSetup::*box;
  const char *name, *caption;
  QRect place;
  bool onSignalPage, shown;
};
const GroupSpec kGroups[] = {
    {&TDeviceSetup::BoxFrameIn, "BoxFrameIn", " Формат кадра ", {4, 4, 239, 300}, true, true},
    {&TDeviceSetup::BoxWinIn, "BoxWinIn", " Окно ввода основного канала   ", {4, 306, 239, 190}, true, true},
    {&TDeviceSetup::BoxWinStb, "BoxWinStb", " Окно ввода строба ", {4, 306, 239, 190}, true, false},
    {&TDeviceSetup::BoxFrameOut, "BoxFrameOut", " Параметры сигнала  ", {268, 0, 239, 260}, false, false},
    {&TDeviceSetup::BoxWinOut, "BoxWinOut", " Окно вывода ", {268, 264, 239, 170}, false, false},
    {&TDeviceSetup::BoxBitsOut, "BoxBitsOut", " Глубина оцифровки, бит/пиксел  ", {268, 438, 239, 64}, false, false},
    {&TDeviceSetup::BoxImagePos, "BoxImagePos", " Положение изображения ", {268, 506, 239, 140}, false, false},
};

constexpr int kClientWidth = 255, kClientHeight = 574;

// The one settings window, for the device's callback of the automatic brightness.
TDeviceSetup *gSetup = nullptr;

// "Минимум"/"Максимум" in red when the frame reaches the end of the range. Called for
// every live frame: a colour or value already shown is left alone, so nothing is made.
void SetAlarm(QLabel *st, bool red) {
  const QColor wanted = red ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText);
  if (st->palette().color(QPalette::WindowText) == wanted) return;
  QPalette pal = st->palette();
  pal.setColor(QPalette::WindowText, wanted);
  st->setPalette(pal);
}
void SetNumber(QLabel *st, int32_t value) {
  bool isNumber = false;
  if (st->text().toInt(&isNumber) == value && isNumber) return;
  st->setText(QString::number(value));
}

}  // namespace

void VM_CALL AutoBrightContrastCallback(int32_t InputStatus, int32_t, uint8_t *) {
  if (gSetup) plat::SendMessage(gSetup, TDeviceSetup::WM_BRIGHTCONTRAST, InputStatus, 0);
}

TDeviceSetup::TDeviceSetup(QWidget *owner) : Form(owner), PageControlIn(new QTabWidget(this)) {
  setObjectName("DeviceSetup");
  setWindowTitle("Настройка видеопроцессора");
  setFixedSize(kClientWidth, kClientHeight);
  // The controls are placed for an 11-pixel dialog font; the platform's larger default
  // would cut the labels of the narrow pages.
  QFont dialogFont = font();
  dialogFont.setPixelSize(11);
  setFont(dialogFont);
  CreateInputSelector();
  PageControlIn->setObjectName("PageControlIn");
  PageControlIn->setGeometry(0, 48, kClientWidth, kClientHeight - 48);
  for (const PageSpec &page : kPages) {
    auto *sheet = new QWidget;
    sheet->setObjectName(page.name);
    PageControlIn->addTab(sheet, QString::fromUtf8(page.caption));
  }
  PageControlIn->setTabVisible(kPageStrob, false);
  CreateMainPage(PageControlIn->widget(kPageADC));
  CreateDspPage(PageControlIn->widget(kPageWorqing), "", Dsp);
  CreateDspPage(PageControlIn->widget(kPageStrob), "Stb", DspStb);
  CreateAccumBox(PageControlIn->widget(kPageStrob), {4, 424, 239, 74}, "Stb", AccumStb);
  CreateGroups();
  CreateSyncControls();
  CreateOutputBits();
  CreateFrameFormatControls();
  CreateWindowControls();
  PageControlIn->setCurrentIndex(kPageWorqing);
  SetMessageHandler(WM_BRIGHTCONTRAST, [this](plat::Message &m) { BrightContrastChange(m); });
  gSetup = this;
}

TDeviceSetup::~TDeviceSetup() {
  if (gSetup == this) gSetup = nullptr;
}

void TDeviceSetup::CreateGroups() {
  for (const GroupSpec &g : kGroups) {
    QWidget *parent = g.onSignalPage ? PageControlIn->widget(kPageFrame) : this;
    QGroupBox *box = setupctl::NewGroup(g.name, QString::fromUtf8(g.caption), parent, g.place);
    box->setVisible(g.shown);
    this->*g.box = box;
  }
}

void TDeviceSetup::CreateInputSelector() {
  VideoIn = setupctl::NewGroup("VideoIn", " Номер входа ", this, {4, 2, 247, 44});
  for (int i = 0; i < 4; ++i) {
    QRadioButton *rb = setupctl::NewButton<QRadioButton>(QString("RbVideoIn%1").arg(i + 1), QString::number(i + 1),
                                                         VideoIn, {12 + i * 60, 18, 48, 18});
    RbVideoIn[i] = rb;
    connect(rb, &QRadioButton::toggled, this, [this](bool on) {
      if (on) VideoInClick();
    });
  }
}

void TDeviceSetup::SetDevice(zyproxy::TZy5nnDevice *const &device) {
  // Without a device the window is not shown: it hides while it still holds the old one.
  if (!device) hide();
  device_ = device;
  if (!device_) return;
  MaxLevel = Info().MaxLevel;
  ReInitStatBox();
}

TDeviceInfo TDeviceSetup::Info() const {
  TDeviceInfo info{};
  if (device_) device_->GetDeviceInfo(&info);
  return info;
}

void TDeviceSetup::Notify(int32_t code) {
  if (OnNotify && HasDevice()) OnNotify(code);
}

void TDeviceSetup::Execute() {
  if (!device_) return;
  if ((Info().PanelFlags & 0x18) == 0x18) {
    Dev().ShowControlPanel(reinterpret_cast<void *>(winId()), 1, 0);
    StatArea = -1;
    return;
  }
  InitPanel();
  show();
  raise();
  activateWindow();
}

void TDeviceSetup::InitPanel() {
  if (!device_) return;
  const TDeviceInfo info = Info();
  zyproxy::TZy5nnDevice &d = Dev();
  VideoIn->setEnabled(static_cast<uint32_t>(info.InputsCount) > 1);
  SetVideoInIndex(d.VideoIn() - 1);
  setupctl::SetRange(*TrBarBright, 0, info.BrightnessMax);
  TrBarBright->setValue(d.Brightness());
  EditBright->setText(QString::number(d.Brightness()));
  setupctl::SetRange(*TrBarContrast, 0, info.ContrastMax);
  TrBarContrast->setValue(d.Contrast());
  EditContrast->setText(QString::number(d.Contrast()));
  TrBarMinMax->setRange(0, 255);
  TrBarMinMax->SetSelection(0, 0);
  StADCmin->setText("0");
  StADCmax->setText("0");
  QRadioButton *const bits[] = {Rb8bit, Rb10bit, Rb12bit, Rb14bit};
  for (int i = 0; i < 4; ++i) bits[i]->setEnabled((info.AdcBitsMask >> i & 1) != 0);
  const int32_t adcBits = d.ADCBits();
  setupctl::CheckOnly(bits, [adcBits](int i) { return adcBits == 8 + 2 * i; });
  ReInitAccumBox();
  ReInitStatBox();
  ReInitFormatBox();
  ReInitBoxFrameIn();
  ReInitBoxFrameOut();
  ButAdd->setEnabled(info.PanelFlags != 0);
  ReInitWidth();
  ReInitHeight();
  ReadSyncBoxes();
  BoxDivider->setEditText(QString::number(d.FreqDivider()));
  BoxDividerSelect();
  InitDspChannel(info, false);
  InitContrastChannel(info, false);
  InitStrobeWindowControls(info);
  InitDspChannel(info, true);
  InitContrastChannel(info, true);
  InitOutputWindowControls();
  QRadioButton *const out[] = {Rb8bitOut, Rb10bitOut, Rb12bitOut, Rb14bitOut};
  for (int i = 0; i < 4; ++i) out[i]->setEnabled((info.DacBitsMask >> i & 1) != 0);
  RbxxbitOutClick(nullptr);
}

void TDeviceSetup::SetMinMax(int32_t Min, int32_t Max) {
  if (!device_) return;
  zyproxy::TZy5nnDevice &d = Dev();
  const int32_t bits = d.StatisticsChanel() == 0 ? d.ADCBits() : d.ADCBitsStb();
  // A device reporting fewer than 8 or absurdly many bits must not make the shift undefined.
  int shift = std::clamp(bits, 8, 24) - 8;
  int32_t full = 255;
  if (MaxLevel == 255) {
    TrBarMinMax->setMaximum(255 << shift);
  } else {
    full = bits > 8 ? MaxLevel : 255;
    TrBarMinMax->setMaximum(full);
    shift = 0;
  }
  const int32_t lo = static_cast<int32_t>(int64_t{Min} << shift), hi = static_cast<int32_t>(int64_t{Max} << shift);
  TrBarMinMax->SetSelection(lo, hi);
  SetNumber(StADCmin, lo);
  SetNumber(StADCmax, hi);
  SetAlarm(StADCmax, Max == full);
  SetAlarm(StADCmin, Min == 0);
}

void TDeviceSetup::BrightContrastChange(plat::Message &) {
  if (!device_) return;
  TrBarBright->setValue(Dev().Brightness());
  TrBarContrast->setValue(Dev().Contrast());
}
