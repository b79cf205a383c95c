// NumberLabel: the text it holds, and the picture it paints from its digit glyphs, pixel for
// pixel the one a plain label paints for the same text, in every alignment and font the
// host's window uses and at the edges of its room.
#include "number_label.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QWidget>

namespace {

struct TLooks {
  const char *name;
  Qt::Alignment align;
  bool bold, framed;
};

const TLooks Looks[] = {
    {"left, bold, framed", Qt::AlignLeft | Qt::AlignVCenter, true, true},
    {"centred, bold, framed", Qt::AlignCenter, true, true},
    {"right, plain, framed", Qt::AlignRight | Qt::AlignVCenter, false, true},
    {"left, plain, no frame", Qt::AlignLeft | Qt::AlignVCenter, false, false},
    {"top right, bold, no frame", Qt::AlignRight | Qt::AlignTop, true, false},
};

// Numbers of every length, with and without a sign; the widest do not fit the room.
const int32_t Numbers[] = {0, 7, -1, 42, 1005, 123456789, 2147483647, -2147483647 - 1};

class NumberLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(300, 60);
    window.show();
  }

  // A plain label beside `ours`, made to look the same.
  QLabel *Twin(const NumberLabel &ours) {
    auto *twin = new QLabel(&window);
    twin->setGeometry(ours.geometry().translated(0, 30));
    twin->setFont(ours.font());
    twin->setFrameStyle(ours.frameStyle());
    twin->setAlignment(ours.alignment());
    twin->setAutoFillBackground(true);
    return twin;
  }

  QWidget window;
};

TEST_F(NumberLabelTest, PaintsWhatAPlainLabelPaints) {
  for (const TLooks &looks : Looks) {
    auto *ours = new NumberLabel(&window, {10, 10, 80, 17}, "caption");
    QFont font = ours->font();
    font.setBold(looks.bold);
    ours->setFont(font);
    if (looks.framed) ours->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ours->setAlignment(looks.align);
    QLabel *twin = Twin(*ours);
    for (int32_t n : Numbers) {
      SCOPED_TRACE(testing::Message() << looks.name << ", " << n);
      ours->SetNumber(n);
      twin->setText(QString::number(n));
      EXPECT_EQ(ours->text(), QString::number(n));
      const QImage picture = ours->grab().toImage(), expected = twin->grab().toImage();
      ASSERT_EQ(picture.size(), expected.size());
      int differing = 0;
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) differing += picture.pixel(x, y) != expected.pixel(x, y);
      EXPECT_EQ(differing, 0);
    }
    delete ours;
    delete twin;
  }
}

TEST_F(NumberLabelTest, StartsAtZeroWithItsSizeFixedAndItsName) {
  NumberLabel label(&window, {5, 6, 70, 17}, "Записано");
  EXPECT_EQ(label.text(), "0");
  EXPECT_EQ(label.geometry(), QRect(5, 6, 70, 17));
  EXPECT_EQ(label.minimumSize(), QSize(70, 17));
  EXPECT_EQ(label.maximumSize(), QSize(70, 17));
  EXPECT_EQ(label.accessibleName(), "Записано");
  EXPECT_TRUE(label.autoFillBackground());
  NumberLabel unnamed(&window, {5, 30, 70, 17});
  EXPECT_TRUE(unnamed.accessibleName().isEmpty());
}

// A copy of the text kept elsewhere stays what it was when the label moves on.
TEST_F(NumberLabelTest, KeptCopiesOfTheTextStayAsTheyWere) {
  NumberLabel label(&window, {5, 6, 70, 17});
  QString kept[4];
  for (int32_t n = 0; n < 4; ++n) {
    label.SetNumber(1000 + n);
    kept[n] = label.text();
  }
  for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(kept[n], QString::number(1000 + n));
}

// A text that is not a number, set as on any label, is shown as any label shows it.
TEST_F(NumberLabelTest, OtherTextIsPaintedAsALabelPaintsIt) {
  auto *ours = new NumberLabel(&window, {10, 10, 80, 17});
  QLabel *twin = Twin(*ours);
  ours->setText("x=5");
  twin->setText("x=5");
  EXPECT_EQ(ours->grab().toImage(), twin->grab().toImage());
  ours->SetNumber(5);
  EXPECT_EQ(ours->text(), "5");
}

}  // namespace
