#pragma once
// `Data`: the groups of the signed-in user, the registered kinds of synchronised data, the
// tasks that pulls had to postpone, and the flag that lets one group synchronise at a time.
// One instance per running application core, reached through `g()`.
#include "cobase/cl.h"
#include "vxnet/group.h"
#include "vxnet/sync_kind.h"
#include "vxstore/records.h"

#include <memory>
#include <vector>

class Data {
 public:
  /// Makes the (empty) group data and installs it in the process-wide slot.
  Data();
  ~Data();
  static Data *g();

  DataKinds &kinds() { return kinds_; }
  /// The kind registered for `type`, or null.
  static SyncKind *getMng(const DataType &type);

  /// Builds the personal group (its sync id from the local setting "syncId") and the shared
  /// groups of table `chatRoom`, and initialises each; once per instance.
  QCoro::Task<> groupsInit();
  /// 0: the personal group; otherwise the shared group of that uid, or null.
  Group *groupGetSafe(qint64 groupUid) const;
  Group &perGroup() const { return *perGroup_; }
  /// The personal group, then the shared groups in load order.
  std::vector<Group *> allGroups() const;

  /// A kind queued a local change of an item (see `SyncKind`): marks the group as needing a
  /// synchronisation. An unknown group is ignored.
  void localChanged(qint64 groupUid, const DataType &type, qint64 itemId);

  /// Postpones a pulled item until its parent is attached.
  void pendingAdd(RecordPending task) { pending_.push_back(std::move(task)); }
  const std::vector<RecordPending> &pending() const { return pending_; }

  bool ready = false;
  bool firstSyncDone = false;
  bool syncing = false;
  bool personalSynced = false;
  bool groupsInitialised = false;
  qint64 uid = 0;
  QString dbTsServer;

  const ClLogger logger{QStringLiteral("data")};

 private:
  DataKinds kinds_;
  std::unique_ptr<Group> perGroup_;
  std::vector<std::unique_ptr<Group>> shared_;
  std::vector<RecordPending> pending_;
};
