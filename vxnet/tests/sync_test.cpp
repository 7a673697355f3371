// The group synchroniser between devices of one account through the local server.
#include "sync_fixture.h"

#include "cobase/transport_error.h"
#include "testing/refused_port.h"

namespace {

TEST_F(SyncTest, TwoDevicesSynchroniseNotesAndConfiguration) {
  use("a");
  const qint64 localId = addNote("n1", "hello");
  EXPECT_LT(localId, 10000);
  inTxnVoid([&](Txn txn) { config->sconfigSave(txn, "memoTutorial", {{"gen", true}}); });
  sync();
  EXPECT_EQ(queued(), QStringList());
  EXPECT_GE(idOf("n1"), 10000);
  EXPECT_GE(inTxn([&](Txn txn) { return config->getSafeByName(txn, "memoTutorial")->rec.id; }), 10000);
  EXPECT_GT(personal().record.syncId, 0);
  EXPECT_EQ(storedSyncId(), personal().record.syncId);
  EXPECT_FALSE(personal().needsSync);
  EXPECT_EQ(notes->syncsDone, 1);

  use("b");
  sync();
  EXPECT_EQ(noteTexts(), (std::map<QString, QString>{{"n1", "hello"}}));
  EXPECT_EQ(inTxn([&](Txn txn) { return config->sconfigLoad(txn, "memoTutorial", Json::object()); }),
            (Json{{"gen", true}}));
  const qint64 id = idOf("n1");
  inTxnVoid([&](Txn txn) { notes->modify(txn, 0, id, "hello from b"); });
  sync();
  EXPECT_EQ(queued(), QStringList());

  use("a");
  sync();
  EXPECT_EQ(noteTexts(), (std::map<QString, QString>{{"n1", "hello from b"}}));
}

TEST_F(SyncTest, ANoteAddedElsewhereArrivesThroughTheNoticeAndAPull) {
  use("a");
  auto other = peer();
  other->addNote("from-peer", "hi");
  ASSERT_TRUE(waitFor([&] { return noteTexts().count("from-peer") == 1 && !data->syncing; }));
  EXPECT_EQ(noteTexts()["from-peer"], "hi");
  EXPECT_EQ(storedSyncId(), personal().record.syncId);
  // A notice of a sync id already reached starts nothing.
  flaky->posted.clear();
  Json notice = {
      {"type", "roomDataNoti"}, {"gid", 0}, {"syncId", personal().record.syncId}, {"dataId", 1}, {"uid", ""}};
  runTask(net->wsHandleData(QString::fromStdString(notice.dump())));
  EXPECT_EQ(flaky->posted, QStringList());
  // A notice for a group that is not known is refused.
  notice["gid"] = 424242;
  notice["syncId"] = 999;
  EXPECT_NE(errorOf(net->wsHandleData(QString::fromStdString(notice.dump()))), "no error");
}

TEST_F(SyncTest, AConcurrentModificationIsResolvedThroughMinusOneAndAPull) {
  use("a");
  addNote("n1", "base");
  sync();
  const qint64 id = idOf("n1");
  inTxnVoid([&](Txn txn) { notes->modify(txn, 0, id, "mine"); });
  auto other = peer();
  // The other device's change lands between this device's pull and its push.
  bool changed = false;
  flaky->beforePost = [&](const QString &type) {
    if (type != "actMd" || changed) return;
    changed = true;
    other->modifyNote(id, "n1", "theirs");
  };
  sync();
  const QStringList expected = {QStringLiteral("dataSync"), QStringLiteral("actMd"),
                                QStringLiteral("dataSync"), QStringLiteral("actMd")};
  EXPECT_EQ(flaky->posted.mid(flaky->posted.size() - 4), expected);
  EXPECT_EQ(queued(), QStringList());
  EXPECT_EQ(noteTexts()["n1"], "mine");
  EXPECT_EQ(other->notes()["n1"], "mine");
  // The other device's version is kept where the user can restore it.
  const QList<RecordComOld> olds = inTxn([&](Txn txn) { return db->oldQuery(txn, 0, id); });
  ASSERT_EQ(olds.size(), 1);
  EXPECT_EQ(Json::parse(olds[0].data.toStdString()), (Json{{"text", "theirs"}}));
  EXPECT_EQ(storedSyncId(), personal().record.syncId);
}

TEST_F(SyncTest, APulledDeletionAgainstALocalModificationKeepsBothAndMovesOn) {
  use("a");
  addNote("n1", "base");
  sync();
  const qint64 id = idOf("n1");
  inTxnVoid([&](Txn txn) { notes->modify(txn, 0, id, "edited here"); });
  auto other = peer();
  other->deleteNote(id);
  settle(*other);  // the notice of the deletion synchronises
  sync();
  EXPECT_EQ(queued(), QStringList());
  const qint64 newId = idOf("n1");
  EXPECT_GE(newId, 10000);
  EXPECT_NE(newId, id);
  EXPECT_EQ(noteTexts()["n1"], "edited here");
  EXPECT_EQ(other->notes(), (std::map<QString, QString>{{"n1", "edited here"}}));
  const QList<RecordComOld> olds = inTxn([&](Txn txn) { return db->oldQuery(txn, 0, id); });
  ASSERT_EQ(olds.size(), 1);
  EXPECT_EQ(Json::parse(olds[0].data.toStdString()), (Json{{"text", "edited here"}}));
  EXPECT_EQ(storedSyncId(), personal().record.syncId);
  sync();  // nothing left that stops the group
  EXPECT_EQ(queued(), QStringList());
}

TEST_F(SyncTest, ANoteSavedWhileItsUploadIsOnTheWireGoesUpAgain) {
  use("a");
  const qint64 localId = addNote("n1", "first");
  bool saved = false;
  flaky->beforePost = [&](const QString &type) {
    if (type != "actAd" || saved) return;
    saved = true;
    // The save takes its turn at once: no transaction is open while the command travels.
    inTxnVoid([&](Txn txn) { notes->modify(txn, 0, localId, "second"); });
  };
  sync();
  EXPECT_TRUE(saved);
  EXPECT_EQ(queued(), QStringList());
  EXPECT_EQ(peer()->notes(), (std::map<QString, QString>{{"n1", "second"}}));
}

TEST_F(SyncTest, ANoteAddedWhileTheGroupSyncsLeavesTheGroupNeedingASync) {
  use("a");
  addNote("n1", "first");
  bool added = false;
  flaky->beforePost = [&](const QString &type) {
    if (type != "actAd" || added) return;
    added = true;
    addNote("n2", "made meanwhile");  // not in the queue this run took
  };
  sync();
  EXPECT_TRUE(added);
  EXPECT_EQ(queued(), QStringList{"ki ad"});
  EXPECT_TRUE(personal().needsSync);
  sync();
  EXPECT_EQ(queued(), QStringList());
  EXPECT_EQ(peer()->notes(), (std::map<QString, QString>{{"n1", "first"}, {"n2", "made meanwhile"}}));
}

// A save made while a run of its group is on the wire (a notice's, the keep-alive's) asks for
// a synchronisation too: it shares the next run and succeeds once its change is on the server.
TEST_F(SyncTest, ARequestWhileARunIsOnTheWireSharesTheNextRunAndSucceeds) {
  use("a");
  addNote("n1", "first");
  std::optional<QCoro::Task<>> requests[2];
  flaky->beforePost = [&](const QString &type) {
    if (type != "actAd" || requests[0]) return;
    addNote("n2", "saved meanwhile");
    requests[0].emplace(personal().syncAll());
    requests[1].emplace(personal().syncAll());  // both share the one next run
  };
  sync();
  ASSERT_TRUE(requests[0] && requests[1]);
  EXPECT_EQ(errorOf(std::move(*requests[0])), "no error");
  EXPECT_EQ(errorOf(std::move(*requests[1])), "no error");
  EXPECT_EQ(queued(), QStringList());
  EXPECT_FALSE(data->syncing);
  EXPECT_EQ(peer()->notes(), (std::map<QString, QString>{{"n1", "first"}, {"n2", "saved meanwhile"}}));
  // One more run went up, once: each note was sent once.
  EXPECT_EQ(flaky->posted.count("actAd"), 2);
}

// The run a request waited for failed: the request reports that failure, and only that one.
TEST_F(SyncTest, ARequestSharingARunThatFailsReportsItsFailure) {
  use("a");
  addNote("n1", "first");
  std::optional<QCoro::Task<>> request;
  flaky->beforePost = [&](const QString &type) {
    if (type != "actAd" || request) return;
    addNote("n2", "saved meanwhile");
    request.emplace(personal().syncAll());
    flaky->loss = FlakyNet::Loss{"actAd", 0, false};  // the next run's upload of n2
  };
  sync();
  ASSERT_TRUE(request);
  EXPECT_EQ(errorOf(std::move(*request)), "test: the connection dropped");
  EXPECT_FALSE(data->syncing);
  sync();
  EXPECT_EQ(queued(), QStringList());
}

TEST_F(SyncTest, AConnectionDroppedMidSyncLeavesDatabaseAndMemoryAgreeing) {
  use("a");
  addNote("n1", "one");
  addNote("n2", "two");
  addNote("n3", "three");
  flaky->loss = FlakyNet::Loss{"actAd", 1, false};
  EXPECT_EQ(errorOf(personal().syncAllTxn()), "test: the connection dropped");
  EXPECT_FALSE(data->syncing);
  EXPECT_TRUE(personal().needsSync);
  EXPECT_EQ(storedSyncId(), personal().record.syncId);
  EXPECT_EQ(queued().size(), 2);
  int uploaded = 0;
  for (const char *n : {"n1", "n2", "n3"}) uploaded += idOf(n) >= 10000;
  EXPECT_EQ(uploaded, 1);
  sync();
  EXPECT_EQ(queued(), QStringList());
  EXPECT_EQ(peer()->notes(), (std::map<QString, QString>{{"n1", "one"}, {"n2", "two"}, {"n3", "three"}}));
  EXPECT_EQ(storedSyncId(), personal().record.syncId);
}

TEST_F(SyncTest, AConfigurationAddWhoseReplyWasLostIsNotUploadedTwice) {
  use("a");
  inTxnVoid([&](Txn txn) { config->doAdd(txn, "memoPinList", R"({"lst":[]})"); });
  flaky->loss = FlakyNet::Loss{"actAd", 0, true};
  EXPECT_EQ(errorOf(personal().syncAllTxn()), "test: the connection dropped before the reply");
  sync();
  EXPECT_EQ(queued(), QStringList());
  const qint64 id = inTxn([&](Txn txn) { return config->getSafeByName(txn, "memoPinList")->rec.id; });
  EXPECT_GE(id, 10000);
  use("b");
  sync();
  EXPECT_EQ(inTxn([&](Txn txn) { return config->getSafeByName(txn, "memoPinList")->rec.id; }), id);
}

TEST_F(SyncTest, ADuplicateConfigurationNameIsMergedNotAStop) {
  use("a");
  inTxnVoid([&](Txn txn) { config->doAdd(txn, "memoPinList", R"({"lst":["a"]})"); });
  sync();
  use("b");
  // Made here before the first pull: the same name as a's.
  inTxnVoid([&](Txn txn) { config->doAdd(txn, "memoPinList", R"({"lst":["b"]})"); });
  sync();
  EXPECT_EQ(queued(), QStringList());
  sync();
  use("a");
  sync();
  EXPECT_EQ(inTxn([&](Txn txn) { return config->sconfigLoad(txn, "memoPinList", Json::object()); }),
            (Json{{"lst", {"b"}}}));
}

TEST_F(SyncTest, ALostSessionIsRenewedAndTheSocketReopenedBeforeTheRetry) {
  use("a");
  addNote("n1", "x");
  flaky->loss = FlakyNet::Loss{"dataSync", 0, false, Json{{"err", "gone"}, {"key", "invalidSession"}}};
  sync();
  EXPECT_TRUE(net->connected());
  EXPECT_EQ(queued(), QStringList());
  EXPECT_TRUE(flaky->posted.contains("httpInit"));
  EXPECT_TRUE(flaky->posted.contains("loginCookie"));
  // A second refusal in the retry reaches the caller.
  addNote("n2", "y");
  flaky->loss = FlakyNet::Loss{"dataSync", 0, false, Json{{"err", "gone"}, {"key", "invalidSession"}}};
  flaky->beforePost = [&](const QString &type) {
    if (type == "loginCookie")
      flaky->loss = FlakyNet::Loss{"dataSync", 0, false, Json{{"err", "gone"}, {"key", "invalidSession"}}};
  };
  EXPECT_EQ(errorOf(personal().syncAll()), "gone");
}

TEST_F(SyncTest, AFailedHostLookupClosesTheSocketAndItReopens) {
  use("a");
  addNote("n1", "x");
  // The socket reopens by itself after the reconnect delay, which the manual clock moves past.
  CoClock::setManual(CoClock::nowMs());
  const QString base = net->current->base;
  net->current->base = QStringLiteral("http://nohost.invalid");  // the network lost its names
  try {
    runTask(personal().syncAll());
    ADD_FAILURE() << "the sync succeeded";
  } catch (const TransportError &e) {
    EXPECT_EQ(e.osError, kOsErrorHostLookup);
  }
  EXPECT_FALSE(data->syncing);
  EXPECT_FALSE(net->connected());
  EXPECT_EQ(queued(), QStringList{"ki ad"});
  net->current->base = base;
  EXPECT_TRUE(waitFor([&] {
    if (!net->connected()) CoClock::advance(100);
    return net->connected();
  }));
  CoClock::setReal();
  sync();
  EXPECT_EQ(queued(), QStringList());
}

TEST_F(SyncTest, OtherTransportFailuresLeaveTheSocketOpen) {
  use("a");
  addNote("n1", "x");
  const QString base = net->current->base;
  const RefusedPort down;
  net->current->base = down.httpBase();
  EXPECT_NE(errorOf(personal().syncAll()), "no error");
  EXPECT_TRUE(net->connected());
  net->current->base = base;
}

TEST_F(SyncTest, WithTheSocketClosedNothingIsSentAndTheGroupStillNeedsIt) {
  use("a");
  addNote("n1", "x");
  net->isNetInit = true;  // closed for good: no reconnect 5 s later
  runTask(net->wsClose());
  flaky->posted.clear();
  sync();
  EXPECT_EQ(flaky->posted, QStringList());
  EXPECT_TRUE(personal().needsSync);
  EXPECT_EQ(queued(), QStringList{"ki ad"});
}

}  // namespace
