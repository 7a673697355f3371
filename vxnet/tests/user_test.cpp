// The signed-in user and the known users.
#include "vxnet/user.h"
#include "sync_fixture.h"

namespace {

TEST(UserIds, OnlyUserIdsParse) {
  struct Case {
    const char *id;
    qint64 uid;
  };
  const Case cases[] = {{"u.1234", 1234}, {"g.1234", -1}, {"x.5", -1},
                        {"u.", -1},       {"u.12a", -1},  {"1234", -1}};
  for (const Case &c : cases) EXPECT_EQ(User::parseUid(c.id), c.uid) << c.id;
}

class UserTest : public SyncTest {
 protected:
  void useWithUser() {
    use("a");
    user = std::make_unique<User>();
    inTxnVoid([&](Txn txn) { user->initUser(txn); });
  }
  void TearDown() override {
    user.reset();
    SyncTest::TearDown();
  }
  std::unique_ptr<User> user;
};

TEST_F(UserTest, TheCookieLoginNamesMeAndStoresOnlyWhatChanged) {
  useWithUser();
  EXPECT_EQ(user->me.uid, -1);
  const CfgServer &login = setting->cfgInit().curServer();
  runTask(data->cookieLogin(*login.loginEmail, *login.loginCookie));
  EXPECT_EQ(user->me.uid, data->uid);
  EXPECT_EQ(user->me.email, email);
  EXPECT_EQ(user->me.nick, "nick");
  User again;
  inTxnVoid([&](Txn txn) { again.initUser(txn); });
  EXPECT_EQ(again.me.uid, data->uid);
  EXPECT_EQ(again.me.email, email);
  EXPECT_EQ(runTask(user->userGetRemote(user->me.strUid(), 0)), "nick");  // no command
  EXPECT_EQ(runTask(user->userGetRemote("x.5", 0)), "Invalid user[x.5]");
  EXPECT_THROW(user->userGet("x.5"), ErrorMsg);
}

TEST_F(UserTest, AFriendNoLongerListedLeavesAndContactsStay) {
  useWithUser();
  inTxnVoid([&](Txn txn) {
    userAdd(txn, RecordUser{50, "f", "", 0, "f@x.org", "friend"});
    userAdd(txn, RecordUser{60, "c", "", 0, "c@x.org", "contact"});
    user->reloadFromDb(txn);
  });
  std::vector<qint64> announced;
  user->notifier.reg(this, [&](const RecordUser &u) { announced.push_back(u.uid); });
  runTask(user->friendSyncTxn());  // the server lists no friend
  EXPECT_EQ(announced, (std::vector<qint64>{50}));
  ASSERT_EQ(user->users.size(), 1);
  EXPECT_EQ(user->users[0].uid, 60);
  EXPECT_EQ(inTxn([&](Txn txn) { return userLoadAll(txn); }).size(), 1);
}

TEST_F(UserTest, AStoredRightsTextThatIsNoMapFailsTheStart) {
  use("a");
  inTxnVoid([&](Txn txn) { db->lconfigUpdateStr(txn, LConfigItem::right, QStringLiteral("[1]")); });
  user = std::make_unique<User>();
  EXPECT_THROW(inTxnVoid([&](Txn txn) { user->initUser(txn); }), std::runtime_error);
}

}  // namespace
