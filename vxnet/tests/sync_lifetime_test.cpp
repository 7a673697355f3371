// A group, or the whole group data, dropped while its synchronisation waits on the server: the
// run and the requests sharing it end without touching what went, and later runs work.
#include <gmock/gmock.h>

#include "sync_fixture.h"

namespace {

using testing::HasSubstr;

class SyncLifetimeTest : public SyncTest {
 protected:
  // Starts a run of `group` that waits on the server with its pull, and a request that shares
  // the group's next run.
  void startHeldRun(Group &group) {
    flaky->hold = "dataSync";
    run.emplace(group.syncAll());
    ASSERT_TRUE(waitFor([&] { return flaky->held == 1; }));
    waiter.emplace(group.syncAll());
  }
  // Lets the held pull go on and waits until both requests have ended.
  void releaseAndExpectBothEnded() {
    flaky->hold.reset();
    ASSERT_TRUE(waitFor([&] { return run->isReady() && waiter->isReady(); }));
    EXPECT_THAT(errorOf(std::move(*run)), HasSubstr("went"));
    EXPECT_THAT(errorOf(std::move(*waiter)), HasSubstr("went"));
  }

  std::optional<QCoro::Task<>> run;
  std::optional<QCoro::Task<>> waiter;
};

TEST_F(SyncLifetimeTest, AGroupDroppedByTheGroupListDuringItsRunEndsItAndTheOthersSyncOn) {
  use("a");
  inTxnVoid([&](Txn txn) {
    RecordGroup gone;
    gone.groupUid = 777;  // not on the server's list
    gone.name = "left";
    groupAdd(txn, gone);
  });
  use("a");  // a restart loads the stored group
  Group *group = data->groupGetSafe(777);
  ASSERT_NE(group, nullptr);
  startHeldRun(*group);
  // The group list drops the group, then waits for the turn the held run has.
  QCoro::Task<> list = data->groupListSyncTxn();
  ASSERT_TRUE(waitFor([&] { return data->groupGetSafe(777) == nullptr; }));
  releaseAndExpectBothEnded();
  runTask(std::move(list));  // the turn came back: the remaining groups synchronised
  EXPECT_FALSE(data->syncing);
  addNote("after", "text");
  sync();
  EXPECT_EQ(peer()->notes().count("after"), 1u);
}

TEST_F(SyncLifetimeTest, TheGroupDataDroppedDuringARunEndsItAndTheNextStartSyncs) {
  use("a");
  addNote("kept", "text");
  startHeldRun(personal());
  // A sign-out or a restart drops the core while the pull waits on the server.
  kindsDrop();
  data.reset();
  releaseAndExpectBothEnded();
  use("a");
  sync();
  EXPECT_EQ(peer()->notes(), (std::map<QString, QString>{{"kept", "text"}}));
  EXPECT_EQ(queued(), QStringList());
}

// A restart drops the group data while the sign-in waits on the server, at the cookie login or
// at the group list: the login step ends as gone without touching it, and the next start signs
// in and syncs.
TEST_F(SyncLifetimeTest, TheGroupDataDroppedDuringTheSignInEndsItAndTheNextStartSyncs) {
  for (const char *held : {"loginCookie", "chatRoomReq"}) {
    SCOPED_TRACE(held);
    use("a");
    flaky->hold = held;
    QCoro::Task<Data::LoginResult> login = data->loginStep();
    ASSERT_TRUE(waitFor([&] { return flaky->held == 1; }));
    kindsDrop();
    data.reset();
    flaky->hold.reset();
    EXPECT_THAT(errorOf(std::move(login)), HasSubstr("went"));
    use("a");
    EXPECT_EQ(runTask(data->loginStep()), Data::LoginResult::signedIn);
    addNote(held, "text");
    sync();
    EXPECT_EQ(peer()->notes().count(held), 1u);
  }
}

// The database closed and opened again (a restart of the store) while an upload is on the
// wire: the reply goes into the database there is now, and nothing stays queued.
TEST_F(SyncLifetimeTest, ADatabaseReopenedWhileAnUploadTravelsTakesItsReply) {
  use("a");
  addNote("sent", "text");
  flaky->hold = "actAd";
  QCoro::Task<> push = personal().syncAll();
  ASSERT_TRUE(waitFor([&] { return flaky->held == 1; }));
  // The new one opens before the old one goes, so it stands at another address.
  auto reopened = std::make_unique<Db>();
  runTask(reopened->initSqlite(setting->cfgInit().serverName, false));
  db = std::move(reopened);
  flaky->hold.reset();
  runTask(std::move(push));
  EXPECT_EQ(queued(), QStringList());
  EXPECT_EQ(peer()->notes(), (std::map<QString, QString>{{"sent", "text"}}));
  EXPECT_EQ(storedSyncId(), personal().record.syncId);
}

// The database gone while the pull waits on the server: the run ends as gone and touches
// nothing; with the database back, the next run pulls what the other device sent.
TEST_F(SyncLifetimeTest, TheDatabaseGoneWhileThePullWaitsEndsTheRunAndTheNextOneSyncs) {
  use("a");
  peer()->addNote("pulled", "text");
  flaky->hold = "dataSync";
  QCoro::Task<> pull = personal().syncAll();
  ASSERT_TRUE(waitFor([&] { return flaky->held == 1; }));
  db.reset();
  flaky->hold.reset();
  EXPECT_THAT(errorOf(std::move(pull)), HasSubstr("went"));
  db = std::make_unique<Db>();
  runTask(db->initSqlite(setting->cfgInit().serverName, false));
  sync();
  EXPECT_EQ(noteTexts(), (std::map<QString, QString>{{"pulled", "text"}}));
}

}  // namespace
