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
