// Drag selection: the 50 ms throttle, the flush at the end and the 5 px dead zone.
#include <gtest/gtest.h>

#include "cobase/clock.h"
#include "vxedit/input/drag_select.h"

namespace {

struct DragSelectTest : ::testing::Test {
  QStringList selects;
  bool gestures = true;
  qint64 takenStamp = -1;
  int focusAsks = 0;
  DragSelect drag{DragSelect::Hooks{
      .docGestures = [this] { return gestures; },
      .ignoresStart = [this](qint64 s) { return s == takenStamp; },
      .ignoresUpdate = [this](qint64 s) { return s <= takenStamp; },
      .focus = [this] { ++focusAsks; },
      .selectPositionAt =
          [this](std::optional<QPointF> from, std::optional<QPointF> to) {
            if (from) selects << QString("collapse %1,%2").arg(from->x()).arg(from->y());
            if (to) selects << QString("extend %1,%2").arg(to->x()).arg(to->y());
          },
      .onError = {},
  }};

  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override { CoClock::setReal(); }
};

TEST_F(DragSelectTest, TwoUpdatesWithin50msApplyOnceWithTheSecond) {
  drag.start({10, 10}, 1);
  EXPECT_EQ(focusAsks, 1);
  drag.update({30, 10}, 2);
  CoClock::advance(20);
  drag.update({60, 12}, 3);
  EXPECT_TRUE(selects.isEmpty());
  CoClock::advance(30);
  EXPECT_EQ(selects, (QStringList{"collapse 10,10", "extend 60,12"}));
  CoClock::advance(200);
  EXPECT_EQ(selects.size(), 2);  // nothing more without a new update
}

TEST_F(DragSelectTest, TheEndFlushesThePendingUpdate) {
  drag.start({10, 10}, 1);
  drag.update({80, 40}, 2);
  drag.end();
  EXPECT_EQ(selects, (QStringList{"collapse 10,10", "extend 80,40"}));
  EXPECT_FALSE(drag.throttling());
  CoClock::advance(100);
  EXPECT_EQ(selects.size(), 2);
}

TEST_F(DragSelectTest, MovesInsideTheDeadZoneSelectNothing) {
  drag.start({10, 10}, 1);
  drag.update({13, 13}, 2);  // 4.2 px away
  CoClock::advance(50);
  EXPECT_TRUE(selects.isEmpty());
  drag.update({15, 10}, 3);  // 5 px: past it
  CoClock::advance(50);
  EXPECT_EQ(selects, (QStringList{"collapse 10,10", "extend 15,10"}));
  drag.update({18, 10}, 4);  // the start is forgotten: later updates only extend
  drag.end();
  EXPECT_EQ(selects.last(), "extend 18,10");
  EXPECT_EQ(selects.size(), 3);
}

TEST_F(DragSelectTest, PressesOtherControlsTookAndOffGesturesAreIgnored) {
  takenStamp = 5;
  drag.start({10, 10}, 5);
  EXPECT_FALSE(drag.startPoint());
  EXPECT_EQ(focusAsks, 0);
  drag.update({50, 10}, 5);  // not later than the taken press
  drag.end();
  EXPECT_TRUE(selects.isEmpty());

  gestures = false;
  drag.start({10, 10}, 9);
  drag.update({50, 10}, 10);
  drag.end();
  EXPECT_TRUE(selects.isEmpty());
}

TEST_F(DragSelectTest, FlushReappliesTheLastPositionForTheAutoScroll) {
  drag.start({10, 10}, 1);
  drag.update({10, 100}, 2);
  CoClock::advance(50);
  drag.flush();
  EXPECT_EQ(selects, (QStringList{"collapse 10,10", "extend 10,100", "extend 10,100"}));
}

}  // namespace
