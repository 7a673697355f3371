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
  notifier.reg(&a, [&](const int &) {
    notifier.unreg(&a);
    notifier.unreg(&b);
  });
  notifier.reg(&b, [&](const int &) { ++later; });
  notifier.noti(1);
  EXPECT_EQ(later, 0);  // b was removed before its turn came
  notifier.noti(2);
  EXPECT_EQ(later, 0);

  notifier.reg(&a, [](const int &) { throw std::runtime_error("callback failed"); });
  notifier.reg(&b, [&](const int &) { ++later; });
  EXPECT_THROW(notifier.noti(3), std::runtime_error);
  EXPECT_EQ(later, 0);  // the failure ended the notification
}

// A screen that an earlier callback closes must not hear the rest of the notice: its callbacks
// would reach a destroyed object. One added during the notice hears only the next one.
TEST(UpdateNotifierTest, AnOwnerRemovedDuringANoticeIsNeverCalled) {
  struct Case {
    const char *name;
    bool removeOwnSecond;  // the owner removes itself in its first callback
    bool registerAgain;    // the removed owner registers anew at the same address
    QStringList calls;
  };
  const Case cases[] = {
      {"another owner removed", false, false, {"closer"}},
      {"removed and registered again", false, true, {"closer"}},
      {"its own later callback", true, false, {"closer", "screen1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UpdateNotifier<int> notifier;
    QStringList calls;
    int closer = 0, screen = 0;
    notifier.reg(&closer, [&](const int &v) {
      calls << "closer";
      if (v != 1) return;
      if (!c.removeOwnSecond) notifier.unreg(&screen);
      if (c.registerAgain) notifier.reg(&screen, [&](const int &) { calls << "new screen"; });
    });
    notifier.reg(&screen, [&](const int &) {
      calls << "screen1";
      if (c.removeOwnSecond) notifier.unreg(&screen);
    });
    notifier.reg(&screen, [&](const int &) { calls << "screen2"; });
    notifier.noti(1);
    EXPECT_EQ(calls, c.calls);
    if (c.registerAgain) {
      calls.clear();
      notifier.noti(2);
      EXPECT_EQ(calls, (QStringList{"closer", "new screen"}));
    }
  }
}

}  // namespace
