#include "store_fixture.h"

namespace {

using L = LConfigItem;

class DbLconfigTest : public StoreTest {
 protected:
  std::optional<QString> raw(const LConfigItem &key) {
    return inTxn([&](Txn txn) { return db->lconfigGetStr(txn, key, std::nullopt); });
  }
  Json backupFile() { return Json::parse(readFile(dataFile("lcfg.json")).toStdString()); }
};

TEST_F(DbLconfigTest, ValueFormsRoundTrip) {
  start();
  inTxnVoid([&](Txn txn) {
    db->lconfigUpdateBool(txn, L::winTrans, true);
    db->lconfigUpdateLong(txn, L::winTransVal, -250);
    db->lconfigUpdateDouble(txn, L::noteTreeWidth, 250);
    db->lconfigUpdateDouble(txn, L::noteListWidth, 0.1);
    db->lconfigUpdateList(txn, Json::array({"a", "b"}));
    db->lconfigUpdateStr(txn, L::userName, "kim");
  });
  EXPECT_EQ(raw(L::winTrans), "1");
  EXPECT_EQ(raw(L::winTransVal), "-250");
  EXPECT_EQ(raw(L::noteTreeWidth), "250.0");
  EXPECT_EQ(raw(L::noteListWidth), "0.1");
  EXPECT_EQ(raw(L::notesFolding), R"(["a","b"])");
  inTxnVoid([&](Txn txn) {
    EXPECT_TRUE(db->lconfigGetBool(txn, L::winTrans, false));
    EXPECT_EQ(db->lconfigGetLong(txn, L::winTransVal, 0), -250);
    EXPECT_EQ(db->lconfigGetDouble(txn, L::noteTreeWidth, 0), 250.0);
    EXPECT_EQ(db->lconfigGetList(txn, Json::array()), Json::array({"a", "b"}));
    EXPECT_EQ(db->lconfigGetLong(txn, L::syncId, 7), 7);  // no row: the default
    db->lconfigUpdateStr(txn, L::userName, "yes");
    EXPECT_FALSE(db->lconfigGetBool(txn, L::userName, true));  // only "1" is true
    db->lconfigUpdateStr(txn, L::userName, std::nullopt);
    EXPECT_EQ(db->lconfigGetStr(txn, L::userName, "dflt"), "dflt");
    EXPECT_THROW(db->lconfigGetLong(txn, L::noteTreeWidth, 0), std::runtime_error);  // "250.0"
  });
  // Outside prod nothing touches the backup.
  EXPECT_FALSE(QFile::exists(dataFile("lcfg.json")));
  EXPECT_FALSE(raw(L::bkMark));
}

TEST_F(DbLconfigTest, BackupMirrorsBackedUpKeysAndRestoresOnceIntoANewDatabase) {
  Single::runType = RunType::prod;
  start();
  inTxnVoid([&](Txn txn) {
    db->lconfigUpdateBool(txn, L::winTopmost, true);
    db->lconfigUpdateLong(txn, L::editFontSize, 18);  // not backed up
    db->lconfigUpdateLong(txn, L::syncId, 3);         // not backed up, still refreshes the file
  });
  EXPECT_EQ(backupFile(), Json::parse(R"([{"n":"win.topmost","v":"1"}])"));
  EXPECT_EQ(raw(L::bkMark), "1");

  // Another server's new database takes the backup, every pair of it, once.
  writeFile(dataFile("lcfg.json"), R"([{"n":"win.topmost","v":"1"},{"n":"other.key","v":"x"}])");
  setting->cfgInit().serverName = "dev";
  runTask(setting->cfgInitSave());
  start();
  EXPECT_EQ(db->dbName(), "dev");
  EXPECT_EQ(raw(L::winTopmost), "1");
  EXPECT_EQ(
      inTxn([&](Txn txn) { return *txn.queryInt("SELECT COUNT(*) FROM lconfig WHERE name = 'other.key'"); }),
      1);
  EXPECT_EQ(raw(L::editFontSize), std::nullopt);
  inTxnVoid([&](Txn txn) { db->lconfigUpdateBool(txn, L::winTopmost, false); });
  writeFile(dataFile("lcfg.json"), R"([{"n":"win.topmost","v":"1"}])");
  start();
  EXPECT_EQ(raw(L::winTopmost), "0");  // marked: not restored again
}

// The backup follows what the database committed: a transaction that rolls back leaves the file
// as it was, and one that commits leaves it as its last write left the table.
TEST_F(DbLconfigTest, TheBackupIsWrittenAfterTheCommitAndNeverForARollback) {
  Single::runType = RunType::prod;
  start();
  inTxnVoid([&](Txn txn) {
    db->lconfigUpdateBool(txn, L::winTopmost, true);
    db->lconfigUpdateBool(txn, L::appMinimize, true);
    EXPECT_FALSE(QFile::exists(dataFile("lcfg.json"))) << "written inside the transaction";
    db->lconfigUpdateBool(txn, L::appMinimize, false);
  });
  const Json committed = Json::parse(R"([{"n":"win.topmost","v":"1"},{"n":"app.minimize","v":"0"}])");
  EXPECT_EQ(backupFile(), committed);

  EXPECT_THROW(inTxnVoid([&](Txn txn) {
                 db->lconfigUpdateBool(txn, L::winTopmost, false);
                 throw std::runtime_error("the caller's work failed");
               }),
               std::runtime_error);
  EXPECT_EQ(raw(L::winTopmost), "1");
  EXPECT_EQ(backupFile(), committed);
}

// A write that leaves the backed-up rows as they were (the sync id each pulled batch stores)
// does not write and sync the file again; the next change of a backed-up row does.
TEST_F(DbLconfigTest, AWriteThatLeavesTheBackupAsItWasDoesNotRewriteTheFile) {
  Single::runType = RunType::prod;
  start();
  inTxnVoid([&](Txn txn) { db->lconfigUpdateBool(txn, L::winTopmost, true); });
  ASSERT_TRUE(QFile::remove(dataFile("lcfg.json")));  // so that a rewrite would show
  for (qint64 id : {10'001, 10'002}) inTxnVoid([&](Txn txn) { db->lconfigUpdateLong(txn, L::syncId, id); });
  EXPECT_FALSE(QFile::exists(dataFile("lcfg.json")));
  inTxnVoid([&](Txn txn) { db->lconfigUpdateBool(txn, L::appMinimize, true); });
  EXPECT_EQ(backupFile(), Json::parse(R"([{"n":"win.topmost","v":"1"},{"n":"app.minimize","v":"1"}])"));
}

TEST_F(DbLconfigTest, ABackupThatCannotBeWrittenIsReportedAndTheCommittedValueStands) {
  Single::runType = RunType::prod;
  start();
  QDir().mkpath(dataFile("lcfg.json"));  // a folder where the file should be
  EXPECT_EQ(errorOf(db->trans([&](Txn txn) -> QCoro::Task<> {
              db->lconfigUpdateBool(txn, L::winTopmost, true);
              co_return;
            })),
            "no error");
  EXPECT_EQ(raw(L::winTopmost), "1");
  EXPECT_TRUE(cl.console.contains("lcfg.json")) << cl.console.toStdString();
}

TEST_F(DbLconfigTest, ADamagedBackupIsReportedAndRestoresNothing) {
  Single::runType = RunType::prod;
  for (const char *text : {"{not json", R"({"n":"a"})", R"([{"n":"win.topmost","v":"1"},{"n":"a","v":1}])"}) {
    SCOPED_TRACE(text);
    QFile::remove(dataFile("prod.db"));
    writeFile(dataFile("lcfg.json"), text);
    cl.console.clear();
    start();
    EXPECT_FALSE(raw(L::bkMark));
    EXPECT_FALSE(raw(L::winTopmost));  // nothing of a damaged file, not even its good part
    EXPECT_TRUE(cl.console.contains("lcfg.json is damaged and was not restored")) << cl.console.toStdString();
  }
}

TEST_F(DbLconfigTest, FoldingListFollowsTheTable) {
  start();
  runTask(db->foldingSet("a", true));
  runTask(db->foldingSet("b", true));
  runTask(db->foldingSet("a", true));
  EXPECT_EQ(db->foldingList(), (QStringList{"b", "a"}));
  runTask(db->foldingSet("b", false));
  EXPECT_EQ(raw(L::notesFolding), R"(["a"])");
  start();
  EXPECT_EQ(db->foldingList(), QStringList{"a"});
}

class DbResyncTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    start();
    setting->cfgInit().curServer().loginEmail = "me@x.org";
  }
  qint64 notes() {
    return inTxn([&](Txn txn) { return *txn.queryInt("SELECT COUNT(*) FROM knowItem"); });
  }
  void addNote(bool queued) {
    inTxnVoid([&](Txn txn) {
      txn.insert("INSERT INTO knowItem (groupUid, id) VALUES (0, 1)");
      HistoryGroup g;
      if (queued) db->historyAdd(txn, DataType::ki, g, 1, "u", HistoryAct::ad);
    });
  }
  QStringList copies() { return QDir(data()).entryList({"prod-unsent-*.db"}); }
};

TEST_F(DbResyncTest, FirstCheckStoresTheStampAndEmailAndAnEmptyStampIsNeverCompared) {
  EXPECT_FALSE(runTask(db->checkDbResyncTxn("ts1")));
  EXPECT_EQ(inTxn([&](Txn txn) { return db->lconfigGetStr(txn, L::dbTs, std::nullopt); }), "ts1");
  EXPECT_EQ(inTxn([&](Txn txn) { return db->lconfigGetStr(txn, L::email, std::nullopt); }), "me@x.org");
  addNote(false);
  EXPECT_FALSE(runTask(db->checkDbResyncTxn("")));
  EXPECT_FALSE(runTask(db->checkDbResyncTxn("ts1")));
  EXPECT_EQ(notes(), 1);
}

TEST_F(DbResyncTest, AnotherStampOrAccountClearsAndKeepsACopyWhenChangesWereUnsent) {
  EXPECT_FALSE(runTask(db->checkDbResyncTxn("ts1")));
  addNote(false);
  EXPECT_TRUE(runTask(db->checkDbResyncTxn("ts2")));
  EXPECT_EQ(notes(), 0);
  EXPECT_TRUE(copies().isEmpty());  // nothing was waiting to be sent
  EXPECT_EQ(inTxn([&](Txn txn) { return db->lconfigGetStr(txn, L::dbTs, std::nullopt); }), "ts2");

  addNote(true);
  setting->cfgInit().curServer().loginEmail = "other@x.org";
  EXPECT_TRUE(runTask(db->checkDbResyncTxn("ts2")));
  EXPECT_EQ(notes(), 0);
  ASSERT_EQ(copies().size(), 1);
  EXPECT_TRUE(cl.console.contains(copies()[0].toUtf8()));
  SqlDb copy;
  copy.open(QDir(data()).filePath(copies()[0]));
  EXPECT_EQ(copy.queryInt("SELECT COUNT(*) FROM changeHistory"), 1);
  EXPECT_EQ(copy.queryInt("SELECT COUNT(*) FROM knowItem"), 1);
  EXPECT_EQ(inTxn([&](Txn txn) { return db->lconfigGetStr(txn, L::email, std::nullopt); }), "other@x.org");
}

// Two resyncs with changes still unsent in the same second each keep their copy.
TEST_F(DbResyncTest, CopiesMadeInTheSameSecondTakeNamesOfTheirOwn) {
  CoClock::setManual(1'700'000'000'000);
  EXPECT_FALSE(runTask(db->checkDbResyncTxn("ts1")));
  for (const char *stamp : {"ts2", "ts3", "ts4"}) {
    addNote(true);
    EXPECT_EQ(errorOf(db->checkDbResyncTxn(stamp)), "no error") << stamp;
  }
  CoClock::setReal();
  const QStringList kept = copies();
  ASSERT_EQ(kept.size(), 3) << kept.join(", ").toStdString();
  for (const QString &name : kept) {
    SqlDb copy;
    copy.open(QDir(data()).filePath(name));
    EXPECT_EQ(copy.queryInt("SELECT COUNT(*) FROM changeHistory"), 1) << name.toStdString();
  }
}

TEST_F(DbResyncTest, AnotherServerNameAsksForARestartWithoutTouchingTheDatabase) {
  addNote(true);
  setting->cfgInit().serverName = "dev";
  EXPECT_TRUE(runTask(db->checkDbResyncTxn("ts9")));
  EXPECT_EQ(notes(), 1);
  EXPECT_TRUE(cl.console.contains("serverName is changed[cur: dev, db: prod]. restart the app"));
}

}  // namespace
