#pragma once
// The local database: one SQLite file per server in the application data folder, with the
// schema of db_schema.h, the change history, old revisions and links (db_history.cpp), and the
// local settings table with its backup file (db_lconfig.cpp).
//
// Every operation except the four that open their own transaction (`initSqlite`,
// `checkDbResyncTxn`, `historyGidsTxn`, `foldingSet`) runs on the transaction its caller hands
// it; statements run synchronously on it.
#include <QStringList>
#include <memory>
#include <optional>

#include "cobase/json.h"
#include "codb/co_sqlite.h"
#include "vxproto/codes.h"
#include "vxstore/lconfig_item.h"
#include "vxstore/records.h"

class Db : public CoSqlite {
  Q_OBJECT
 public:
  /// Makes the database (closed) and installs it in the process-wide slot.
  Db();
  ~Db() override;
  /// The installed database, or null.
  static Db *g();

  /// Opens the database `name`.db of the data folder (creating or upgrading it; with `isClear`
  /// emptied) with its changes kept in a write-ahead log, restores the settings backup into a database that
  /// never had it, and loads the folding list. `check` says when the file's integrity check runs.
  QCoro::Task<> initSqlite(QString name, bool isClear, OpenCheck check = OpenCheck::atOpen);

  /// In a transaction of its own: true when the database belongs to another server (nothing is
  /// touched then) or was filled for another server time stamp or account, in which case it is
  /// cleared (a copy of the file is kept first when changes were still waiting to be sent) and
  /// "dbTs" and "email" are stored anew. True means the application must restart.
  QCoro::Task<bool> checkDbResyncTxn(QString dbTsServer);

  /// The path of the database file.
  QString dbFilePath() const;

  // Change history ------------------------------------------------------------------------------
  /// Queues a local change: at most one row per group, data type and item id; "dt" replaces the
  /// item's row, "ad" and "md" add one only when the item has none. Sets the group's last-update
  /// time. The first row of a run writes "sync.flag".
  void historyAdd(Txn txn, const DataType &type, HistoryGroup &group, qint64 itemId, const QString &uid,
                  const HistoryAct &act);
  /// Removes the row of that group, data type and item id; returns how many were removed.
  int historyDelete(Txn txn, qint64 groupUid, const DataType &type, qint64 itemId);
  /// The rows of one group, in the order they were added.
  QList<RecordHistory> historyLoad(Txn txn, qint64 groupUid);
  QList<RecordHistory> historyLoadAll(Txn txn);
  /// In a transaction of its own: the groups that have rows.
  QCoro::Task<QList<qint64>> historyGidsTxn();
  /// After an upload pass: removes "sync.flag" when no row is left, else logs what is left.
  void historyDone(Txn txn);
  /// True once "sync.flag" was written in this run (and no empty history was seen since).
  bool historyMarked() const { return historyMarked_; }
  QString syncFlagPath() const;

  // Old revisions -------------------------------------------------------------------------------
  qint64 oldAdd(Txn txn, qint64 groupUid, qint64 dataId, qint64 pid, qint64 rev, const Json &data);
  /// The same with the copy's map already written as JSON text.
  qint64 oldAddText(Txn txn, qint64 groupUid, qint64 dataId, qint64 pid, qint64 rev, const QString &data);
  /// The newest copy of the item of that group with that revision.
  std::optional<RecordComOld> old1(Txn txn, qint64 groupUid, qint64 dataId, qint64 rev);
  /// Every copy of the item, newest first.
  QList<RecordComOld> oldQuery(Txn txn, qint64 groupUid, qint64 dataId);

  // Links ---------------------------------------------------------------------------------------
  void linkAdd(Txn txn, const DataType &ownerDtype, qint64 ownerGroupUid, qint64 ownerId,
               const RecordLink &link);
  /// The owner's links, or null when it has none.
  std::optional<QList<RecordLink>> linkQueryDown(Txn txn, qint64 ownerGroupUid, qint64 ownerId);
  /// Makes the owner's stored links equal to `wanted` (by type, group and id).
  void linkSyncUpdate(Txn txn, qint64 ownerGroupUid, qint64 ownerId, const DataType &ownerDtype,
                      const std::optional<QList<RecordLink>> &wanted);
  bool linkRemoveWithTarget(Txn txn, qint64 ownerGroupUid, qint64 ownerId, const LinkType &linkType,
                            qint64 targetGroupUid, qint64 targetId);
  bool linkRemove(Txn txn, qint64 ownerGroupUid, qint64 ownerId);
  /// Replaces an item id in both roles of its links.
  void linkUpdateId(Txn txn, qint64 groupUid, qint64 oldId, qint64 newId);

  // Local settings ------------------------------------------------------------------------------
  /// Writes a value (null removes the row); the backup file follows after the commit.
  void lconfigUpdateStr(Txn txn, const LConfigItem &key, const std::optional<QString> &value);
  void lconfigUpdateLong(Txn txn, const LConfigItem &key, qint64 value);
  void lconfigUpdateBool(Txn txn, const LConfigItem &key, bool value);
  /// Stores the shortest text that reads back the same, with ".0" for whole numbers.
  void lconfigUpdateDouble(Txn txn, const LConfigItem &key, double value);
  /// Stores the JSON text of the list under "notesFolding".
  void lconfigUpdateList(Txn txn, const Json &list);
  std::optional<QString> lconfigGetStr(Txn txn, const LConfigItem &key, const std::optional<QString> &def);
  /// The stored value by its form, or `def` without a row. A text that is not of the form
  /// fails, naming the key.
  qint64 lconfigGetLong(Txn txn, const LConfigItem &key, qint64 def);
  bool lconfigGetBool(Txn txn, const LConfigItem &key, bool def);
  double lconfigGetDouble(Txn txn, const LConfigItem &key, double def);
  Json lconfigGetList(Txn txn, const Json &def);
  /// Sets "bkMark" and, once the transaction has committed, writes "lcfg.json" from the
  /// backed-up rows as the transaction's last write left them (only when the run type is prod).
  /// A file that cannot be written is logged; the committed rows stand.
  void lconfigBackup(Txn txn);
  /// Fills the table from "lcfg.json" once per database (only when the run type is prod). A
  /// damaged file is reported with its name and reason and restores nothing.
  void lconfigRestore(Txn txn);
  QString lconfigBackupPath() const;

  void foldingLoad(Txn txn);
  /// Folds or unfolds a folder-tree node at once and stores the list in a transaction of its own.
  QCoro::Task<> foldingSet(QString id, bool folded);
  const QStringList &foldingList() const { return foldingList_; }

  const ClLogger schemaLog{QStringLiteral("dbSchema")};

 protected:
  QString exAppDataPath() override;
  QCoro::Task<> dbCreate(Txn txn, bool isClear) override;
  QCoro::Task<> dbDrop(Txn txn) override;
  QCoro::Task<> dbUpgrade(Txn txn, int oldVersion, int newVersion) override;

 private:
  void lconfigWriteRaw(Txn txn, const QString &key, const std::optional<QString> &value);
  // Keeps a consistent copy of the database file beside it; returns its path.
  QString keepCopy();

  bool historyMarked_ = false;
  QStringList foldingList_;
  // The backup the running transaction will write after its commit; held by that step alone,
  // so it expires when the transaction ends either way.
  std::weak_ptr<QByteArray> backupDue_;
  // What this database last wrote into the backup file: a write of a key it does not carry (the
  // sync id of each pulled batch) leaves it as it is, and the file is not synced to disk again.
  std::optional<QByteArray> backupWritten_;
};
