// Faults of the file under an open database: damage written into it by something else, a full
// disk, and who may read the files it makes.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "codb/store_file.h"
#include "testing/folder_db.h"
#include "testing/run_task.h"
#include "testing/small_disk.h"
#include "testing/test_log.h"

namespace {

const char *const kSchema = "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT)";

QByteArray digest(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

int modeOf(const QString &path) {
  struct stat st {};
  return ::stat(path.toUtf8().constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

qint64 countItems(FolderDb &db) {
  return runTask(
      db.trans([](Txn txn) -> QCoro::Task<qint64> { co_return *txn.queryInt("SELECT COUNT(*) FROM item"); }));
}

void addItems(FolderDb &db, int n) {
  runTask(db.trans([n](Txn txn) -> QCoro::Task<> {
    for (int i = 0; i < n; ++i)
      txn.insert("INSERT INTO item (name) VALUES (?)", {QString("item %1 with some padding text").arg(i)});
    co_return;
  }));
}

// Another program writes over a table page while the file is open, and moves the file's change
// counter as any writer does, so the connection reads the pages again.
void damageTablePage(const QString &path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek(4096 * 3));
  f.write(QByteArray(64, '\xA5'));
  ASSERT_TRUE(f.seek(24));
  f.write("\x7f\x7f\x7f\x7f", 4);
}

struct DamageCase {
  const char *what;
  std::function<QCoro::Task<>(Txn)> work;  // meets the damage
};

TEST(FileFault, DamageFoundByAStatementStopsAllWritingAndKeepsACopy) {
  const std::vector<DamageCase> cases = {
      {"a read that fails",
       [](Txn txn) -> QCoro::Task<> {
         txn.query("SELECT name FROM item");
         co_return;
       }},
      // The work's own handling must not hide the damage: the file is checked after it.
      {"a failure the work catches",
       [](Txn txn) -> QCoro::Task<> {
         try {
           txn.query("SELECT name FROM item");
         } catch (const SqlError &) {
         }
         txn.insert("INSERT INTO item (name) VALUES ('after')");
         co_return;
       }},
  };
  for (const DamageCase &c : cases) {
    SCOPED_TRACE(c.what);
    CaptureCl cl;
    QTemporaryDir dir;
    const QString path = dir.filePath("srv.db");
    FolderDb db(dir.path(), kSchema);
    runTask(db.initSqlite("srv", false));
    addItems(db, 2000);
    damageTablePage(path);
    const QByteArray damaged = digest(path);

    std::string error;
    try {
      runTask(db.trans(c.work));
    } catch (const SqlDamagedError &e) {
      error = e.what();
      EXPECT_EQ(e.path, path);
      EXPECT_FALSE(e.problems.isEmpty());
      ASSERT_FALSE(e.copyPath.isEmpty());
      EXPECT_EQ(QFileInfo(e.copyPath).fileName().left(12), "srv-damaged-");
      EXPECT_EQ(digest(e.copyPath), damaged) << "the copy is the file as it was found";
      EXPECT_NE(error.find(e.copyPath.toStdString()), std::string::npos) << error;
    }
    ASSERT_FALSE(error.empty()) << "the damage went unnoticed";
    EXPECT_NE(error.find(path.toStdString()), std::string::npos) << error;
    EXPECT_TRUE(cl.console.contains("is no longer written to")) << cl.console.toStdString();

    // Every later transaction fails at once and leaves the file as it is.
    for (int i = 0; i < 3; ++i)
      EXPECT_THROW(runTask(db.trans([](Txn txn) -> QCoro::Task<> {
                     txn.insert("INSERT INTO item (name) VALUES ('more')");
                     co_return;
                   })),
                   SqlDamagedError);
    EXPECT_EQ(digest(path), damaged);
    EXPECT_EQ(QDir(dir.path()).entryList({"srv-damaged-*"}).size(), 1);
  }
}

// Failures that say nothing about the file check nothing and stop nothing.
TEST(FileFault, OtherFailuresKeepTheDatabaseInUse) {
  CaptureCl cl;
  QTemporaryDir dir;
  FolderDb db(dir.path(), kSchema);
  runTask(db.initSqlite("srv", false));
  addItems(db, 1);
  for (const char *sql : {"INSERT INTO item (id, name) VALUES (1, 'same id')", "SELECT nothing FROM item"})
    EXPECT_THROW(runTask(db.trans([sql](Txn txn) -> QCoro::Task<> {
                   txn.execute(sql);
                   co_return;
                 })),
                 SqlError)
        << sql;
  addItems(db, 1);
  EXPECT_EQ(countItems(db), 2);
  EXPECT_FALSE(cl.console.contains("checked after a failure"));
  EXPECT_TRUE(QDir(dir.path()).entryList({"srv-damaged-*"}).isEmpty());
}

TEST(FileFault, AFullDiskSaysSoAndNamesTheFile) {
  SmallDisk disk(256 * 1024);
  if (!disk.ready()) GTEST_SKIP() << "no right to mount a small disk here";
  FolderDb db(disk.path(), kSchema);
  runTask(db.initSqlite("srv", false));
  addItems(db, 10);
  disk.fill();
  const std::string error = errorOf(db.trans([](Txn txn) -> QCoro::Task<> {
    for (int i = 0; i < 1000; ++i) txn.insert("INSERT INTO item (name) VALUES (?)", {QString(4000, 'x')});
    co_return;
  }));
  EXPECT_NE(error.find("the disk is full"), std::string::npos) << error;
  EXPECT_NE(error.find(QDir(disk.path()).filePath("srv.db").toStdString()), std::string::npos) << error;
  EXPECT_EQ(countItems(db), 10) << "a full disk is no damage: the database stays in use";
}

TEST(FileFault, FilesMadeBesideTheDatabaseAreTheOwnersAloneAndNeverShareAName) {
  QTemporaryDir dir;
  const mode_t oldMask = ::umask(0);  // what the files get must not depend on the umask
  FolderDb db(dir.path(), kSchema);
  runTask(db.initSqlite("srv", false));
  addItems(db, 1);
  QStringList copies;
  for (int i = 0; i < 3; ++i) copies << freshFileCreate(dir.path(), "srv-copy", ".db");
  ::umask(oldMask);
  EXPECT_EQ(QFileInfo(copies[0]).fileName(), "srv-copy.db");
  EXPECT_EQ(QFileInfo(copies[1]).fileName(), "srv-copy-2.db");
  EXPECT_EQ(QFileInfo(copies[2]).fileName(), "srv-copy-3.db");
  for (const QString &path : QStringList{dir.filePath("srv.db")} + copies)
    EXPECT_EQ(modeOf(path), 0600) << path.toStdString();
}

}  // namespace
