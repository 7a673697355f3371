#pragma once
// One group of synchronised data: the personal group (uid 0) or a shared group (a row of
// `chatRoom`). `Data` owns every group; the group synchroniser runs one group at a time.
#include "cobase/cl.h"
#include "cobase/update_notifier.h"
#include "vxnet/record_group.h"
#include "vxproto/data_mng.h"
#include "vxstore/records.h"

#include <QDateTime>

#include <map>
#include <tuple>

class Group {
 public:
  explicit Group(RecordGroup record);

  qint64 uid() const { return record.groupUid; }
  bool isPersonal() const { return record.groupUid == 0; }

  /// Lets every registered kind build its part of the group (`SyncKind::groupInit`).
  QCoro::Task<> init();

  /// A local change of an item of this group was queued: the group needs a synchronisation,
  /// and an upload of that item now on the wire does not count as sending it.
  void localChanged(const DataType &type, qint64 itemId);
  /// How many local changes of the item were announced so far.
  quint64 changeSerial(const DataType &type, qint64 itemId) const;

  RecordGroup record;
  HistoryGroup history{0, 0};  // what `Db::historyAdd` keeps of the group
  qint64 serverSyncId = 0;     // as the server's group list gave it
  bool present = false;        // named by a group list of this process
  bool needsSync = false;
  qint64 firstSyncId = 0;  // the sync id when the running synchronisation began
  QDateTime lastSyncIdUpdate;
  const ClLogger logger;  // "Room[" + uid + "]"
  UpdateNotifier<Group> groupNotifier;
  UpdateNotifier<DataItem> itemNotifier;

 private:
  std::map<std::tuple<QString, qint64>, quint64> changeSerials_;
};
