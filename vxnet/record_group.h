#pragma once
// A shared group as stored in the table `chatRoom` (the personal group has no row), and the
// operations on that table.
#include "cobase/json.h"
#include "codb/co_sqlite.h"

#include <QList>
#include <QString>

struct RecordGroup {
  qint64 groupUid = 0;
  qint64 cts = 0;  // epoch seconds
  qint64 mts = 0;
  qint64 rev = 0;
  QString name;
  qint64 ownerUid = 0;  // 1: the global group
  QString friends;
  qint64 syncId = 0;  // the last applied sync id
  qint64 oldId = 0;
  qint64 lastId = 0;
  qint64 lastMsgId = 0;

  /// The eleven keys, named as the table's columns.
  Json toJson() const;
  /// All eleven keys are required, each an integer except "name" and "friends".
  static RecordGroup fromJson(const Json &map);
};

/// Inserts the row; a group already stored fails.
void groupAdd(Txn txn, const RecordGroup &group);
/// Rewrites every column of the group's row.
void groupUpdate(Txn txn, const RecordGroup &group);
QList<RecordGroup> groupsLoad(Txn txn);
void groupUpdateSyncId(Txn txn, qint64 groupUid, qint64 syncId);
/// Deletes the group's row, then its queued changes; its note rows stay.
void groupDelete(Txn txn, qint64 groupUid);
