#pragma once
// The note model's rows: the table "knowItem" (its collection rows: vxnet/record_collect.h). Every function
// runs its statements on the transaction it is handed; every value is bound.
#include <QDateTime>
#include <QList>
#include <optional>

#include "cobase/json.h"
#include "codb/co_sqlite.h"
#include "vxnet/record_collect.h"
#include "vxproto/records.h"

/// A row of "knowItem" read into a record, with its down links' text: the values of
/// `kNoteColumns` in their order.
RecordNote noteRowRecord(const SqlValues &row);
/// The columns `noteRowRecord` reads, for a SELECT.
extern const QString kNoteColumns;

std::optional<RecordNote> noteRowLoad(Txn txn, qint64 groupUid, qint64 id);
/// The rows of the group with that parent, in row order.
QList<RecordNote> noteRowChildren(Txn txn, qint64 groupUid, qint64 pid);
/// Inserts the record's row (its texts must be filled).
void noteRowInsert(Txn txn, const RecordNote &rec);
/// Rewrites the row matched by group and id.
void noteRowUpdate(Txn txn, const RecordNote &rec);
void noteRowUpdateExtra(Txn txn, qint64 groupUid, qint64 id, const std::optional<QString> &extra);
/// Deletes the row with its collection and link rows.
void noteRowDelete(Txn txn, qint64 groupUid, qint64 id);
/// A random local id from 1 to 9999 that no row of "knowItem" holds; fails after 99,999 tries.
qint64 noteUidGen(Txn txn);
void pidUpdate(Txn txn, qint64 groupUid, qint64 oldPid, qint64 newPid);
QList<qint64> pidChildIdList(Txn txn, qint64 groupUid, qint64 pid);

/// Where one page of the change list ends: the sort time and row of its last row. The next page
/// starts after that row, so rows that share the boundary time are neither lost nor repeated.
struct NotePageBound {
  QDateTime time;
  qint64 rowid = 0;
};

struct NotePage {
  QList<RecordNote> rows;
  std::optional<NotePageBound> last;  // none: no row was read
};

/// One page (at most 100 rows) of the change list of a group: kinds kn, memoSub and noteSub;
/// `tagId` none: any, empty: untagged, else items carrying that tag; `archived`: archived items
/// only, else unarchived only. `sortMode` is one of the four time modes; another fails with
/// "invalid sort mode - " and the mode.
NotePage noteRowAllList(Txn txn, qint64 groupUid, const std::optional<QString> &tagId, bool archived,
                        const QString &sortMode, const std::optional<NotePageBound> &after);
constexpr int kNotePageRows = 100;

/// The ids of the personal group's rows of kinds kn, memoSub and noteSub whose attribute or
/// content text contains `text` (case-insensitive for ASCII; the text is bound, wildcards in it
/// are literal): those whose name contains `text` (in lower case) first, each part in row order.
/// Ids only: a search over every note reads one row at a time.
QList<qint64> noteRowSearchIds(Txn txn, const QString &text);
/// The ids of the group's items that link to the tag.
QList<qint64> noteRowTagOwners(Txn txn, qint64 groupUid, qint64 tagGroupUid, qint64 tagId);
