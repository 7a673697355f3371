#include "coui/widget_tooltip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

TEST(TooltipPosition, PlacementRules) {
  struct Case {
    const char *name;
    QSizeF overlay, box;
    QPointF target;
    QPointF expected;
  };
  const Case cases[] = {
      {"below, centred on the target", {800, 600}, {100, 24}, {400, 300}, {350, 310}},
      {"above near the bottom", {800, 600}, {100, 24}, {400, 580}, {350, 546}},
      {"below when it fits neither way", {800, 40}, {100, 24}, {400, 20}, {350, 30}},
      {"kept off the left edge", {800, 600}, {100, 24}, {20, 300}, {10, 310}},
      {"kept off the right edge", {800, 600}, {100, 24}, {795, 300}, {690, 310}},
      {"centred when too wide", {800, 600}, {790, 24}, {100, 300}, {5, 310}},
  };
  for (const Case &c : cases) EXPECT_EQ(tooltipPosition(c.overlay, c.box, c.target), c.expected) << c.name;
}

namespace {

// An owner button in a 600 x 400 window, on a clock the test moves.
class TooltipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoClock::setManual(1'000'000);
    window_.resize(600, 400);
    owner_ = new QLabel(QStringLiteral("link"), &window_);
    owner_->setGeometry(250, 100, 100, 20);
    tooltip_ = new WidgetTooltip(owner_, [this] {
      ++builds_;
      auto *l = new QLabel(QStringLiteral("preview %1").arg(builds_));
      l->setFixedSize(200, 60);
      return l;
    });
    window_.show();
  }
  void TearDown() override { CoClock::setReal(); }

  void enter(QWidget *w) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
  }
  void leave(QWidget *w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
  }
  void open() {
    enter(owner_);
    CoClock::advance(WidgetTooltip::kWaitMs);
    ASSERT_NE(tooltip_->box(), nullptr);
  }

  QWidget window_;
  QLabel *owner_ = nullptr;
  WidgetTooltip *tooltip_ = nullptr;
  int builds_ = 0;
};

}  // namespace

TEST_F(TooltipTest, OpensOnlyAfterEightHundredMillisecondsOfHover) {
  enter(owner_);
  CoClock::advance(799);
  EXPECT_EQ(tooltip_->box(), nullptr);
  leave(owner_);
  CoClock::advance(2000);
  EXPECT_EQ(tooltip_->box(), nullptr);
  EXPECT_EQ(builds_, 0);

  enter(owner_);
  CoClock::advance(800);
  ASSERT_NE(tooltip_->box(), nullptr);
  EXPECT_EQ(builds_, 1);
  CoClock::advance(WidgetTooltip::kFadeInMs);
  EXPECT_EQ(tooltip_->opacity(), 1);
  // Below the owner's centre (300, 110), by the vertical offset.
  EXPECT_EQ(tooltip_->box()->geometry(), QRect(200, 120, 200, 60));
}

TEST_F(TooltipTest, AClickAnywhereClosesItAtOnce) {
  open();
  CoClock::advance(200);
  QWidget *elsewhere = new QWidget(&window_);
  elsewhere->setGeometry(0, 300, 50, 50);
  elsewhere->show();
  QTest::mousePress(elsewhere, Qt::LeftButton);
  EXPECT_EQ(tooltip_->box(), nullptr);
  QTest::mouseRelease(elsewhere, Qt::LeftButton);
}

TEST_F(TooltipTest, MovingIntoTheTooltipKeepsItOpenAndLeavingBothFadesIt) {
  open();
  CoClock::advance(200);
  QWidget *box = tooltip_->box();
  leave(owner_);
  CoClock::advance(50);
  enter(box);
  CoClock::advance(1000);
  EXPECT_EQ(tooltip_->box(), box);
  EXPECT_EQ(tooltip_->opacity(), 1);

  leave(box);
  CoClock::advance(WidgetTooltip::kHoverHideMs);
  EXPECT_EQ(tooltip_->box(), box);  // fading out now
  CoClock::advance(WidgetTooltip::kFadeOutMs);
  EXPECT_EQ(tooltip_->box(), nullptr);
}

TEST_F(TooltipTest, EachOpeningBuildsFreshContentAndNearTheBottomGoesAbove) {
  open();
  QTest::mouseClick(owner_, Qt::LeftButton);
  ASSERT_EQ(tooltip_->box(), nullptr);
  owner_->move(250, 370);  // centre y 380: 60 + 10 below would leave the window
  leave(owner_);
  open();
  EXPECT_EQ(builds_, 2);
  EXPECT_EQ(tooltip_->box()->findChild<QLabel *>()->text(), QStringLiteral("preview 2"));
  EXPECT_EQ(tooltip_->box()->geometry(), QRect(200, 310, 200, 60));
}

TEST_F(TooltipTest, TouchDoesNotOpenIt) {
  QPointingDevice touch(QStringLiteral("touch"), 99, QInputDevice::DeviceType::TouchScreen,
                        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
  QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), &touch);
  QApplication::sendEvent(owner_, &e);
  CoClock::advance(2000);
  EXPECT_EQ(tooltip_->box(), nullptr);
}

TEST_F(TooltipTest, AfterALongPressTheHideWaitsLonger) {
  QTest::mousePress(owner_, Qt::LeftButton);
  CoClock::advance(WidgetTooltip::kLongPressMs);
  QTest::mouseRelease(owner_, Qt::LeftButton);
  EXPECT_EQ(tooltip_->box(), nullptr);  // a long press does not open it
  open();
  CoClock::advance(WidgetTooltip::kFadeInMs);
  leave(owner_);
  CoClock::advance(WidgetTooltip::kPressHideMs - 1);
  EXPECT_EQ(tooltip_->opacity(), 1);
  CoClock::advance(1 + WidgetTooltip::kFadeOutMs);
  EXPECT_EQ(tooltip_->box(), nullptr);
}
