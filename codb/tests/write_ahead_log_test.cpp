// The write-ahead log: commits that another program's read does not hold up, and commits that
// wait for the disk exactly when what they hold cannot be fetched again.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "testing/folder_db.h"
#include "testing/run_task.h"

namespace {

const char *const kItemsTable = "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT)";

qint64 syncLevel(FolderDb &db, Durability durability) {
  return runTask(db.trans(
      [](Txn txn) -> QCoro::Task<qint64> {
        txn.insert("INSERT INTO item (name) VALUES ('x')");
        co_return *txn.queryInt("PRAGMA synchronous");
      },
      durability));
}

TEST(WriteAheadLog, AnotherProgramsReadHoldsUpNoCommitAndSeesItOnlyWhenItReadsAgain) {
  QTemporaryDir dir;
  FolderDb db(dir.path(), kItemsTable);
  runTask(db.initSqlite("srv", false));
  runTask(db.useWriteAheadLog());
  SqlDb other;
  other.open(dir.filePath("srv.db"));
  other.execute("BEGIN");
  EXPECT_EQ(other.queryInt("SELECT COUNT(*) FROM item"), 0);
  // With the rollback journal this commit waits for the other read and then fails as locked.
  runTask(db.trans([](Txn txn) -> QCoro::Task<> {
    txn.insert("INSERT INTO item (name) VALUES ('kept')");
    co_return;
  }));
  EXPECT_EQ(other.queryInt("SELECT COUNT(*) FROM item"), 0);
  other.execute("COMMIT");
  EXPECT_EQ(other.queryInt("SELECT COUNT(*) FROM item"), 1);
  EXPECT_EQ(other.query("PRAGMA journal_mode").value(0).value("journal_mode"), "wal");  // kept in the file
}

// FULL (2) syncs the log at each commit, NORMAL (1) only when the log goes into the file; a
// rollback journal is always synced, since a commit that is not may tear the file.
TEST(WriteAheadLog, OnlyARefetchableCommitInTheLogSkipsTheDiskAndTheNextOneWaitsAgain) {
  struct Case {
    bool log;
    Durability durability;
    qint64 level;
  };
  const Case cases[] = {
      {true, Durability::synced, 2}, {true, Durability::refetchable, 1},  {true, Durability::refetchable, 1},
      {true, Durability::synced, 2}, {false, Durability::refetchable, 2}, {false, Durability::synced, 2},
  };
  QTemporaryDir logged, journaled;
  FolderDb withLog(logged.path(), kItemsTable), withJournal(journaled.path(), kItemsTable);
  runTask(withLog.initSqlite("srv", false));
  runTask(withLog.useWriteAheadLog());
  runTask(withJournal.initSqlite("srv", false));
  int n = 0;
  for (const Case &c : cases) {
    EXPECT_EQ(syncLevel(c.log ? withLog : withJournal, c.durability), c.level) << "case " << n;
    ++n;
  }
}

// A pull commits batch after batch: SQLite copies the log into the file after every 1,000
// pages, and each copy waits for two disk syncs. Refetchable commits leave the log growing
// (to a bound) for one copy when they are done, and a log within SQLite's own bound for later,
// as SQLite would; synced ones are copied as often as ever.
TEST(WriteAheadLog, RefetchableCommitsLeaveTheLogForOneCopyAtTheirEnd) {
  constexpr int kRows = 100;  // a commit of about 100 pages of 4 KB
  const struct {
    Durability durability;
    int commits;
    bool copiedOnTheWay;
    bool copiedAtTheEnd;
  } cases[] = {
      {Durability::synced, 12, true, true},
      {Durability::refetchable, 12, false, true},
      {Durability::refetchable, 3, false, false},
  };
  for (const auto &c : cases) {
    const qint64 written = qint64(c.commits) * kRows * 4'000;
    QTemporaryDir dir;
    FolderDb db(dir.path(), kItemsTable);
    runTask(db.initSqlite("srv", false));
    runTask(db.useWriteAheadLog());
    const auto inFile = [&] { return QFileInfo(dir.filePath("srv.db")).size() > written / 2; };
    for (int i = 0; i < c.commits; ++i)
      runTask(db.trans(
          [](Txn txn) -> QCoro::Task<> {
            for (int r = 0; r < kRows; ++r) txn.insert("INSERT INTO item (name) VALUES (randomblob(4000))");
            co_return;
          },
          c.durability));
    const std::string what = std::to_string(int(c.durability)) + " x" + std::to_string(c.commits);
    EXPECT_EQ(inFile(), c.copiedOnTheWay) << what;
    runTask(db.copyLogIntoFile());
    EXPECT_EQ(inFile(), c.copiedAtTheEnd) << what;
    EXPECT_EQ(runTask(db.trans([](Txn txn) -> QCoro::Task<qint64> {
                co_return *txn.queryInt("SELECT COUNT(*) FROM item");
              })),
              c.commits * kRows)
        << what;
  }
}

}  // namespace
