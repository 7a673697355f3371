#include <gtest/gtest.h>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "cobase/clock.h"
#include "coui/scroll_physics.h"
#include "coui/wheel_accel.h"
#include "render/render_host.h"

namespace {

/// Records where the scroll steps aim; an animation reaches its end at once.
struct FakeTarget : WheelScrollTarget {
  qreal pos = 0, max = 10'000;
  std::vector<std::pair<qreal, bool>> moves;  // target, animated
  qreal position() const override { return pos; }
  qreal maxExtent() const override { return max; }
  void animateTo(qreal t, int ms) override {
    EXPECT_EQ(ms, 150);
    moves.push_back({t, true});
  }
  void jumpTo(qreal t) override {
    moves.push_back({t, false});
    pos = t;
  }
};

struct Wheel : ::testing::Test {
  FakeTarget t;
  void SetUp() override {
    CoClock::setManual(1'000'000);
    WheelAccel::reset();
  }
  void TearDown() override { CoClock::setReal(); }
  std::vector<qreal> targets() const {
    std::vector<qreal> out;
    for (auto &m : t.moves) out.push_back(m.first);
    return out;
  }
};

TEST_F(Wheel, NotchesWithinTheWindowAddUpFromThePreviousTarget) {
  for (int i = 0; i < 3; ++i) {
    WheelAccel::wheel(t, 100, 0, 5, {});
    CoClock::advance(50);
  }
  EXPECT_EQ(targets(), (std::vector<qreal>{500, 1000, 1500}));
}

TEST_F(Wheel, NotchesFurtherApartStartFromThePositionReached) {
  for (int i = 0; i < 3; ++i) {
    WheelAccel::wheel(t, 100, 0, 5, {});
    t.pos = t.moves.back().first;  // the animation got there
    CoClock::advance(200);
  }
  EXPECT_EQ(targets(), (std::vector<qreal>{500, 1000, 1500}));
  t.pos = 700;  // a far position shows the base is the position, not the last target
  WheelAccel::wheel(t, 100, 0, 5, {});
  EXPECT_EQ(t.moves.back().first, 1200);
}

TEST_F(Wheel, TargetsStopAtBothEnds) {
  t.pos = 30;
  WheelAccel::wheel(t, -100, 0, 5, {});
  EXPECT_EQ(t.moves.back().first, 0);
  CoClock::advance(1000);
  t.pos = 9'900;
  WheelAccel::wheel(t, 100, 0, 5, {});
  EXPECT_EQ(t.moves.back().first, 10'000);
}

TEST_F(Wheel, AnotherControllerStartsFromItsOwnPosition) {
  FakeTarget other;
  other.pos = 40;
  WheelAccel::wheel(t, 100, 0, 5, {});
  CoClock::advance(10);
  WheelAccel::wheel(other, 100, 0, 5, {});
  EXPECT_EQ(other.moves.back().first, 540);
}

TEST_F(Wheel, TrackpadJumpsWithoutAnimationAndPrintsTheDoubledDelta) {
  t.pos = 300;
  testing::internal::CaptureStdout();
  WheelAccel::trackpad(t, 10, 0, 5, {});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "track update - 20.0\n");
  ASSERT_EQ(t.moves.size(), 1u);
  EXPECT_EQ(t.moves[0], std::make_pair(qreal(200), false));
}

TEST_F(Wheel, EventsOlderThanTheIgnoreStampAreDropped) {
  const IgnoreTsFn ignore = [] { return std::optional<qint64>(5'000); };
  WheelAccel::wheel(t, 100, 4'999, 5, ignore);
  EXPECT_TRUE(t.moves.empty());
  WheelAccel::wheel(t, 100, 5'000, 5, ignore);
  EXPECT_EQ(t.moves.size(), 1u);
}

TEST_F(Wheel, UserScrollIsAllowedOnlyWhileAStepRunsOrAPointerIsDown) {
  struct Peek : FakeTarget {
    bool allowedDuring = false;
    void animateTo(qreal, int) override { allowedDuring = WheelAccel::userScrollAllowed(); }
  } peek;
  WheelAccel::wheel(peek, 100, 0, 5, {});
  EXPECT_TRUE(peek.allowedDuring);
  EXPECT_FALSE(WheelAccel::userScrollAllowed());
  WheelAccel::pointerDown(true);
  EXPECT_TRUE(WheelAccel::userScrollAllowed());
  WheelAccel::pointerDown(false);
}

TEST_F(Wheel, DesktopScrollPhysicsAcceptsUserOffsetsExactlyWhenTheAccelerationAllows) {
  EXPECT_FALSE(scrollPhysics(LayoutMode::mobile));
  const auto physics = scrollPhysics(LayoutMode::desktop);
  ASSERT_TRUE(physics);
  struct Peek : FakeTarget {
    const MyScrollableScrollPhysics *physics = nullptr;
    std::optional<bool> acceptedDuring;
    void jumpTo(qreal) override { acceptedDuring = physics->shouldAcceptUserOffset(); }
  } peek;
  peek.physics = &*physics;
  EXPECT_FALSE(physics->shouldAcceptUserOffset());
  testing::internal::CaptureStdout();  // the trackpad step prints its delta
  WheelAccel::trackpad(peek, -10, 0, 5, {});
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(peek.acceptedDuring, true);
  EXPECT_FALSE(physics->shouldAcceptUserOffset());  // the step is over
  WheelAccel::pointerDown(true);
  EXPECT_TRUE(physics->shouldAcceptUserOffset());
  WheelAccel::pointerDown(false);
  EXPECT_FALSE(physics->shouldAcceptUserOffset());
}

TEST_F(Wheel, RenderBoxTakesWheelEventsOverItsWholeArea) {
  RenderHost host;
  host.resize(100, 100);
  host.setRoot(std::make_unique<WheelAccelBox>(&t, 5, IgnoreTsFn{}, nullptr));
  PointerEvent e;
  e.kind = PointerKind::scroll;
  e.position = {50, 50};
  e.scrollDelta = {0, 100};
  EXPECT_TRUE(host.dispatchPointer(e));
  EXPECT_EQ(targets(), (std::vector<qreal>{500}));
}

TEST_F(Wheel, QtScrollAreaScrollsItsBarWithAcceleration) {
  QScrollArea area;
  auto *content = new QWidget;
  content->setFixedSize(100, 20'000);
  area.setWidget(content);
  area.resize(120, 200);
  area.show();
  wheelAccel(&area, 5);
  auto notch = [&] {
    QWheelEvent w(QPointF(10, 10), area.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area.viewport(), &w);
  };
  notch();
  CoClock::advance(50);
  notch();
  EXPECT_EQ(WheelAccel::lastTarget(), 2 * 5 * RenderHost::kWheelNotchPx);
  CoClock::advance(75);
  EXPECT_GT(area.verticalScrollBar()->value(), 0);
  EXPECT_LT(area.verticalScrollBar()->value(), WheelAccel::lastTarget());
  CoClock::advance(75);  // the animation of the second notch takes 150 ms
  EXPECT_EQ(area.verticalScrollBar()->value(), WheelAccel::lastTarget());
  QWheelEvent pan(QPointF(10, 10), area.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(0, -10),
                  QPoint(0, -12), Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
  testing::internal::CaptureStdout();
  QApplication::sendEvent(area.viewport(), &pan);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(area.verticalScrollBar()->value(), 2 * 5 * RenderHost::kWheelNotchPx + 100);
}

}  // namespace
