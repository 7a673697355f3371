#include "vxnote/note_rows.h"

#include <QRandomGenerator>
#include <stdexcept>

#include "vxnet/record_collect.h"
#include "vxproto/wire_time.h"

// The row's down links come along as one text in the form linksFromDbStr reads (the separators
// are this program's constants, not input), so a list of rows costs one statement. A link
// without attribute text keeps its place with an empty one.
const QString kNoteColumns = QStringLiteral(
    "rowid, groupUid, id, pid, uid, puid, cts, mts, owner, type, attr, content, extra, "
    "(SELECT group_concat(l.targetGroupUid || '\"\"F' || l.targetId || '\"\"F' || l.targetDtype || '\"\"F' "
    "|| "
    "l.lType || '\"\"F' || ifnull(l.attr, ''), '\"\"R') FROM comLink l "
    "WHERE l.ownerGroupUid = knowItem.groupUid AND l.ownerId = knowItem.id) AS downLinks");

namespace {

// The places of kNoteColumns.
enum NoteColumn {
  cRowid,
  cGroupUid,
  cId,
  cPid,
  cUid,
  cPuid,
  cCts,
  cMts,
  cOwner,
  cType,
  cAttr,
  cContent,
  cExtra,
  cDownLinks
};

std::optional<QString> textOf(const QVariant &v) {
  if (v.isNull()) return std::nullopt;
  return v.toString();
}

QVariant textArg(const std::optional<QString> &t) {
  return t ? QVariant(*t) : QVariant();
}

}  // namespace

RecordNote noteRowRecord(const SqlValues &row) {
  RecordNote r;
  r.groupUid = row[cGroupUid].toLongLong();
  r.id = row[cId].toLongLong();
  r.pid = row[cPid].toLongLong();
  r.uid = row[cUid].toString();
  r.puid = row[cPuid].toString();
  r.cts = timeFromEpochSec(row[cCts].toLongLong());
  r.mts = timeFromEpochSec(row[cMts].toLongLong());
  r.owner = textOf(row[cOwner]);
  r.setType(row[cType].toString());
  r.attr = textOf(row[cAttr]);
  r.content = textOf(row[cContent]);
  r.extra = textOf(row[cExtra]);
  r.downLinks = textOf(row[cDownLinks]);
  return r;
}

std::optional<RecordNote> noteRowLoad(Txn txn, qint64 groupUid, qint64 id) {
  const QList<SqlValues> rows = txn.queryValues(
      QStringLiteral("SELECT %1 FROM knowItem WHERE groupUid = ? AND id = ?").arg(kNoteColumns),
      {groupUid, id});
  if (rows.isEmpty()) return std::nullopt;
  return noteRowRecord(rows.first());
}

QList<RecordNote> noteRowChildren(Txn txn, qint64 groupUid, qint64 pid) {
  QList<RecordNote> out;
  // The parent's index gives the rowids; read in their order, the rows need no sort, which
  // would copy every row's content once more (a folder of 10,000 notes: a third of the read).
  // Each row becomes its record as it is read: the values of all rows are never held at once.
  txn.queryEach(QStringLiteral("SELECT %1 FROM knowItem WHERE rowid IN (SELECT rowid FROM knowItem WHERE "
                               "groupUid = ? AND pid = ?) ORDER BY rowid")
                    .arg(kNoteColumns),
                {groupUid, pid}, [&out](const SqlValues &row) { out.append(noteRowRecord(row)); });
  return out;
}

void noteRowInsert(Txn txn, const RecordNote &r) {
  txn.insert(
      QStringLiteral("INSERT INTO knowItem (groupUid, id, pid, uid, puid, cts, mts, owner, type, attr, "
                     "content, extra) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {r.groupUid, r.id, r.pid, r.uid, r.puid, timeToEpochSec(r.cts), timeToEpochSec(r.mts), textArg(r.owner),
       r.type, textArg(r.attr), textArg(r.content), textArg(r.extra)});
}

void noteRowUpdate(Txn txn, const RecordNote &r) {
  txn.execute(
      QStringLiteral("UPDATE knowItem SET pid = ?, uid = ?, puid = ?, cts = ?, mts = ?, owner = ?, type = ?, "
                     "attr = ?, content = ?, extra = ? WHERE groupUid = ? AND id = ?"),
      {r.pid, r.uid, r.puid, timeToEpochSec(r.cts), timeToEpochSec(r.mts), textArg(r.owner), r.type,
       textArg(r.attr), textArg(r.content), textArg(r.extra), r.groupUid, r.id});
}

void noteRowUpdateExtra(Txn txn, qint64 groupUid, qint64 id, const std::optional<QString> &extra) {
  txn.execute(QStringLiteral("UPDATE knowItem SET extra = ? WHERE groupUid = ? AND id = ?"),
              {textArg(extra), groupUid, id});
}

void noteRowDelete(Txn txn, qint64 groupUid, qint64 id) {
  collectRemove(txn, groupUid, id);
  txn.execute(QStringLiteral("DELETE FROM comLink WHERE ownerGroupUid = ? AND ownerId = ?"), {groupUid, id});
  txn.execute(QStringLiteral("DELETE FROM knowItem WHERE groupUid = ? AND id = ?"), {groupUid, id});
}

qint64 noteUidGen(Txn txn) {
  for (int i = 0; i < 99'999; ++i) {
    const qint64 id = QRandomGenerator::global()->bounded(1, 10'000);
    if (txn.query(QStringLiteral("SELECT 1 FROM knowItem WHERE id = ? LIMIT 1"), {id}).isEmpty()) return id;
  }
  throw std::runtime_error("Failed to generate id for table[knowItem]");
}

void pidUpdate(Txn txn, qint64 groupUid, qint64 oldPid, qint64 newPid) {
  txn.execute(QStringLiteral("UPDATE knowItem SET pid = ? WHERE groupUid = ? AND pid = ?"),
              {newPid, groupUid, oldPid});
}

QList<qint64> pidChildIdList(Txn txn, qint64 groupUid, qint64 pid) {
  QList<qint64> out;
  for (const SqlRow &row :
       txn.query(QStringLiteral("SELECT id FROM knowItem WHERE groupUid = ? AND pid = ? ORDER BY rowid"),
                 {groupUid, pid}))
    out.append(row.value("id").toLongLong());
  return out;
}

// ---- the change list ----

NotePage noteRowAllList(Txn txn, qint64 groupUid, const std::optional<QString> &tagId, bool archived,
                        const QString &sortMode, const std::optional<NotePageBound> &after) {
  QString column, direction, beyond;
  int timeColumn = cMts;
  if (sortMode == QLatin1String("modificationDesc"))
    column = "mts", direction = "DESC", beyond = "<";
  else if (sortMode == QLatin1String("modificationAsc"))
    column = "mts", direction = "ASC", beyond = ">";
  else if (sortMode == QLatin1String("creationDesc"))
    column = "cts", direction = "DESC", beyond = "<", timeColumn = cCts;
  else if (sortMode == QLatin1String("creationAsc"))
    column = "cts", direction = "ASC", beyond = ">", timeColumn = cCts;
  else
    throw std::runtime_error(("invalid sort mode - " + sortMode).toStdString());

  // Attribute texts come from other devices: one that is not JSON reads as having no flags
  // instead of failing the whole query.
  const QString flags = QStringLiteral("(CASE WHEN json_valid(attr) THEN json_extract(attr, '$.flag') END)");
  QString sql = QStringLiteral(
                    "SELECT %1 FROM knowItem WHERE groupUid = ? AND type IN ('kn', 'memoSub', 'noteSub') "
                    "AND coalesce(json_extract(%2, '$.ah'), 0) = ?")
                    .arg(kNoteColumns, flags);
  SqlArgs args{groupUid, archived ? 1 : 0};
  if (tagId) {
    const QString tags = QStringLiteral("json_extract(%1, '$.class')").arg(flags);
    if (tagId->isEmpty()) {
      sql += QStringLiteral(" AND coalesce(json_array_length(%1), 0) = 0").arg(tags);
    } else {
      sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM json_each(%1) WHERE value = ?)").arg(tags);
      args << *tagId;
    }
  }
  if (after) {
    // The row after the boundary in sort order: a later (or earlier) time, or the same time and
    // a row further on.
    sql += QStringLiteral(" AND (%1 %2 ? OR (%1 = ? AND rowid %2 ?))").arg(column, beyond);
    const qint64 t = timeToEpochSec(after->time);
    args << t << t << after->rowid;
  }
  sql += QStringLiteral(" ORDER BY %1 %2, rowid %2 LIMIT %3").arg(column, direction).arg(kNotePageRows);

  NotePage page;
  const QList<SqlValues> rows = txn.queryValues(sql, args);
  for (const SqlValues &row : rows) page.rows.append(noteRowRecord(row));
  if (!rows.isEmpty())
    page.last = NotePageBound{timeFromEpochSec(rows.last()[timeColumn].toLongLong()),
                              rows.last()[cRowid].toLongLong()};
  return page;
}

QList<qint64> noteRowSearchIds(Txn txn, const QString &text) {
  QString escaped = text;
  escaped.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
  const QString pattern = '%' + escaped + '%';
  // A damaged attribute text must not fail the search: its item has no name to match.
  const QString lower = text.toLower();
  QList<qint64> named, others;
  for (const SqlRow &row :
       txn.query(QStringLiteral(
                     "SELECT id, CASE WHEN json_valid(attr) THEN json_extract(attr, '$.name') END AS name "
                     "FROM knowItem WHERE groupUid = 0 AND type IN ('kn', 'memoSub', 'noteSub') "
                     "AND (attr LIKE ?1 ESCAPE '\\' OR content LIKE ?1 ESCAPE '\\') ORDER BY rowid"),
                 {pattern})) {
    const bool nameHolds = row.value("name").toString().toLower().contains(lower);
    (nameHolds ? named : others).append(row.value("id").toLongLong());
  }
  return named + others;
}

QList<qint64> noteRowTagOwners(Txn txn, qint64 groupUid, qint64 tagGroupUid, qint64 tagId) {
  QList<qint64> out;
  for (const SqlRow &row :
       txn.query(QStringLiteral("SELECT DISTINCT ownerId FROM comLink WHERE ownerGroupUid = ? AND "
                                "lType = 't' AND targetGroupUid = ? AND targetId = ?"),
                 {groupUid, tagGroupUid, tagId}))
    out.append(row.value("ownerId").toLongLong());
  return out;
}
