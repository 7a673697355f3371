// The shell's small parts without a server: the error hook, the hot-key layer, the snack bar,
// the window-ready signal and hiding to a tray that is not there.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTest>

#include "app/app_key.h"
#include "app/guarded.h"
#include "app/hot_key.h"
#include "app/push_message.h"
#include "app/window_ready.h"
#include "cobase/ml.h"
#include "coui/cu.h"
#include "testing/run_task.h"
#include "testing/test_log.h"
#include "testing/test_paths.h"
#include "testing/wait_for.h"

namespace {

TEST(ErrorHook, AnAssertionIsOnlyLoggedAndAnyOtherErrorReachesTheErrorHook) {
  QWidget window;
  window.show();
  cuDevSet(true, [&] { return &window; });
  {
    CaptureCl log;
    appGuard([] { throw AssertionFailure("index out of range"); });
    EXPECT_EQ(cuTopDialog(&window), nullptr);
    EXPECT_TRUE(log.console.contains("onError")) << log.console.toStdString();
    EXPECT_TRUE(log.console.contains("assertion"));
    EXPECT_TRUE(log.console.contains("index out of range"));
  }
  appGuard([] { throw std::runtime_error("handler failed"); });
  CuDialog *dialog = cuTopDialog(&window);
  ASSERT_NE(dialog, nullptr);
  QStringList texts;
  for (QLabel *l : dialog->findChildren<QLabel *>()) texts << l->text();
  EXPECT_TRUE(texts.contains("Error")) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains("An error has occurred"));
  EXPECT_TRUE(texts.join('|').contains("handler failed"));
  dialog->closeWith();
  cuDevSet(false, {});
}

TEST(ErrorHook, OutsideDeveloperDebuggingAPlainErrorIsLoggedUnderOnExc) {
  cuDevSet(false, [] { return nullptr; });
  CaptureCl log;
  appGuard([] { throw std::runtime_error("quiet failure"); });
  EXPECT_TRUE(log.console.contains("onExc"));
  EXPECT_TRUE(log.console.contains("quiet failure"));
}

TEST(GlobalHotKeys, StoredKeysBecomeKeyCombinations) {
  struct Case {
    const char *key;
    QStringList modifiers;
    std::optional<QKeyCombination> expected;
  };
  const Case cases[] = {
      {"keyZ", {"alt"}, QKeyCombination(Qt::AltModifier, Qt::Key_Z)},
      {"digit7", {"control", "shift"}, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_7)},
      {"f12", {}, QKeyCombination(Qt::Key_F12)},
      {"space", {"meta"}, QKeyCombination(Qt::MetaModifier, Qt::Key_Space)},
      {"keyA", {"fn"}, std::nullopt},
      {"numpadAdd", {}, std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GlobalHotKeys::combination(HotKey{c.key, c.modifiers}), c.expected);
  }
}

TEST(GlobalHotKeys, ARegisteredKeyIsHeardInAnyWindowUntilAllAreUnregistered) {
  GlobalHotKeys &keys = GlobalHotKeys::g();
  keys.unregisterAll();
  int pressed = 0;
  ASSERT_TRUE(keys.registerKey(HotKey::defaultKey(), [&] { ++pressed; }));
  QWidget window;
  window.show();
  QTest::keyClick(&window, Qt::Key_Z, Qt::AltModifier);
  QTest::keyClick(&window, Qt::Key_Z);  // without Alt: not the hot key
  EXPECT_EQ(pressed, 1);
  keys.unregisterAll();
  QTest::keyClick(&window, Qt::Key_Z, Qt::AltModifier);
  EXPECT_EQ(pressed, 1);
}

TEST(SnackBar, ANewSnackBarReplacesTheShownOneAndNeedsAFrame) {
  AppKey &key = AppKey::g();
  key.init();
  EXPECT_THROW(key.showSnackBar("nowhere"), std::runtime_error);
  QWidget frame;
  frame.resize(400, 300);
  frame.show();
  key.scaffoldMsgKey = &frame;
  key.showSnackBar("first");
  QPointer<QLabel> first = key.snackBar();
  key.showSnackBar("Logout");
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(key.snackBar(), nullptr);
  EXPECT_EQ(key.snackBar()->text(), "Logout");
  EXPECT_EQ(frame.findChildren<QLabel *>("snackBar").size(), 1);
  EXPECT_GT(key.snackBar()->y(), 200);  // at the bottom of the frame
  key.init();
  EXPECT_EQ(frame.findChildren<QLabel *>("snackBar").size(), 0);
}

TEST(WindowReady, AWaitEndsWhenTheWindowIsReadyAndEveryLaterOneAtOnce) {
  WindowReady &ready = WindowReady::g();
  if (!ready.isDone()) {
    bool waited = false;
    appSpawn([](bool &waited) -> QCoro::Task<> {
      co_await WindowReady::g().wait();
      waited = true;
    }(waited));
    EXPECT_FALSE(waited);
    ready.complete();
    // The waiting task resumes from the event loop, not inside complete().
    waitFor([&] { return waited; });
    EXPECT_TRUE(waited);
  }
  ready.complete();
  EXPECT_TRUE(ready.isDone());
  runTask(ready.wait());
}

}  // namespace

namespace {

TEST(PushMessage, NamesTheRoomOfItsRecordOrItsGroupUid) {
  struct Case {
    QVariantMap data;
    std::optional<qint64> room;
  };
  const Case cases[] = {
      {{{"rec", R"({"groupUid":42,"id":7})"}}, 42},
      {{{"rec", QVariant()}}, std::nullopt},
      {{{"groupUid", "17"}}, 17},
  };
  for (const Case &c : cases) EXPECT_EQ(pushMessageRoom(c.data), c.room);
  EXPECT_THROW(pushMessageRoom({{"groupUid", "x1"}}), std::runtime_error);
  EXPECT_THROW(pushMessageRoom({}), std::runtime_error);
  EXPECT_THROW(pushMessageRoom({{"rec", R"({"id":7})"}}), std::runtime_error);

  PushMessages::g().setOpening({{"groupUid", "3"}});
  EXPECT_TRUE(PushMessages::g().takeOpening());
  EXPECT_FALSE(PushMessages::g().takeOpening());  // read once
}

}  // namespace

// The assets shipped beside the program: the tray icon in its three sizes, and the Korean
// translation table, which loads and translates the screens' texts.
TEST(Assets, TheTrayIconAndTheTranslationTableLoad) {
  const QIcon icon(QString::fromUtf8(vxTestPath("VX_APP_DATA_DIR")) + "/main.ico");
  for (const int size : {16, 32, 48}) {
    const QImage image = icon.pixmap(size, size).toImage();
    ASSERT_EQ(image.width(), size);
    EXPECT_GT(qAlpha(image.pixel(size / 2, size / 8)), 200) << size;  // the square is opaque
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;                  // its corners are round
  }
  QFile table(QString::fromUtf8(vxTestPath("VX_APP_DATA_DIR")) + "/ko.json");
  ASSERT_TRUE(table.open(QIODevice::ReadOnly));
  mlInit(QStringLiteral("ko"), table.readAll());
  EXPECT_EQ(ml(QStringLiteral("Logout")), QStringLiteral("로그아웃"));
  EXPECT_EQ(ml(QStringLiteral("A text nobody translated")), QStringLiteral("A text nobody translated"));
  mlInit(QStringLiteral("en"), "[]");
}
