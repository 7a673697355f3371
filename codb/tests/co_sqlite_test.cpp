#include "codb/co_sqlite.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "testing/run_task.h"

namespace {

// Keeps what the logger prints, so the tests see the warnings.
class TestCl : public Cl {
 public:
  QByteArray console;

 protected:
  void writeConsole(const QByteArray &bytes) override { console += bytes; }
};

// A database with one table; the hooks record how they were called.
class TestDb : public CoSqlite {
 public:
  explicit TestDb(QString folder) : folder_(std::move(folder)) {}
  QStringList calls;

  qint64 count() { return *txn().queryInt("SELECT COUNT(*) FROM item"); }
  void add(const QString &name) { txn().insert("INSERT INTO item (name) VALUES (?)", {name}); }

 protected:
  QString exAppDataPath() override { return folder_; }
  QCoro::Task<> dbCreate(SqlDb &db, bool isClear) override {
    calls << QStringLiteral("create %1").arg(isClear);
    db.execute("CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT)");
    co_return;
  }
  QCoro::Task<> dbDrop() override {
    calls << "drop";
    txn().execute("DROP TABLE item");
    co_return;
  }
  QCoro::Task<> dbUpgrade(SqlDb &db, int oldVersion, int newVersion) override {
    calls << QStringLiteral("upgrade %1 %2").arg(oldVersion).arg(newVersion);
    db.execute("ALTER TABLE item ADD COLUMN note TEXT");
    co_return;
  }

 private:
  QString folder_;
};

class CoSqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    CoClock::setManual(1'000'000);
  }
  void TearDown() override { CoClock::setReal(); }

  std::unique_ptr<TestDb> openDb(bool clear = false) {
    auto db = std::make_unique<TestDb>(dir.path());
    runTask(db->initSqlite("srv", clear));
    return db;
  }
  qint64 countOf(TestDb &db) {
    return runTask(db.trans([&]() -> QCoro::Task<qint64> { co_return db.count(); }));
  }
  int warnings() const { return cl.console.count("trans - waiting more than 10 seconds"); }

  TestCl cl;
  QTemporaryDir dir;
};

TEST_F(CoSqliteTest, ConcurrentTransactionsRunOneAfterTheOtherInOrder) {
  auto db = openDb();
  QStringList order;
  auto slow = db->trans([&]() -> QCoro::Task<> {
    order << "a starts";
    db->add("a1");
    co_await CoTimer::delay(60'000);  // holds its transaction while it waits
    db->add("a2");
    order << "a ends";
  });
  auto second = db->trans([&]() -> QCoro::Task<qint64> {
    order << "b starts";
    co_return db->count();
  });
  auto third = db->trans([&]() -> QCoro::Task<> {
    order << "c starts";
    co_return;
  });
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(order, QStringList{"a starts"});

  CoClock::advance(CoSqlite::kSlowWaitMs - 1);
  EXPECT_EQ(warnings(), 0);
  CoClock::advance(1);
  EXPECT_EQ(warnings(), 2);  // once for each waiting transaction
  CoClock::advance(40'000);
  EXPECT_EQ(warnings(), 2);
  EXPECT_EQ(order, QStringList{"a starts"});

  CoClock::advance(10'000);
  runTask(std::move(slow));
  EXPECT_EQ(runTask(std::move(second)), 2);
  runTask(std::move(third));
  EXPECT_EQ(order, (QStringList{"a starts", "a ends", "b starts", "c starts"}));
  EXPECT_EQ(warnings(), 2);
}

TEST_F(CoSqliteTest, AWaitingTransactionOfADestroyedDatabaseWarnsNothing) {
  auto db = openDb();
  TestDb *raw = db.get();
  auto holding = db->trans([raw]() -> QCoro::Task<> {
    raw->add("a");
    co_await CoTimer::delay(60'000);  // never resumed: the database is gone by then
  });
  auto waiting = db->trans([]() -> QCoro::Task<> { co_return; });
  QCoreApplication::processEvents();
  db.reset();
  CoClock::advance(CoSqlite::kSlowWaitMs);
  EXPECT_EQ(warnings(), 0);
}

TEST_F(CoSqliteTest, FailingWorkRollsBackAndTheNextTransactionStartsAtOnce) {
  auto db = openDb();
  for (bool suspends : {false, true}) {
    auto failing = db->trans([&]() -> QCoro::Task<> {
      db->add("x");
      if (suspends) co_await CoTimer::delay(1'000);
      db->add("y");
      throw std::runtime_error("boom");
    });
    auto next = db->trans([&]() -> QCoro::Task<qint64> { co_return db->count(); });
    CoClock::advance(1'000);
    try {
      runTask(std::move(failing));
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "boom");
    }
    EXPECT_EQ(runTask(std::move(next)), 0) << "suspends " << suspends;
    EXPECT_FALSE(db->inTransaction());
  }
  runTask(db->trans([&]() -> QCoro::Task<> {
    db->add("z");
    co_return;
  }));
  EXPECT_EQ(countOf(*db), 1);
  EXPECT_EQ(warnings(), 0);
}

TEST_F(CoSqliteTest, TransSafeJoinsTheRunningTransactionOrMakesItsOwn) {
  auto db = openDb();
  try {
    runTask(db->trans([&]() -> QCoro::Task<> {
      db->add("outer");
      auto inner = db->transSafe([&]() -> QCoro::Task<> {
        EXPECT_EQ(db->count(), 1);  // sees the outer work's uncommitted row
        db->add("inner");
        co_return;
      });
      EXPECT_TRUE(inner.isReady());
      co_await inner;
      throw std::runtime_error("undo both");
    }));
  } catch (const std::runtime_error &) {
  }
  EXPECT_EQ(countOf(*db), 0);

  runTask(db->transSafe([&]() -> QCoro::Task<> {
    EXPECT_TRUE(db->inTransaction());
    db->add("alone");
    co_return;
  }));
  EXPECT_FALSE(db->inTransaction());
  EXPECT_EQ(countOf(*db), 1);
}

TEST_F(CoSqliteTest, OpeningCreatesANewFileAndUpgradesAnOlderOne) {
  EXPECT_EQ(openDb()->calls, QStringList{"create 0"});
  EXPECT_TRUE(openDb()->calls.isEmpty());

  sqlite3 *raw = nullptr;
  ASSERT_EQ(sqlite3_open(dir.filePath("srv.db").toUtf8().constData(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "PRAGMA user_version = 5", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  auto db = openDb();
  EXPECT_EQ(db->calls, QStringList{"upgrade 5 9"});
  runTask(db->trans([&]() -> QCoro::Task<> {
    EXPECT_EQ(db->txn().userVersion(), CoSqlite::kSchemaVersion);
    db->txn().insert("INSERT INTO item (name, note) VALUES (?, ?)", {"n", "upgraded"});
    co_return;
  }));
}

TEST_F(CoSqliteTest, ClearDropsAndCreatesAgain) {
  {
    auto db = openDb();
    runTask(db->trans([&]() -> QCoro::Task<> {
      db->add("gone");
      co_return;
    }));
  }
  auto db = openDb(true);
  EXPECT_EQ(db->calls, (QStringList{"drop", "create 1"}));
  EXPECT_EQ(countOf(*db), 0);
  EXPECT_EQ(db->dbName(), "srv");
}

TEST_F(CoSqliteTest, StatementsNeedARunningTransaction) {
  auto db = openDb();
  EXPECT_THROW(db->queryInt("SELECT 1"), SqlError);
  EXPECT_THROW(runTask(db->dbClear()), SqlError);
}

TEST_F(CoSqliteTest, QueryIntAnswersTheFirstIntegerOrTheDefault) {
  auto db = openDb();
  runTask(db->trans([&]() -> QCoro::Task<> {
    db->add("a");
    EXPECT_EQ(db->queryInt("SELECT id FROM item WHERE name = ?", 7, {"none"}), 7);
    EXPECT_EQ(db->queryInt("SELECT id FROM item WHERE name = ?", std::nullopt, {"none"}), std::nullopt);
    EXPECT_EQ(db->queryInt("SELECT id FROM item WHERE name = ?", 7, {"a"}), 1);
    EXPECT_THROW(db->queryInt("SELECT NULL"), SqlError);
    EXPECT_THROW(db->queryInt("SELECT name FROM item"), SqlError);
    co_return;
  }));
}

TEST_F(CoSqliteTest, ValuesAreBoundNeverSpliced) {
  auto db = openDb();
  const QString hostile = "x'); DROP TABLE item; --";
  const QByteArray blob("\0\1\2", 3);
  runTask(db->trans([&]() -> QCoro::Task<> {
    SqlDb &t = db->txn();
    t.execute("CREATE TABLE kv (t TEXT, b BLOB, r REAL, n INTEGER, z)");
    EXPECT_EQ(t.execute("INSERT INTO kv VALUES (?, ?, ?, ?, ?)", {hostile, blob, 2.5, true, QVariant()}), 1);
    const QList<SqlRow> rows = t.query("SELECT * FROM kv WHERE t = ?", {hostile});
    EXPECT_EQ(rows.size(), 1);
    const SqlRow row = rows.value(0);
    EXPECT_EQ(row.value("t").toString(), hostile);
    EXPECT_EQ(row.value("b").toByteArray(), blob);
    EXPECT_EQ(row.value("r").toDouble(), 2.5);
    EXPECT_EQ(row.value("n").toLongLong(), 1);
    EXPECT_TRUE(row.value("z").isNull());
    EXPECT_EQ(db->count(), 0);                                           // the table is still there
    EXPECT_THROW(t.execute("INSERT INTO kv (t) VALUES (?)"), SqlError);  // a value is missing
    EXPECT_THROW(t.execute("DELETE FROM kv; DROP TABLE item"), SqlError);
    EXPECT_EQ(t.queryInt("SELECT COUNT(*) FROM kv"), 1);
    co_return;
  }));
}

}  // namespace
