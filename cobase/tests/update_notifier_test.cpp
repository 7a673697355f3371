#include "cobase/update_notifier.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

namespace {

struct Screen {
  int refreshed = 0;
  void uiRefresh() { ++refreshed; }
};

TEST(UpdateNotifierTest, CallsOwnersInRegistrationOrderAndTheirCallbacksInTurn) {
  UpdateNotifier<int> notifier;
  QStringList calls;
  int a = 0, b = 0;
  notifier.noti(1);  // no owners: nothing happens
  notifier.reg(&a, [&](const int &v) { calls << QString("a1:%1").arg(v); });
  notifier.reg(&b, [&](const int &v) { calls << QString("b:%1").arg(v); });
  notifier.reg(&a, [&](const int &v) { calls << QString("a2:%1").arg(v); });
  notifier.noti(7);
  EXPECT_EQ(calls, (QStringList{"a1:7", "a2:7", "b:7"}));

  calls.clear();
  notifier.unreg(&a);
  notifier.noti(8);
  EXPECT_EQ(calls, QStringList{"b:8"});

  calls.clear();
  notifier.reg(&a, [&](const int &v) { calls << QString("a3:%1").arg(v); });  // now last
  notifier.noti(9);
  EXPECT_EQ(calls, (QStringList{"b:9", "a3:9"}));
}

TEST(UpdateNotifierTest, RegUiRebuildsTheStateWhateverTheValue) {
  UpdateNotifier<QString> notifier;
  Screen screen;
  notifier.regUi(&screen);
  notifier.noti("x");
  notifier.noti("y");
  EXPECT_EQ(screen.refreshed, 2);
  notifier.unreg(&screen);
  notifier.noti("z");
  EXPECT_EQ(screen.refreshed, 2);
  EXPECT_TRUE(notifier.empty());
}

TEST(UpdateNotifierTest, ACallbackThatUnregistersOrFailsLeavesTheTableWhole) {
  UpdateNotifier<int> notifier;
  int a = 0, b = 0, later = 0;
  notifier.reg(&a, [&](const int &) { notifier.unreg(&a); notifier.unreg(&b); });
  notifier.reg(&b, [&](const int &) { ++later; });
  notifier.noti(1);
  EXPECT_EQ(later, 1);  // this notification still reaches b
  notifier.noti(2);
  EXPECT_EQ(later, 1);

  notifier.reg(&a, [](const int &) { throw std::runtime_error("callback failed"); });
  notifier.reg(&b, [&](const int &) { ++later; });
  EXPECT_THROW(notifier.noti(3), std::runtime_error);
  EXPECT_EQ(later, 1);  // the failure ended the notification
}

}  // namespace
