#include "vxproto/data_mng.h"

#include <QRegularExpression>

#include <stdexcept>

QCoro::Task<> DataMng::helpNewUid(Txn txn, qint64 groupUid, qint64 localId, NewUidItem reply) {
  co_await dbNewUid(txn, groupUid, localId, reply);
}

QCoro::Task<> DataMng::helpDbNewUid(Txn txn, qint64 groupUid, qint64 localId, NewUidItem reply) {
  // The table name is the only text put into the statement: it must be a plain name.
  static const QRegularExpression plainName("^[A-Za-z_][A-Za-z0-9_]*$");
  const QString table = getTableName();
  if (!plainName.match(table).hasMatch()) throw std::logic_error("not a table name: " + table.toStdString());
  if (reply.cts)
    txn.execute("UPDATE " + table + " SET id = ?, cts = ? WHERE groupUid = ? AND id = ?",
                {reply.dataId, timeToEpochSec(*reply.cts), groupUid, localId});
  else
    txn.execute("UPDATE " + table + " SET id = ? WHERE groupUid = ? AND id = ?",
                {reply.dataId, groupUid, localId});
  co_return;
}
