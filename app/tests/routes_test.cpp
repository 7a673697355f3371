#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include "app/guarded.h"
#include "app/routes.h"
#include "testing/run_task.h"
#include "testing/wait_for.h"

namespace {

RouteTable sampleTable() {
  RouteTable table;
  auto label = [](const RouteArgs &args) { return new QLabel(args.name); };
  table.define("main", label);
  table.define("publish/:sid", label, {"sid"});
  table.define("setting/publish", label, {"sid"});
  table.define("note", label);
  return table;
}

struct MatchCase {
  const char *path;
  const char *name;  // null: no route
  QMap<QString, QString> params;
};

TEST(RouteTable, MatchesPatternsAndQueryParameters) {
  const RouteTable table = sampleTable();
  const MatchCase cases[] = {
      {"main", "main", {}},
      {"/main/", "main", {}},
      {"publish/abc", "publish/:sid", {{"sid", "abc"}}},
      {"publish/abc?sid=other", "publish/:sid", {{"sid", "abc"}}},  // the path's own wins
      {"publish", nullptr, {}},
      {"publish/a/b", nullptr, {}},
      {"setting/publish?sid=7", "setting/publish", {{"sid", "7"}}},
      {"setting/publish", nullptr, {}},  // a required parameter is missing
      {"setting/publish?sid=", nullptr, {}},
      {"note?sid=3&lineId=12&sid=9", "note", {{"sid", "3"}, {"lineId", "12"}}},  // first value
      {"note?searchStr=a%20b%26c", "note", {{"searchStr", "a b&c"}}},
      {"nowhere", nullptr, {}},
  };
  for (const MatchCase &c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<RouteArgs> args = table.match(c.path);
    if (!c.name) {
      EXPECT_FALSE(args);
      EXPECT_EQ(table.build(c.path), nullptr);
      continue;
    }
    ASSERT_TRUE(args);
    EXPECT_EQ(args->name, c.name);
    EXPECT_EQ(args->params, c.params);
  }
}

struct NavigatorFixture : ::testing::Test {
  RouteTable table = sampleTable();
  std::unique_ptr<AppNavigator> nav = std::make_unique<AppNavigator>(&table);
  QStringList events;

  void SetUp() override {
    QObject::connect(nav.get(), &AppNavigator::didPush, [this](const QString &n) { events << "push " + n; });
    QObject::connect(nav.get(), &AppNavigator::didPop, [this](const QString &n, const QString &below) {
      events << "pop " + n + " to " + below;
    });
    ASSERT_TRUE(nav->setRoot("main"));
  }
  /// Runs `action` once the pushed screen is showing.
  void later(std::function<void()> action) { QTimer::singleShot(0, nav.get(), std::move(action)); }
};

TEST_F(NavigatorFixture, PushAnswersWithThePoppedValue) {
  later([this] {
    EXPECT_EQ(nav->currentName(), "publish/:sid");
    EXPECT_TRUE(nav->pop(42));
  });
  EXPECT_EQ(runTask(nav->push("publish/x")), QVariant(42));
  EXPECT_EQ(nav->depth(), 1);
  EXPECT_EQ(events, (QStringList{"push main", "push publish/:sid", "pop publish/:sid to main"}));
  EXPECT_FALSE(nav->pop());  // the bottom screen stays
}

TEST_F(NavigatorFixture, ScreensThatGoWithoutAnAnswerSayDismissed) {
  later([this] { delete nav->currentWidget(); });
  EXPECT_EQ(runTask(nav->push("note?sid=1")), kRouteDismissed);
  EXPECT_EQ(nav->currentName(), "main");

  later([this] { nav.reset(); });
  EXPECT_EQ(runTask(nav ? nav->push("note") : QCoro::Task<QVariant>()), kRouteDismissed);

  // A path without a route answers at once and shows nothing.
  nav = std::make_unique<AppNavigator>(&table);
  EXPECT_EQ(runTask(nav->push("nowhere")), kRouteDismissed);
  EXPECT_EQ(nav->depth(), 0);
}

TEST_F(NavigatorFixture, SetRootReplacesEveryScreenAndDismissesTheirCallers) {
  QVariant answer;
  auto waiting = [&]() -> QCoro::Task<> {
    QString path = QStringLiteral("note");
    const QVariant got = co_await nav->push(std::move(path));
    answer = got;
  };
  appSpawn(waiting());
  EXPECT_EQ(nav->depth(), 2);
  ASSERT_TRUE(nav->setRoot("publish/p"));
  EXPECT_EQ(nav->depth(), 1);
  EXPECT_EQ(nav->currentName(), "publish/:sid");
  // The caller resumes through the event loop, never inside setRoot.
  EXPECT_FALSE(answer.isValid());
  waitFor([&] { return answer.isValid(); });
  EXPECT_EQ(answer, kRouteDismissed);
}

TEST(GuardedZone, ErrorsOfDetachedTasksReachTheHandler) {
  QStringList seen;
  const GuardedHandler before = appSetGuardedHandler([&](const std::exception &e) { seen << e.what(); });
  auto failsAtOnce = []() -> QCoro::Task<> {
    throw std::runtime_error("at once");
    co_return;
  };
  auto failsLater = []() -> QCoro::Task<> {
    const std::chrono::milliseconds pause(1);
    co_await QCoro::sleepFor(pause);
    throw std::runtime_error("after a wait");
  };
  appSpawn(failsAtOnce());
  appSpawn(failsLater());
  EXPECT_EQ(seen, QStringList{"at once"});
  QEventLoop loop;
  QTimer::singleShot(5'000, &loop, &QEventLoop::quit);
  appSetGuardedHandler([&](const std::exception &e) {
    seen << e.what();
    loop.quit();
  });
  loop.exec();
  EXPECT_EQ(seen, (QStringList{"at once", "after a wait"}));
  // A handler that fails itself is dropped, not thrown into the event loop.
  appSetGuardedHandler([](const std::exception &) { throw std::logic_error("handler"); });
  EXPECT_NO_THROW(appSpawn(failsAtOnce()));
  appSetGuardedHandler(before);
}

}  // namespace
