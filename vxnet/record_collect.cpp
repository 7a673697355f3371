#include "vxnet/record_collect.h"

bool collectRemove(Txn txn, qint64 groupUid, qint64 id) {
  return txn.execute(QStringLiteral("DELETE FROM comCollect WHERE groupUid = ? AND id = ?"), {groupUid, id}) >
         0;
}

bool collectRemoveGroup(Txn txn, qint64 groupUid) {
  return txn.execute(QStringLiteral("DELETE FROM comCollect WHERE groupUid = ?"), {groupUid}) > 0;
}

void collectUpdateId(Txn txn, qint64 groupUid, qint64 oldId, qint64 newId) {
  txn.execute(QStringLiteral("UPDATE comCollect SET id = ? WHERE groupUid = ? AND id = ?"),
              {newId, groupUid, oldId});
}
