#include "codb/co_sqlite.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include <sqlite3.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "testing/run_task.h"
#include "testing/test_log.h"

namespace {

// A database with one table; the hooks record how they were called.
class TestDb : public CoSqlite {
 public:
  explicit TestDb(QString folder) : folder_(std::move(folder)) {}
  QStringList calls;

  static qint64 count(Txn txn) { return *txn.queryInt("SELECT COUNT(*) FROM item"); }
  static void add(Txn txn, const QString &name) { txn.insert("INSERT INTO item (name) VALUES (?)", {name}); }

 protected:
  QString exAppDataPath() override { return folder_; }
  QCoro::Task<> dbCreate(Txn txn, bool isClear) override {
    calls << QStringLiteral("create %1").arg(isClear);
    txn.execute("CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT)");
    co_return;
  }
  QCoro::Task<> dbDrop(Txn txn) override {
    calls << "drop";
    txn.execute("DROP TABLE item");
    co_return;
  }
  QCoro::Task<> dbUpgrade(Txn txn, int oldVersion, int newVersion) override {
    calls << QStringLiteral("upgrade %1 %2").arg(oldVersion).arg(newVersion);
    txn.execute("ALTER TABLE item ADD COLUMN note TEXT");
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
    return runTask(db.trans([&](Txn txn) -> QCoro::Task<qint64> { co_return TestDb::count(txn); }));
  }
  int warnings() const { return cl.console.count("trans - waiting more than 10 seconds"); }

  CaptureCl cl;
  QTemporaryDir dir;
};

TEST_F(CoSqliteTest, ConcurrentTransactionsRunOneAfterTheOtherInOrder) {
  auto db = openDb();
  QStringList order;
  auto slow = db->trans([&](Txn txn) -> QCoro::Task<> {
    order << "a starts";
    TestDb::add(txn, "a1");
    co_await CoTimer::delay(60'000);  // holds its transaction while it waits
    TestDb::add(txn, "a2");
    order << "a ends";
  });
  auto second = db->trans([&](Txn txn) -> QCoro::Task<qint64> {
    order << "b starts";
    co_return TestDb::count(txn);
  });
  auto third = db->trans([&](Txn) -> QCoro::Task<> {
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

TEST_F(CoSqliteTest, AWaitingTransactionOfADestroyedDatabaseFailsAndWarnsNothing) {
  auto db = openDb();
  auto holding = db->trans([](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "a");
    co_await CoTimer::delay(60'000);  // resumes after the database is gone
  });
  auto waiting = db->trans([](Txn) -> QCoro::Task<> { co_return; });
  QCoreApplication::processEvents();
  db.reset();
  CoClock::advance(CoSqlite::kSlowWaitMs);
  EXPECT_EQ(warnings(), 0);
  EXPECT_THAT(errorOf(std::move(waiting)), testing::HasSubstr("closed while the transaction waited"));
  CoClock::advance(60'000);
  runTask(std::move(holding));
}

TEST_F(CoSqliteTest, FailingWorkRollsBackAndTheNextTransactionStartsAtOnce) {
  auto db = openDb();
  for (bool suspends : {false, true}) {
    auto failing = db->trans([&](Txn txn) -> QCoro::Task<> {
      TestDb::add(txn, "x");
      if (suspends) co_await CoTimer::delay(1'000);
      TestDb::add(txn, "y");
      throw std::runtime_error("boom");
    });
    auto next = db->trans([&](Txn txn) -> QCoro::Task<qint64> { co_return TestDb::count(txn); });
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
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "z");
    co_return;
  }));
  EXPECT_EQ(countOf(*db), 1);
  EXPECT_EQ(warnings(), 0);
}

TEST_F(CoSqliteTest, TransSafeJoinsTheTransactionItIsGivenOrMakesItsOwn) {
  auto db = openDb();
  try {
    runTask(db->trans([&](Txn outer) -> QCoro::Task<> {
      TestDb::add(outer, "outer");
      auto inner = db->transSafe(&outer, [&](Txn txn) -> QCoro::Task<> {
        EXPECT_EQ(TestDb::count(txn), 1);  // sees the outer work's uncommitted row
        TestDb::add(txn, "inner");
        co_return;
      });
      EXPECT_TRUE(inner.isReady());
      co_await inner;
      throw std::runtime_error("undo both");
    }));
  } catch (const std::runtime_error &) {
  }
  EXPECT_EQ(countOf(*db), 0);

  runTask(db->transSafe(nullptr, [&](Txn txn) -> QCoro::Task<> {
    EXPECT_TRUE(db->inTransaction());
    TestDb::add(txn, "alone");
    co_return;
  }));
  EXPECT_FALSE(db->inTransaction());
  EXPECT_EQ(countOf(*db), 1);
}

// A task that was not handed the running transaction waits for its own, even while that
// transaction is suspended, and is not undone when the other one rolls back.
TEST_F(CoSqliteTest, AnUnrelatedTaskNeverJoinsASuspendedTransaction) {
  auto db = openDb();
  QStringList order;
  auto failing = db->trans([&](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "doomed");
    co_await CoTimer::delay(1'000);
    order << "failing resumes";
    throw std::runtime_error("rolled back");
  });
  auto unrelated = db->transSafe(nullptr, [&](Txn txn) -> QCoro::Task<> {
    order << "unrelated runs";
    EXPECT_EQ(TestDb::count(txn), 0);  // nothing of the failed work
    TestDb::add(txn, "kept");
    co_return;
  });
  QCoreApplication::processEvents();
  EXPECT_FALSE(unrelated.isReady());
  CoClock::advance(1'000);
  EXPECT_EQ(errorOf(std::move(failing)), "rolled back");
  runTask(std::move(unrelated));
  EXPECT_EQ(order, (QStringList{"failing resumes", "unrelated runs"}));
  EXPECT_EQ(countOf(*db), 1);
}

TEST_F(CoSqliteTest, AHandleOfAnEndedTransactionReachesNoLaterOne) {
  auto db = openDb();
  std::optional<Txn> kept;
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    kept = txn;
    co_return;
  }));
  EXPECT_FALSE(kept->active());
  runTask(db->trans([&](Txn) -> QCoro::Task<> {
    EXPECT_THROW(TestDb::add(*kept, "late"), SqlError);
    EXPECT_THROW(runTask(db->transSafe(&*kept, [](Txn) -> QCoro::Task<> { co_return; })), SqlError);
    co_return;
  }));
  TestDb other(dir.path());
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    EXPECT_THROW(runTask(other.transSafe(&txn, [](Txn) -> QCoro::Task<> { co_return; })), SqlError);
    co_return;
  }));
  EXPECT_EQ(countOf(*db), 0);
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
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    EXPECT_EQ(txn.db().userVersion(), CoSqlite::kSchemaVersion);
    txn.insert("INSERT INTO item (name, note) VALUES (?, ?)", {"n", "upgraded"});
    co_return;
  }));
}

TEST_F(CoSqliteTest, AFileOfANewerSchemaKeepsItsRowsAndIsSetBackToTheCurrentVersion) {
  runTask(openDb()->trans([](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "kept");
    txn.db().setUserVersion(CoSqlite::kSchemaVersion + 3);
    co_return;
  }));
  auto db = openDb();
  EXPECT_TRUE(db->calls.isEmpty());
  EXPECT_EQ(countOf(*db), 1);
  runTask(db->trans([](Txn txn) -> QCoro::Task<> {
    EXPECT_EQ(txn.db().userVersion(), CoSqlite::kSchemaVersion);
    co_return;
  }));
  EXPECT_TRUE(cl.console.contains("schema 12 is newer than 9"));
}

TEST_F(CoSqliteTest, StepsAfterTheCommitRunOnlyForACommittedTransactionInOrder) {
  auto db = openDb();
  QStringList ran;
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "a");
    txn.afterCommit([&] {
      // Another connection already sees the committed row.
      SqlDb reader;
      reader.open(dir.filePath("srv.db"));
      ran << QStringLiteral("first, seeing %1").arg(*reader.queryInt("SELECT COUNT(*) FROM item"));
    });
    txn.afterCommit([&] { ran << "second"; });
    EXPECT_TRUE(ran.isEmpty());
    co_return;
  }));
  EXPECT_EQ(ran, (QStringList{"first, seeing 1", "second"}));

  ran.clear();
  EXPECT_THROW(runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
                 TestDb::add(txn, "b");
                 txn.afterCommit([&] { ran << "rolled back"; });
                 throw std::runtime_error("work failed");
                 co_return;
               })),
               std::runtime_error);
  // A failing step is reported; the commit stands, and the next steps still run.
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "c");
    txn.afterCommit([] { throw std::runtime_error("the mirror file is gone"); });
    txn.afterCommit([&] { ran << "after the failing one"; });
    co_return;
  }));
  EXPECT_EQ(ran, QStringList{"after the failing one"});
  EXPECT_EQ(countOf(*db), 2);
  EXPECT_TRUE(cl.console.contains("the mirror file is gone"));
}

// A part of a transaction that fails is undone alone, nested parts too; the steps it asked to
// run after the commit go with it.
TEST_F(CoSqliteTest, AFailingSavepointUndoesItsPartAloneAndTheRestCommits) {
  auto db = openDb();
  QStringList ran;
  auto part = [&](Txn txn, const QString &name, bool fails) -> QCoro::Task<> {
    TestDb::add(txn, name);
    txn.afterCommit([&ran, name] { ran << name; });
    if (fails) throw std::runtime_error("part " + name.toStdString() + " failed");
    co_return;
  };
  QStringList errors;
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    co_await part(txn, "a", false);
    for (const auto &[name, fails] : {std::pair{QStringLiteral("b"), true}, {QStringLiteral("c"), false}}) {
      try {
        co_await db->savepoint(txn, [&](Txn t) { return part(t, name, fails); });
      } catch (const std::runtime_error &e) {
        errors << e.what();
      }
    }
    co_await db->savepoint(txn, [&](Txn t) -> QCoro::Task<> {
      co_await part(t, "d", false);
      try {
        co_await db->savepoint(t, [&](Txn inner) { return part(inner, "e", true); });
      } catch (const std::runtime_error &e) {
        errors << e.what();
      }
      co_await part(t, "f", false);
    });
  }));
  EXPECT_EQ(errors, (QStringList{"part b failed", "part e failed"}));
  EXPECT_EQ(ran, (QStringList{"a", "c", "d", "f"}));
  const QList<SqlRow> rows = runTask(
      db->trans([](Txn txn) -> QCoro::Task<QList<SqlRow>> { co_return txn.query("SELECT name FROM item"); }));
  QStringList names;
  for (const SqlRow &r : rows) names << r.value("name").toString();
  EXPECT_EQ(names, (QStringList{"a", "c", "d", "f"}));
}

// What a work changed in memory follows the database again when its transaction rolls back:
// its repairs run in a transaction of their own before the next one in the queue, and a part
// that is undone has its own run at once; a transaction that commits runs none.
TEST_F(CoSqliteTest, RepairsRunWhenTheirTransactionOrPartIsUndoneBeforeAnyOtherTransaction) {
  auto db = openDb();
  QStringList ran;
  // A repair waits a moment first, so that a transaction asked for meanwhile is queued.
  auto repairSeeing = [&](const QString &name) {
    return [&ran, name](Txn t) -> QCoro::Task<> {
      co_await QCoro::sleepFor(std::chrono::milliseconds(1));
      ran << QStringLiteral("%1 sees %2").arg(name).arg(TestDb::count(t));
    };
  };
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "kept");
    txn.onRollback(repairSeeing("committed"));
    co_return;
  }));
  EXPECT_EQ(ran, QStringList());

  auto failing = db->trans([&](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "a");
    txn.onRollback(repairSeeing("first"));
    txn.onRollback([](Txn) -> QCoro::Task<> { throw std::runtime_error("repair failed"); });
    txn.onRollback(repairSeeing("third"));
    throw std::runtime_error("work failed");
    co_return;
  });
  // Asked for while the failing one runs: it starts only once the repairs have run.
  auto next = db->trans([&](Txn txn) -> QCoro::Task<> {
    ran << QStringLiteral("next sees %1").arg(TestDb::count(txn));
    co_return;
  });
  EXPECT_EQ(errorOf(std::move(failing)), "work failed");
  runTask(std::move(next));
  EXPECT_EQ(ran, (QStringList{"first sees 1", "third sees 1", "next sees 1"}));
  EXPECT_TRUE(cl.console.contains("repair failed"));

  ran.clear();
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "b");
    co_await db->savepoint(txn, [&](Txn t) -> QCoro::Task<> {
      TestDb::add(t, "c");
      t.onRollback(repairSeeing("kept part"));
      co_return;
    });
    try {
      co_await db->savepoint(txn, [&](Txn t) -> QCoro::Task<> {
        TestDb::add(t, "d");
        t.onRollback(repairSeeing("undone part"));
        throw std::runtime_error("part failed");
        co_return;
      });
    } catch (const std::runtime_error &) {
    }
    ran << QStringLiteral("work goes on with %1").arg(TestDb::count(txn));
  }));
  EXPECT_EQ(ran, (QStringList{"undone part sees 3", "work goes on with 3"}));
  EXPECT_EQ(countOf(*db), 3);
}

// A statement whose conflict clause rolls back the whole transaction, inside a part: what the
// work writes after that must not commit on its own, row by row.
TEST_F(CoSqliteTest, AStatementThatRollsBackTheWholeTransactionLeavesNothingToCommit) {
  auto db = openDb();
  QStringList errors;
  auto work = db->trans([&](Txn txn) -> QCoro::Task<> {
    txn.insert("INSERT INTO item (id, name) VALUES (1, 'a')");
    try {
      co_await db->savepoint(txn, [](Txn t) -> QCoro::Task<> {
        t.insert("INSERT OR ROLLBACK INTO item (id, name) VALUES (1, 'again')");
        co_return;
      });
    } catch (const SqlError &) {
      errors << "part";
    }
    try {
      TestDb::add(txn, "after");
    } catch (const SqlError &e) {
      errors << QString::fromUtf8(e.what());
    }
  });
  EXPECT_THAT(errorOf(std::move(work)), testing::HasSubstr("the transaction was rolled back"));
  EXPECT_EQ(errors, (QStringList{"part", "sqlite: the transaction was rolled back"}));
  EXPECT_EQ(countOf(*db), 0);
  EXPECT_FALSE(db->inTransaction());
  // The queue goes on.
  runTask(db->trans([](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "next");
    co_return;
  }));
  EXPECT_EQ(countOf(*db), 1);
}

TEST_F(CoSqliteTest, ClearDropsAndCreatesAgain) {
  {
    auto db = openDb();
    runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
      TestDb::add(txn, "gone");
      co_return;
    }));
  }
  auto db = openDb(true);
  EXPECT_EQ(db->calls, (QStringList{"drop", "create 1"}));
  EXPECT_EQ(countOf(*db), 0);
  EXPECT_EQ(db->dbName(), "srv");
}

TEST_F(CoSqliteTest, QueryIntAnswersTheFirstIntegerOrTheDefault) {
  auto db = openDb();
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "a");
    EXPECT_EQ(txn.queryInt("SELECT id FROM item WHERE name = ?", 7, {"none"}), 7);
    EXPECT_EQ(txn.queryInt("SELECT id FROM item WHERE name = ?", std::nullopt, {"none"}), std::nullopt);
    EXPECT_EQ(txn.queryInt("SELECT id FROM item WHERE name = ?", 7, {"a"}), 1);
    EXPECT_THROW(txn.queryInt("SELECT NULL"), SqlError);
    EXPECT_THROW(txn.queryInt("SELECT name FROM item"), SqlError);
    co_return;
  }));
}

TEST_F(CoSqliteTest, ValuesAreBoundNeverSpliced) {
  auto db = openDb();
  const QString hostile = "x'); DROP TABLE item; --";
  const QByteArray blob("\0\1\2", 3);
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    SqlDb &t = txn.db();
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
    EXPECT_EQ(TestDb::count(txn), 0);                                    // the table is still there
    EXPECT_THROW(t.execute("INSERT INTO kv (t) VALUES (?)"), SqlError);  // a value is missing
    EXPECT_THROW(t.execute("DELETE FROM kv; DROP TABLE item"), SqlError);
    EXPECT_EQ(t.queryInt("SELECT COUNT(*) FROM kv"), 1);
    co_return;
  }));
}

// The positional read gives what the named one gives, in the columns' order, also for columns
// of the same name.
TEST_F(CoSqliteTest, QueryValuesGivesEachRowInColumnOrder) {
  auto db = openDb();
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "a");
    TestDb::add(txn, "b");
    const QList<SqlValues> rows =
        txn.queryValues("SELECT name, id, NULL, name FROM item WHERE id > ? ORDER BY id", {0});
    EXPECT_EQ(rows, (QList<SqlValues>{{"a", qint64(1), QVariant(), "a"}, {"b", qint64(2), QVariant(), "b"}}));
    EXPECT_TRUE(txn.queryValues("SELECT name FROM item WHERE id = ?", {9}).isEmpty());
    EXPECT_THROW(txn.queryValues("SELECT name FROM item WHERE id = ?"), SqlError);
    co_return;
  }));
}

// The row-at-a-time read hands the rows queryValues gives, in order; a reader that throws ends
// the read and leaves the statement ready for its next run.
TEST_F(CoSqliteTest, QueryEachHandsEachRowInOrderAndSurvivesAThrowingReader) {
  auto db = openDb();
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "a");
    TestDb::add(txn, "b");
    const QString sql = "SELECT name, id, NULL, name FROM item WHERE id > ? ORDER BY id";
    QList<SqlValues> rows;
    txn.queryEach(sql, {0}, [&](const SqlValues &row) { rows.append(row); });
    EXPECT_EQ(rows, txn.queryValues(sql, {0}));
    EXPECT_EQ(rows.size(), 2);
    int seen = 0;
    EXPECT_THROW(txn.queryEach(sql, {0},
                               [&](const SqlValues &) {
                                 ++seen;
                                 throw std::runtime_error("reader failed");
                               }),
                 std::runtime_error);
    EXPECT_EQ(seen, 1);
    rows.clear();
    txn.queryEach(sql, {1}, [&](const SqlValues &row) { rows.append(row); });
    EXPECT_EQ(rows, (QList<SqlValues>{{"b", qint64(2), QVariant(), "b"}}));
    EXPECT_THROW(txn.queryEach("SELECT name FROM item WHERE id = ?", {}, [](const SqlValues &) {}), SqlError);
    co_return;
  }));
}

// A table found without a row is taken as empty for the rest of its transaction only while no
// row can be there again: a row put in, a savepoint undone over rows it deleted, a rolled-back
// transaction and another connection's rows between two transactions are all seen.
TEST_F(CoSqliteTest, ATableKnownEmptyIsAskedAgainOnceARowMayBeThere) {
  auto db = openDb();
  auto emptyIn = [&](auto work) {
    return runTask(db->trans([&](Txn txn) -> QCoro::Task<bool> { co_return co_await work(txn); }));
  };
  EXPECT_TRUE(emptyIn([&](Txn txn) -> QCoro::Task<bool> {
    EXPECT_TRUE(txn.db().tableEmpty("item"));
    TestDb::add(txn, "a");
    co_return !txn.db().tableEmpty("item");
  }));
  EXPECT_TRUE(emptyIn([&](Txn txn) -> QCoro::Task<bool> {
    try {
      co_await db->savepoint(txn, [&](Txn t) -> QCoro::Task<> {
        t.execute("DELETE FROM item");
        EXPECT_TRUE(t.db().tableEmpty("item"));
        throw std::runtime_error("part failed");
      });
    } catch (const std::runtime_error &) {
    }
    co_return !txn.db().tableEmpty("item");
  }));
  EXPECT_EQ(errorOf(db->trans([&](Txn txn) -> QCoro::Task<> {
              txn.execute("DELETE FROM item");
              EXPECT_TRUE(txn.db().tableEmpty("item"));
              throw std::runtime_error("work failed");
            })),
            "work failed");
  EXPECT_TRUE(emptyIn([&](Txn txn) -> QCoro::Task<bool> { co_return !txn.db().tableEmpty("item"); }));
  // Emptied and committed, then filled by another connection.
  EXPECT_TRUE(emptyIn([&](Txn txn) -> QCoro::Task<bool> {
    txn.execute("DELETE FROM item");
    co_return txn.db().tableEmpty("item");
  }));
  SqlDb other;
  other.open(dir.filePath("srv.db"));
  other.insert("INSERT INTO item (name) VALUES (?)", {"b"});
  EXPECT_TRUE(emptyIn([&](Txn txn) -> QCoro::Task<bool> { co_return !txn.db().tableEmpty("item"); }));
  other.execute("DELETE FROM item");
  EXPECT_TRUE(other.tableEmpty("item"));  // outside a transaction it is asked each time
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    TestDb::add(txn, "c");
    co_return;
  }));
  EXPECT_FALSE(other.tableEmpty("item"));
}

TEST_F(CoSqliteTest, StatementsAreCompiledOnceAndErrorsCarryTheExtendedCode) {
  auto db = openDb();
  runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
    SqlDb &t = txn.db();
    const int before = t.keptStatements();
    for (int i = 0; i < 5; ++i) TestDb::add(txn, QString::number(i));
    EXPECT_EQ(t.keptStatements(), before + 1);
    EXPECT_EQ(t.query("SELECT name FROM item WHERE id = ?", {3}).value(0).value("name"), "2");
    EXPECT_EQ(t.query("SELECT name FROM item WHERE id = ?", {4}).value(0).value("name"), "3");
    try {
      t.insert("INSERT INTO item (id, name) VALUES (?, ?)", {1, "again"});
      ADD_FAILURE() << "no error";
    } catch (const SqlError &e) {
      EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_PRIMARYKEY);
      EXPECT_EQ(e.primaryCode(), SQLITE_CONSTRAINT);
    }
    // A statement that failed half-way runs again cleanly.
    EXPECT_EQ(t.insert("INSERT INTO item (id, name) VALUES (?, ?)", {99, "fresh"}), 99);
    try {
      t.execute("SELECT * FROM missing");
      ADD_FAILURE() << "no error";
    } catch (const SqlError &e) {
      EXPECT_EQ(e.primaryCode(), SQLITE_ERROR);
    }
    co_return;
  }));
}

}  // namespace
