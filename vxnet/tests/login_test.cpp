// The login step: the cookie login, the group list, and what a refusal or a failure leaves.
#include <gmock/gmock.h>

#include <QDir>

#include "cobase/while_alive.h"
#include "sync_fixture.h"

namespace {

class LoginTest : public SyncTest {
 protected:
  // Local data of every kind the sign-out clears: a note, a queued change, a work file.
  void fillLocalData() {
    addNote("kept", "text");
    writeFile(QDir(setting->workPath()).filePath("upload/file.bin"), "bytes");
  }
  bool localDataKept() {
    return noteTexts().count("kept") == 1 && queued() == QStringList{"ki ad"} &&
           QFile::exists(QDir(setting->workPath()).filePath("upload/file.bin")) &&
           setting->cfgInit().curServer().loginCookie.has_value();
  }
  Data::LoginResult loginStep() { return runTask(data->loginStep()); }
};

TEST_F(LoginTest, TheGroupListAddsListedGroupsAndRemovesUnlistedOnesWithTheirChanges) {
  use("a");
  inTxnVoid([&](Txn txn) {
    RecordGroup gone;
    gone.groupUid = 777;
    gone.name = "left";
    groupAdd(txn, gone);
    HistoryGroup h{777, 0};
    db->historyAdd(txn, DataType::ki, h, 5, "u5", HistoryAct::ad);
  });
  use("a");  // a restart loads the stored group
  ASSERT_NE(data->groupGetSafe(777), nullptr);
  EXPECT_EQ(loginStep(), Data::LoginResult::signedIn) << cl.console.toStdString();
  EXPECT_EQ(data->groupGetSafe(777), nullptr);
  EXPECT_EQ(queued(), QStringList());
  // The server lists its global group (owner 1), which is now stored.
  ASSERT_EQ(data->allGroups().size(), 2u);
  const Group &global = *data->allGroups()[1];
  EXPECT_EQ(global.record.ownerUid, 1);
  EXPECT_TRUE(global.present);
  const QList<RecordGroup> rows = inTxn([&](Txn txn) { return groupsLoad(txn); });
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].groupUid, global.uid());
  EXPECT_EQ(rows[0].syncId, global.record.syncId);
  EXPECT_EQ(global.record.syncId, global.serverSyncId);  // synchronised at once
}

TEST_F(LoginTest, OnlyARefusedCookieSignsOutAndClearsTheLocalData) {
  use("a");
  fillLocalData();
  struct Case {
    const char *name;
    FlakyNet::Loss loss;
  };
  const Case failures[] = {
      {"the login is lost on the way", {"loginCookie", 0, false}},
      {"the server fails the login", {"loginCookie", 0, false, std::nullopt, 500}},
      {"the group list is lost on the way", {"chatRoomReq", 0, false}},
  };
  for (const Case &c : failures) {
    SCOPED_TRACE(c.name);
    flaky->loss = c.loss;
    EXPECT_EQ(loginStep(), Data::LoginResult::failed);
    EXPECT_TRUE(localDataKept());
  }
  setting->cfgInit().curServer().loginCookie = QStringLiteral("not-a-cookie");
  EXPECT_EQ(loginStep(), Data::LoginResult::refused);
  EXPECT_FALSE(setting->cfgInit().curServer().loginCookie.has_value());
  EXPECT_EQ(noteTexts(), (std::map<QString, QString>{}));
  EXPECT_EQ(queued(), QStringList());
  EXPECT_FALSE(QFile::exists(QDir(setting->workPath()).filePath("upload/file.bin")));
  EXPECT_EQ(loginStep(), Data::LoginResult::noLogin);
}

// A restart drops the group data while the sign-out waits for a running transaction: the
// sign-out ends as gone when its turn comes, and clears neither the database nor the work
// folder for the group data that went. The next start signs in again.
TEST_F(LoginTest, TheGroupDataDroppedWhileTheSignOutWaitsForTheDatabaseClearsNothing) {
  use("a");
  fillLocalData();
  QObject gate;
  QCoro::Task<> running =
      db->trans([&](Txn) -> QCoro::Task<> { co_await whileAlive(&gate, &QObject::objectNameChanged); });
  QCoro::Task<> signOut = data->logoutClear();
  EXPECT_FALSE(signOut.isReady());
  kindsDrop();
  data.reset();
  gate.setObjectName(QStringLiteral("open"));
  runTask(std::move(running));
  ASSERT_TRUE(waitFor([&] { return signOut.isReady(); }));
  EXPECT_THAT(errorOf(std::move(signOut)), testing::HasSubstr("went"));
  use("a");
  EXPECT_EQ(noteTexts().count("kept"), 1u);
  EXPECT_TRUE(QFile::exists(QDir(setting->workPath()).filePath("upload/file.bin")));
}

}  // namespace
