// The club page in the running application: route "clubs" from the main screen shows the club
// area over the signed-in connection, and back leaves it.
#include <gtest/gtest.h>

#include "app/club/club_room_w.h"
#include "app/guarded.h"
#include "app/tests/app_core_fixture.h"

namespace {

using ClubPageTest = AppCoreTest;

TEST_F(ClubPageTest, TheRouteShowsTheClubListOfTheSignedInUser) {
  appRestart(&view, RunType::autotest);
  QString failure;
  MyMain *main = signInToMainScreen(
      QStringLiteral("clubs%1@example.org").arg(QCoreApplication::applicationPid()), true, failure);
  ASSERT_TRUE(main) << failure.toStdString();
  AppNavigator *nav = appRoot()->navigator();
  appSpawn([](AppNavigator *nav) -> QCoro::Task<> {
    const QString path = QStringLiteral("clubs");
    co_await nav->push(path);
  }(nav));
  QPointer<ClubRoomW> area;
  ASSERT_TRUE(waitFor([&] { return (area = nav->findChild<ClubRoomW *>()) != nullptr; }));
  EXPECT_EQ(nav->currentName(), "clubs");
  ASSERT_TRUE(waitFor([&] { return area && area->state().myClubs.has_value(); }));
  EXPECT_TRUE(area->state().myClubs->empty());
  EXPECT_TRUE(area->findChild<QWidget *>("club/list"));
}

}  // namespace
