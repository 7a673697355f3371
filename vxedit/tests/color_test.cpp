// The stored colour texts and the colour picker dialog.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <algorithm>

#include "cobase/clock.h"
#include "coui/cu_dialog.h"
#include "testing/run_task.h"
#include "vxedit/editor/color_picker.h"
#include "vxedit/lines/color.h"

namespace {

TEST(ColorText, ReadsTheFormsOtherDevicesWrite) {
  const QColor none;
  struct Case {
    const char *text;
    QRgb want;
  } cases[] = {
      {"#12ab9f", 0xFF12AB9F},   {"12AB9F", 0xFF12AB9F},    // six digits are opaque
      {"#8012ab9f", 0x8012AB9F}, {"8012ab9f", 0x8012AB9F},  // eight carry their alpha
      {"#abc", 0x00000ABC},                                 // short forms are not expanded
      {"1234567", 0xF1234567},                              // "ff" in front, low 32 bits
      {"80#12ab9f", 0x8012AB9F},                            // the first "#" goes wherever it is
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hex2color(QString::fromUtf8(c.text), none).rgba(), c.want);
  }
  // The empty text gives the default exactly, none included.
  EXPECT_FALSE(hex2color(QString(), none).isValid());
  EXPECT_EQ(hex2color(QString(), Qt::red), QColor(Qt::red));
  // What is no hexadecimal number gives the default too: one bad attribute must not stop a note.
  for (const char *bad :
       {"#", "#12#34", "12345g", "+1234567", " 12345", "0x123456", "#ffffffffffffffffffff"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(hex2color(QString::fromUtf8(bad), Qt::green), QColor(Qt::green));
  }
}

TEST(ColorText, WritesOneFormThatReadsBack) {
  EXPECT_EQ(color2hex(QColor(Qt::transparent)), QStringLiteral("#00000000"));
  EXPECT_EQ(color2hex(QColor::fromRgba(0xFF0A0B0C)), QStringLiteral("#ff0a0b0c"));
  for (QRgb v : {0x00000000u, 0x01020304u, 0xFFFFFFFFu, 0x80FF7F00u}) {
    EXPECT_EQ(hex2color(color2hex(QColor::fromRgba(v))).rgba(), v);
  }
}

TEST(ColorText, NoteColourCodes) {
  EXPECT_EQ(note2color(QStringLiteral("r"))->rgba(), 0xFFF44336u);
  EXPECT_EQ(note2color(QStringLiteral("b"))->rgba(), 0xFF2196F3u);
  EXPECT_EQ(note2color(QStringLiteral("g"))->rgba(), 0xFF9E9E9Eu);
  EXPECT_FALSE(note2color(QString()));
  EXPECT_EQ(note2color(QStringLiteral("#ff010203"))->rgba(), 0xFF010203u);
  EXPECT_EQ(note2color(QStringLiteral("red"))->rgba(), 0xFF2196F3u);  // malformed: the blue default
}

// The picker on the manual clock, over a window of its own.
class ColorPickerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The picker keeps the times of its latest selections for the whole process: each case's
    // clock starts an hour after whatever an earlier case, or the real clock, left there.
    static qint64 start = QDateTime(QDate(2026, 3, 1), QTime(9, 0)).toMSecsSinceEpoch();
    start = std::max(start, QDateTime::currentMSecsSinceEpoch()) + 3'600'000;
    CoClock::setManual(start);
    window_.resize(800, 900);
    window_.show();
  }
  void TearDown() override {
    while (CuDialog *d = cuTopDialog(&window_)) d->closeWith();
    CoClock::setReal();
  }
  ColorPicker *picker() { return cuTopDialog(&window_)->findChild<ColorPicker *>(); }
  void clickButton(const char *key) {
    auto *b = cuTopDialog(&window_)->findChild<CuTextButton *>(QString::fromUtf8(key));
    ASSERT_TRUE(b);
    b->press();
  }
  static std::optional<QColor> result(QCoro::Task<std::optional<QColor>> &task) {
    return runTask(std::move(task));
  }

  QWidget window_;
};

TEST_F(ColorPickerTest, SameColourTwiceBetween100And300MsAcceptsIt) {
  const QColor blue = QColor::fromRgba(0xFF2196F3), red = QColor::fromRgba(0xFFF44336);
  struct Case {
    const char *name;
    qint64 gapMs;
    QColor second;
    bool accepts;
  } cases[] = {
      {"150 ms, same", 150, blue, true},  {"50 ms, same", 50, blue, false},
      {"350 ms, same", 350, blue, false}, {"150 ms, another", 150, red, false},
      {"300 ms, same", 300, blue, false}, {"101 ms, same", 101, blue, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto task = colorPickerDialog(&window_, Qt::white);
    CoClock::advance(1000);  // a pause before the pair
    picker()->select(blue);
    CoClock::advance(c.gapMs);
    picker()->select(c.second);
    const bool closed = cuTopDialog(&window_) == nullptr;
    EXPECT_EQ(closed, c.accepts);
    if (!closed) clickButton("btnOk");
    EXPECT_EQ(result(task), c.second);
    CoClock::advance(1000);
  }
}

TEST_F(ColorPickerTest, OkCancelAndADismissal) {
  {
    auto task = colorPickerDialog(&window_, QColor::fromRgba(0x80102030));
    clickButton("btnOk");  // nothing changed: the starting colour
    EXPECT_EQ(result(task)->rgba(), 0x80102030u);
  }
  {
    auto task = colorPickerDialog(&window_, Qt::white);
    picker()->select(Qt::red);
    clickButton("btnCancel");
    EXPECT_FALSE(result(task));
  }
  {
    auto task = colorPickerDialog(&window_, Qt::white);
    picker()->select(Qt::red);
    cuCloseTop(&window_);  // Escape or a press outside
    EXPECT_FALSE(result(task));
  }
}

TEST_F(ColorPickerTest, TheCodeFieldSelectsAndItsMistakesChangeNothing) {
  auto task = colorPickerDialog(&window_, Qt::white);
  auto *code = picker()->findChild<QLineEdit *>(QStringLiteral("colorCode"));
  EXPECT_EQ(code->text(), QStringLiteral("#ffffffff"));
  code->setText(QStringLiteral("#ff336699"));
  emit code->editingFinished();
  EXPECT_EQ(picker()->color().rgba(), 0xFF336699u);
  code->setText(QStringLiteral("not a colour"));
  emit code->editingFinished();
  EXPECT_EQ(picker()->color().rgba(), 0xFF336699u);
  EXPECT_EQ(code->text(), QStringLiteral("#ff336699"));
  // A swatch keeps the alpha the opacity slider set.
  picker()->select(QColor::fromRgba(0x40336699));
  auto *chip = picker()->findChild<QAbstractButton *>(QStringLiteral("colorChip #fff44336"));
  ASSERT_TRUE(chip);
  chip->click();
  EXPECT_EQ(picker()->color().rgba(), 0x40F44336u);
  clickButton("btnOk");
  EXPECT_EQ(result(task)->rgba(), 0x40F44336u);
}

}  // namespace
