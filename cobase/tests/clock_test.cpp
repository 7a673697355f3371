#include "cobase/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ManualClock : ::testing::Test {
  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override { CoClock::setReal(); }
};

TEST_F(ManualClock, TimeStandsStillUntilAdvanced) {
  EXPECT_EQ(CoClock::nowMs(), 1'000'000);
  CoClock::advance(250);
  EXPECT_EQ(CoClock::nowMs(), 1'000'250);
  EXPECT_EQ(CoClock::nowSec(), 1000);
}

TEST_F(ManualClock, TimersFireInDeadlineOrderAtTheirOwnTime) {
  std::vector<std::pair<char, qint64>> fired;
  CoTimer a, b;
  a.setSingleShot(true);
  b.setSingleShot(true);
  QObject::connect(&a, &CoTimer::timeout, [&] { fired.push_back({'a', CoClock::nowMs()}); });
  QObject::connect(&b, &CoTimer::timeout, [&] { fired.push_back({'b', CoClock::nowMs()}); });
  a.start(300);
  b.start(100);
  CoClock::advance(299);
  ASSERT_EQ(fired.size(), 1u);
  CoClock::advance(1);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0], std::make_pair('b', qint64(1'000'100)));
  EXPECT_EQ(fired[1], std::make_pair('a', qint64(1'000'300)));
  EXPECT_FALSE(a.isActive());
}

TEST_F(ManualClock, PeriodicTimerRepeatsAndStopCancels) {
  int count = 0;
  CoTimer t;
  QObject::connect(&t, &CoTimer::timeout, [&] { ++count; });
  t.start(100);
  CoClock::advance(350);
  EXPECT_EQ(count, 3);
  t.stop();
  CoClock::advance(1000);
  EXPECT_EQ(count, 3);
}

TEST_F(ManualClock, RestartPushesTheDeadline) {
  int count = 0;
  CoTimer t;
  t.setSingleShot(true);
  QObject::connect(&t, &CoTimer::timeout, [&] { ++count; });
  t.start(100);
  CoClock::advance(80);
  t.start(100);
  CoClock::advance(80);
  EXPECT_EQ(count, 0);
  CoClock::advance(20);
  EXPECT_EQ(count, 1);
}

TEST_F(ManualClock, SingleShotSkipsADestroyedContext) {
  int count = 0;
  auto *ctx = new QObject;
  CoTimer::singleShot(50, ctx, [&] { ++count; });
  CoTimer::singleShot(50, nullptr, [&] { ++count; });
  delete ctx;
  CoClock::advance(100);
  EXPECT_EQ(count, 1);
}

TEST_F(ManualClock, DestroyedTimerNeverFires) {
  int count = 0;
  {
    CoTimer t;
    QObject::connect(&t, &CoTimer::timeout, [&] { ++count; });
    t.start(10);
  }
  CoClock::advance(100);
  EXPECT_EQ(count, 0);
}

}  // namespace
