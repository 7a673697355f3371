#pragma once
// The two bases through which the group synchroniser drives every kind of synchronised data:
// `DataMng`, the owner of one kind (notes, chat messages, configuration), and `DataItem`, one
// synchronised item. The synchroniser knows nothing of notes or configuration itself.
//
// Operations that touch the local database take the transaction they run on; the uploads
// (`actAdd`, `actUpdate`, `actDelete`) wait on the network and take none, so no transaction is
// held open across a command.
#include "codb/co_sqlite.h"
#include "vxproto/codes.h"
#include "vxproto/msg_data.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class DataItem {
 public:
  virtual ~DataItem() = default;
  // A note's "name" attribute (or the empty text), a configuration entry's name, "room" for a
  // chat message.
  virtual QString getName() const = 0;
  // Attaches the item to its owner's structures after a change (`fromServer`: the change came
  // from a pull), writing on `txn`.
  virtual QCoro::Task<> onUpdate(Txn txn, bool fromServer, HistoryAct act) = 0;
};

class DataMng {
 public:
  virtual ~DataMng() = default;

  virtual DataType dataType() const = 0;
  // The table of the items ("knowItem", "chatMsg"): a name of the program's own.
  virtual QString getTableName() const = 0;

  virtual QCoro::Task<std::shared_ptr<DataItem>> loadSafe(Txn txn, qint64 groupUid, qint64 itemId) = 0;
  // May postpone the item as a pending task when its parent is missing.
  virtual QCoro::Task<> serverAdd(Txn txn, qint64 groupUid, const ResSyncItem &item) = 0;
  virtual QCoro::Task<> serverUpdate(Txn txn, DataItem &stored, const ResSyncItem &item) = 0;
  virtual QCoro::Task<> serverDelete(Txn txn, qint64 groupUid, qint64 itemId) = 0;
  // none: nothing was uploaded.
  virtual QCoro::Task<std::optional<ResActAdd>> actAdd(qint64 syncId, qint64 groupUid, DataItem &item) = 0;
  virtual QCoro::Task<ResActModify> actUpdate(qint64 syncId, qint64 groupUid, DataItem &item) = 0;
  virtual QCoro::Task<ResActDel> actDelete(qint64 syncId, qint64 groupUid, qint64 itemId) = 0;
  // Replaces the item's local id by the server's everywhere the owner keeps it.
  virtual QCoro::Task<> newUid(Txn txn, qint64 groupUid, DataItem &item, const NewUidItem &reply) = 0;
  // Replaces the id in the owner's table.
  virtual QCoro::Task<> dbNewUid(Txn txn, qint64 groupUid, qint64 localId, const NewUidItem &reply) = 0;

  // Shared code: `dbNewUid` with the same arguments.
  QCoro::Task<> helpNewUid(Txn txn, qint64 groupUid, qint64 localId, NewUidItem reply);
  // Shared code: in the row of `getTableName` with this group and local id, "id" becomes the
  // reply's "dataId", and "cts" its creation time in epoch seconds when it has one. A local id
  // without a row changes nothing.
  QCoro::Task<> helpDbNewUid(Txn txn, qint64 groupUid, qint64 localId, NewUidItem reply);
};
