// The change history, old revisions and links of the local database.
#include <QDir>

#include "cobase/clock.h"
#include "cobase/coCollect.h"
#include "vxstore/db.h"
#include "vxstore/safe_file.h"

namespace {

RecordHistory historyOf(const SqlRow &row) {
  RecordHistory r;
  r.groupUid = row.value(QStringLiteral("groupUid")).toLongLong();
  r.itemId = row.value(QStringLiteral("itemId")).toLongLong();
  r.type = row.value(QStringLiteral("type")).toString();
  r.act = row.value(QStringLiteral("act")).toString();
  r.init();
  return r;
}

QList<RecordHistory> historiesOf(const QList<SqlRow> &rows) {
  QList<RecordHistory> list;
  for (const SqlRow &row : rows) list.append(historyOf(row));
  return list;
}

RecordComOld comOldOf(const SqlRow &row) {
  RecordComOld r;
  r.rowid = row.value(QStringLiteral("rowid")).toLongLong();
  r.groupUid = row.value(QStringLiteral("groupUid")).toLongLong();
  r.dataId = row.value(QStringLiteral("dataId")).toLongLong();
  r.rev = row.value(QStringLiteral("rev")).toLongLong();
  r.date = row.value(QStringLiteral("date")).toLongLong();
  r.sync = row.value(QStringLiteral("sync")).toLongLong();
  r.pid = row.value(QStringLiteral("pid")).toLongLong();
  r.data = row.value(QStringLiteral("data")).toString();
  return r;
}

const QString kHistoryColumns = QStringLiteral("SELECT groupUid, itemId, type, act FROM changeHistory");
const QString kOldColumns =
    QStringLiteral("SELECT rowid, groupUid, dataId, rev, date, sync, pid, data FROM comOld");

}  // namespace

QString Db::syncFlagPath() const {
  return QDir(const_cast<Db *>(this)->exAppDataPath()).filePath(QStringLiteral("sync.flag"));
}

void Db::historyAdd(Txn txn, const DataType &type, HistoryGroup &group, qint64 itemId, const QString &uid,
                    const HistoryAct &act) {
  group.lastUpdateMs = CoClock::nowMs();
  // One row per item of one data type: a configuration item and a note may share a local id.
  const SqlArgs item{group.groupUid, type.code(), itemId};
  if (act == HistoryAct::dt) {
    txn.execute(QStringLiteral("DELETE FROM changeHistory WHERE groupUid = ? AND type = ? AND itemId = ?"),
                item);
  } else if (txn.queryInt(
                    QStringLiteral(
                        "SELECT COUNT(*) FROM changeHistory WHERE groupUid = ? AND type = ? AND itemId = ?"),
                    0, item)
                 .value_or(0) > 0) {
    return;
  }
  if (!historyMarked_) {
    safeFileWrite(syncFlagPath(), QByteArray());
    historyMarked_ = true;
  }
  txn.insert(
      QStringLiteral(
          "INSERT OR ROLLBACK INTO changeHistory (type, groupUid, itemId, uid, act) VALUES (?, ?, ?, ?, ?)"),
      {type.code(), group.groupUid, itemId, uid, act.code()});
}

int Db::historyDelete(Txn txn, qint64 groupUid, const DataType &type, qint64 itemId) {
  schemaLog.d(QStringLiteral("hisDel - id:%1.%2, dataType:%3").arg(groupUid).arg(itemId).arg(type.code()));
  return txn.execute(
      QStringLiteral("DELETE FROM changeHistory WHERE groupUid = ? AND type = ? AND itemId = ?"),
      {groupUid, type.code(), itemId});
}

QList<RecordHistory> Db::historyLoad(Txn txn, qint64 groupUid) {
  return historiesOf(
      txn.query(kHistoryColumns + QStringLiteral(" WHERE groupUid = ? ORDER BY rowid"), {groupUid}));
}

QList<RecordHistory> Db::historyLoadAll(Txn txn) {
  return historiesOf(txn.query(kHistoryColumns + QStringLiteral(" ORDER BY rowid")));
}

QCoro::Task<QList<qint64>> Db::historyGidsTxn() {
  auto work = [](Txn txn) -> QCoro::Task<QList<qint64>> {
    QList<qint64> gids;
    for (const SqlRow &row : txn.query(QStringLiteral("SELECT DISTINCT groupUid FROM changeHistory")))
      gids.append(row.value(QStringLiteral("groupUid")).toLongLong());
    co_return gids;
  };
  auto result = co_await trans(work);
  co_return result;
}

void Db::historyDone(Txn txn) {
  const qint64 count = txn.queryInt(QStringLiteral("SELECT COUNT(*) FROM changeHistory"), 0).value_or(0);
  if (count == 0) {
    safeFileRemove(syncFlagPath());
    historyMarked_ = false;
    return;
  }
  schemaLog.w(QStringLiteral("history remain list[cnt:%1]...").arg(count));
  for (const SqlRow &row : txn.query(QStringLiteral(
           "SELECT rowid, groupUid, itemId, uid, type, act FROM changeHistory ORDER BY rowid"))) {
    Json j;
    for (const char *key : {"rowid", "groupUid", "itemId", "uid", "type", "act"}) {
      const QVariant v = row.value(QLatin1String(key));
      if (v.isNull())
        j[key] = nullptr;
      else if (v.typeId() == QMetaType::QString)
        j[key] = v.toString().toStdString();
      else
        j[key] = v.toLongLong();
    }
    schemaLog.w(QString::fromStdString(j.dump()));
  }
}

qint64 Db::oldAdd(Txn txn, qint64 groupUid, qint64 dataId, qint64 pid, qint64 rev, const Json &data) {
  return oldAddText(txn, groupUid, dataId, pid, rev, QString::fromStdString(data.dump()));
}

qint64 Db::oldAddText(Txn txn, qint64 groupUid, qint64 dataId, qint64 pid, qint64 rev, const QString &data) {
  return txn.insert(
      QStringLiteral("INSERT OR ROLLBACK INTO comOld (groupUid, dataId, rev, date, sync, pid, data) VALUES "
                     "(?, ?, ?, ?, 0, ?, ?)"),
      {groupUid, dataId, rev, CoClock::nowMs() / 1000, pid, data});
}

std::optional<RecordComOld> Db::old1(Txn txn, qint64 groupUid, qint64 dataId, qint64 rev) {
  // Item ids are unique only inside a group: another group's copy of that id is another note.
  const QList<SqlRow> rows = txn.query(
      kOldColumns +
          QStringLiteral(" WHERE groupUid = ? AND dataId = ? AND rev = ? ORDER BY date DESC LIMIT 1"),
      {groupUid, dataId, rev});
  if (rows.isEmpty()) return std::nullopt;
  return comOldOf(rows.first());
}

QList<RecordComOld> Db::oldQuery(Txn txn, qint64 groupUid, qint64 dataId) {
  QList<RecordComOld> list;
  // Copies kept within one second keep their order: the later one first.
  for (const SqlRow &row : txn.query(
           kOldColumns + QStringLiteral(" WHERE groupUid = ? AND dataId = ? ORDER BY date DESC, rowid DESC"),
           {groupUid, dataId}))
    list.append(comOldOf(row));
  return list;
}

void Db::linkAdd(Txn txn, const DataType &ownerDtype, qint64 ownerGroupUid, qint64 ownerId,
                 const RecordLink &link) {
  txn.insert(
      QStringLiteral("INSERT INTO comLink (ownerGroupUid, ownerId, ownerDtype, targetGroupUid, targetId, "
                     "targetDtype, lType, attr) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
      {ownerGroupUid, ownerId, ownerDtype.code(), link.groupUid, link.dataId, link.dataTypeStr, link.typeCode,
       link.attr.value_or(QString())});
}

std::optional<QList<RecordLink>> Db::linkQueryDown(Txn txn, qint64 ownerGroupUid, qint64 ownerId) {
  if (txn.db().tableEmpty("comLink")) return std::nullopt;  // every note saved or pulled asks
  const QList<SqlRow> rows = txn.query(
      QStringLiteral(
          "SELECT group_concat(targetGroupUid || ?1 || targetId || ?1 || targetDtype || ?1 || lType || ?1 "
          "|| ifnull(attr, ''), ?2) AS links FROM comLink WHERE ownerGroupUid = ?3 AND ownerId = ?4"),
      {kLinkFieldSep, kLinkRecordSep, ownerGroupUid, ownerId});
  const QVariant text = rows.value(0).value(QStringLiteral("links"));
  return linksFromDbStr(text.isNull() ? std::nullopt : std::optional<QString>(text.toString()));
}

void Db::linkSyncUpdate(Txn txn, qint64 ownerGroupUid, qint64 ownerId, const DataType &ownerDtype,
                        const std::optional<QList<RecordLink>> &wanted) {
  const std::optional<QList<RecordLink>> stored = linkQueryDown(txn, ownerGroupUid, ownerId);
  QList<RecordLink> toAdd, toRemove;
  if (wanted && stored)
    listDiff(*stored, *wanted, toAdd, toRemove,
             [](const RecordLink &a, const RecordLink &b) { return a.isSame(b); });
  else if (wanted)
    toAdd = *wanted;
  else if (stored)
    toRemove = *stored;
  for (const RecordLink &link : toAdd) linkAdd(txn, ownerDtype, ownerGroupUid, ownerId, link);
  for (const RecordLink &link : toRemove)
    linkRemoveWithTarget(txn, ownerGroupUid, ownerId, link.ltype, link.groupUid, link.dataId);
}

bool Db::linkRemoveWithTarget(Txn txn, qint64 ownerGroupUid, qint64 ownerId, const LinkType &linkType,
                              qint64 targetGroupUid, qint64 targetId) {
  return txn.execute(
             QStringLiteral("DELETE FROM comLink WHERE ownerGroupUid = ? AND ownerId = ? AND lType = ? AND "
                            "targetGroupUid = ? AND targetId = ?"),
             {ownerGroupUid, ownerId, linkType.code(), targetGroupUid, targetId}) > 0;
}

bool Db::linkRemove(Txn txn, qint64 ownerGroupUid, qint64 ownerId) {
  return txn.execute(QStringLiteral("DELETE FROM comLink WHERE ownerGroupUid = ? AND ownerId = ?"),
                     {ownerGroupUid, ownerId}) > 0;
}

void Db::linkUpdateId(Txn txn, qint64 groupUid, qint64 oldId, qint64 newId) {
  txn.execute(QStringLiteral("UPDATE comLink SET ownerId = ? WHERE ownerGroupUid = ? AND ownerId = ?"),
              {newId, groupUid, oldId});
  txn.execute(QStringLiteral("UPDATE comLink SET targetId = ? WHERE targetGroupUid = ? AND targetId = ?"),
              {newId, groupUid, oldId});
}
