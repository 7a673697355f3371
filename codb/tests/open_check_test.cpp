// Opening files that are damaged, foreign or locked: each is a clear error that leaves the file
// as it was, or, for a brief lock, a successful open once the lock is gone.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "testing/folder_db.h"
#include "testing/run_task.h"

namespace {

const char *const kOpenSchema = "CREATE TABLE IF NOT EXISTS item (id INTEGER PRIMARY KEY, name TEXT)";

// A sound file of schema version 9 with enough rows to span several pages.
void writeSoundFile(const QString &path) {
  sqlite3 *db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db,
                   "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                   "  INSERT INTO item (name) SELECT printf('item %04d with some padding text', i) FROM n;"
                   "PRAGMA user_version = 9;",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
}

QByteArray fileDigest(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void overwrite(const QString &path, qint64 offset, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek(offset));
  f.write(bytes);
}

struct HostileFile {
  const char *what;
  std::function<void(const QString &path)> make;
  bool corrupt;  // the integrity check must report it (otherwise: any other SqlError)
};

TEST(OpenCheck, DamagedOrForeignFilesFailClearlyAndStayAsTheyWere) {
  const std::vector<HostileFile> cases = {
      {"text file",
       [](const QString &p) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(QByteArray("these are my notes, not a database\n").repeated(200));
       },
       true},
      {"damaged table page",
       [](const QString &p) {
         writeSoundFile(p);
         overwrite(p, 4096 * 3, QByteArray(64, '\xA5'));  // the header of a b-tree page
       },
       true},
      {"cut in half",
       [](const QString &p) {
         writeSoundFile(p);
         QFile::resize(p, QFileInfo(p).size() / 2);
       },
       true},
      {"damaged header",
       [](const QString &p) {
         writeSoundFile(p);
         overwrite(p, 0, "SQLite format 2");
       },
       true},
      {"a folder", [](const QString &p) { QDir().mkpath(p); }, false},
  };
  for (const HostileFile &c : cases) {
    QTemporaryDir dir;
    const QString path = dir.filePath("auto.db");
    c.make(path);
    const QByteArray before = fileDigest(path);
    FolderDb db(dir.path(), kOpenSchema);
    try {
      runTask(db.initSqlite("auto", false));
      ADD_FAILURE() << c.what << ": opened";
    } catch (const SqlCorruptError &e) {
      EXPECT_TRUE(c.corrupt) << c.what << ": " << e.what();
      EXPECT_EQ(e.path, path);
      EXPECT_FALSE(e.problems.isEmpty());
    } catch (const SqlError &e) {
      EXPECT_FALSE(c.corrupt) << c.what << ": " << e.what();
    }
    EXPECT_EQ(fileDigest(path), before) << c.what;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"auto.db"})
        << c.what << ": a journal or other file was left";
  }
}

TEST(OpenCheck, SoundAndEmptyFilesOpen) {
  for (const bool empty : {false, true}) {
    QTemporaryDir dir;
    const QString path = dir.filePath("auto.db");
    if (empty) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    } else {
      writeSoundFile(path);
    }
    FolderDb db(dir.path(), kOpenSchema);
    runTask(db.initSqlite("auto", false));
    EXPECT_EQ(runTask(db.trans([](Txn txn) -> QCoro::Task<qint64> {
                co_return *txn.queryInt("SELECT COUNT(*) FROM item");
              })),
              empty ? 0 : 2000);
  }
}

// A start that shows the file before its check: reads come first, and whatever would change the
// file first runs the check, so nothing is written into a damaged file and it stays as it was.
struct FirstChange {
  const char *what;
  std::function<QCoro::Task<>(FolderDb &db)> run;
};

const std::vector<FirstChange> &firstChanges() {
  static const std::vector<FirstChange> changes = {
      {"a row written",
       [](FolderDb &db) {
         return db.trans([](Txn txn) -> QCoro::Task<> {
           txn.insert("INSERT INTO item (name) VALUES ('new')");
           co_return;
         });
       }},
      {"a table made",
       [](FolderDb &db) {
         return db.trans([](Txn txn) -> QCoro::Task<> {
           txn.execute("CREATE TABLE other (id INTEGER PRIMARY KEY)");
           co_return;
         });
       }},
      {"the switch to the log", [](FolderDb &db) { return db.useWriteAheadLog(); }},
      {"the check asked for", [](FolderDb &db) { return db.checkOwed(); }},
  };
  return changes;
}

QCoro::Task<qint64> schemaRead(FolderDb &db) {
  co_return co_await db.trans(
      [](Txn txn) -> QCoro::Task<qint64> { co_return *txn.queryInt("SELECT COUNT(*) FROM sqlite_schema"); });
}

TEST(OpenCheck, AnOwedCheckStopsTheFirstChangeOfADamagedFile) {
  for (const FirstChange &c : firstChanges()) {
    QTemporaryDir dir;
    const QString path = dir.filePath("auto.db");
    writeSoundFile(path);
    overwrite(path, 4096 * 3, QByteArray(64, '\xA5'));
    const QByteArray before = fileDigest(path);
    FolderDb db(dir.path(), kOpenSchema);
    runTask(db.initSqlite("auto", false, OpenCheck::beforeFirstWrite));
    EXPECT_EQ(runTask(schemaRead(db)), 1) << c.what << ": the file is read before its check";
    EXPECT_TRUE(db.openCheckOwed()) << c.what << ": a read ran the check";
    try {
      runTask(c.run(db));
      ADD_FAILURE() << c.what << ": went on in a damaged file";
    } catch (const SqlCorruptError &e) {
      EXPECT_EQ(e.path, path) << c.what;
      EXPECT_FALSE(e.problems.isEmpty()) << c.what;
    }
    EXPECT_EQ(errorOf(schemaRead(db)).rfind("sqlite: " + path.toStdString() + " is damaged", 0), 0u)
        << c.what << ": a later transaction ran";
    EXPECT_EQ(errorOf(db.checkOwed()).rfind("sqlite: " + path.toStdString() + " is damaged", 0), 0u)
        << c.what;
    EXPECT_EQ(fileDigest(path), before) << c.what;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"auto.db"})
        << c.what << ": a journal or other file was left";
  }
}

TEST(OpenCheck, AnOwedCheckOfASoundFileLetsTheFirstChangeThrough) {
  for (const FirstChange &c : firstChanges()) {
    QTemporaryDir dir;
    writeSoundFile(dir.filePath("auto.db"));
    FolderDb db(dir.path(), kOpenSchema);
    runTask(db.initSqlite("auto", false, OpenCheck::beforeFirstWrite));
    EXPECT_TRUE(db.openCheckOwed()) << c.what;
    EXPECT_EQ(errorOf(c.run(db)), "no error") << c.what;
    EXPECT_FALSE(db.openCheckOwed()) << c.what;
    EXPECT_EQ(runTask(db.trans([](Txn txn) -> QCoro::Task<qint64> {
                txn.insert("INSERT INTO item (name) VALUES ('after')");
                co_return *txn.queryInt("SELECT COUNT(*) FROM item WHERE name = 'after'");
              })),
              1)
        << c.what;
  }
}

// Committed changes still in the write-ahead log are copied into the file when its last
// connection closes: a file whose check is owed or failed is closed without that copy.
TEST(OpenCheck, AnUncheckedFileIsClosedWithoutCopyingItsLogIntoIt) {
  for (const bool checkFails : {false, true}) {
    QTemporaryDir dir;
    const QString path = dir.filePath("auto.db");
    writeSoundFile(path);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                           "INSERT INTO item (name) VALUES ('in the log')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    overwrite(path, 4096 * 3, QByteArray(64, '\xA5'));
    const QByteArray before = fileDigest(path);
    {
      FolderDb db(dir.path(), kOpenSchema);
      runTask(db.initSqlite("auto", false, OpenCheck::beforeFirstWrite));
      EXPECT_EQ(runTask(schemaRead(db)), 1);
      if (checkFails) {
        EXPECT_NE(errorOf(db.checkOwed()), "no error");
      }
    }
    EXPECT_EQ(fileDigest(path), before) << checkFails;
  }
}

// A new file, or one to be cleared, is checked at its open: the schema is written at once.
TEST(OpenCheck, AFileToBeMadeOrClearedIsCheckedAtTheOpen) {
  for (const bool clear : {false, true}) {
    QTemporaryDir dir;
    if (clear) writeSoundFile(dir.filePath("auto.db"));
    FolderDb db(dir.path(), kOpenSchema);
    runTask(db.initSqlite("auto", clear, OpenCheck::beforeFirstWrite));
    EXPECT_FALSE(db.openCheckOwed()) << clear;
  }
}

// Another process holding the write lock for a moment must not make the open or the next
// transaction fail.
TEST(OpenCheck, ABriefLockOfAnotherConnectionIsWaitedFor) {
  QTemporaryDir dir;
  const QString path = dir.filePath("auto.db");
  writeSoundFile(path);
  std::promise<void> locked;
  std::thread holder([&] {
    sqlite3 *other = nullptr;
    sqlite3_open(path.toUtf8().constData(), &other);
    sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO item (name) VALUES ('other')", nullptr, nullptr,
                 nullptr);
    locked.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  });
  locked.get_future().wait();
  FolderDb db(dir.path(), kOpenSchema);
  EXPECT_EQ(errorOf(db.initSqlite("auto", false)), "no error");
  holder.join();
  EXPECT_EQ(runTask(db.trans([](Txn txn) -> QCoro::Task<qint64> {
              txn.insert("INSERT INTO item (name) VALUES ('mine')");
              co_return *txn.queryInt("SELECT COUNT(*) FROM item");
            })),
            2002);
}

}  // namespace
