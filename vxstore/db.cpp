#include "vxstore/db.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "cobase/clock.h"
#include "codb/store_file.h"
#include "vxstore/db_schema.h"
#include "vxstore/setting.h"

namespace {
Db *gDb = nullptr;
}

Db::Db() {
  gDb = this;
}

Db::~Db() {
  if (gDb == this) gDb = nullptr;
}

Db *Db::g() {
  return gDb;
}

QString Db::exAppDataPath() {
  return Setting::g()->appDataPath();
}

QString Db::dbFilePath() const {
  return QDir(const_cast<Db *>(this)->exAppDataPath()).filePath(dbName() + QStringLiteral(".db"));
}

QCoro::Task<> Db::dbCreate(Txn txn, bool isClear) {
  dbSchemaCreate(txn, isClear);
  co_return;
}

QCoro::Task<> Db::dbDrop(Txn txn) {
  dbSchemaDropAll(txn);
  co_return;
}

QCoro::Task<> Db::dbUpgrade(Txn txn, int oldVersion, int newVersion) {
  dbSchemaUpgrade(txn, oldVersion, newVersion);
  co_return;
}

QCoro::Task<> Db::initSqlite(QString name, bool isClear, OpenCheck check) {
  co_await CoSqlite::initSqlite(name, isClear, check);
  co_await useWriteAheadLog();
  auto work = [&](Txn txn) -> QCoro::Task<> {
    lconfigRestore(txn);
    co_return;
  };
  co_await trans(work);
  auto loadFolding = [&](Txn txn) -> QCoro::Task<> {
    foldingLoad(txn);
    co_return;
  };
  co_await trans(loadFolding);
}

QString Db::keepCopy() {
  const QString stamp =
      QDateTime::fromMSecsSinceEpoch(CoClock::nowMs()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
  // A second copy within the same second takes the next free name; the file starts private and
  // empty, as VACUUM INTO accepts it.
  const QString path =
      freshFileCreate(exAppDataPath(), dbName() + QStringLiteral("-unsent-") + stamp, QStringLiteral(".db"));
  // A second connection reads the last committed state while this one holds its write
  // transaction (nothing has been written to it yet), so the copy is whole.
  try {
    SqlDb reader;
    reader.open(dbFilePath());
    reader.execute(QStringLiteral("VACUUM INTO ?"), {path});
  } catch (...) {
    QFile::remove(path);  // no empty copy that looks like a kept one
    throw;
  }
  return path;
}

QCoro::Task<bool> Db::checkDbResyncTxn(QString dbTsServer) {
  Setting *setting = Setting::g();
  const QString serverName = setting->cfgInit().serverName;
  if (dbName() != QLatin1String("auto") && dbName() != serverName) {
    logger.w(
        QStringLiteral("serverName is changed[cur: %1, db: %2]. restart the app").arg(serverName, dbName()));
    co_return true;
  }
  const std::optional<QString> email = setting->cfgInit().curServer().loginEmail;
  auto work = [&](Txn txn) -> QCoro::Task<bool> {
    bool marked = false;
    const std::optional<QString> dbTs = lconfigGetStr(txn, LConfigItem::dbTs, std::nullopt);
    if (!dbTs) {
      lconfigUpdateStr(txn, LConfigItem::dbTs, dbTsServer);
    } else if (!dbTsServer.isEmpty() && dbTsServer != *dbTs) {
      logger.w(QStringLiteral("dbTs different - server:%1 vs db:%2").arg(dbTsServer, *dbTs));
      marked = true;
    }
    const std::optional<QString> dbEmail = lconfigGetStr(txn, LConfigItem::email, std::nullopt);
    if (!dbEmail) {
      lconfigUpdateStr(txn, LConfigItem::email, email);
    } else if (email != dbEmail) {
      logger.w(QStringLiteral("email different - cur:%1 vs db:%2").arg(email.value_or(QString()), *dbEmail));
      marked = true;
    }
    if (marked) {
      const qint64 unsent = txn.queryInt(QStringLiteral("SELECT COUNT(*) FROM changeHistory"), 0).value_or(0);
      if (unsent > 0) {
        const QString copy = keepCopy();
        logger.w(
            QStringLiteral("resync - %1 unsent changes; the database was kept as %2").arg(unsent).arg(copy));
      }
      co_await dbClear(txn);
      lconfigUpdateStr(txn, LConfigItem::dbTs, dbTsServer);
      lconfigUpdateStr(txn, LConfigItem::email, email);
    }
    co_return marked;
  };
  auto result = co_await trans(work);
  co_return result;
}
