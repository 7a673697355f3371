#pragma once
// One group of synchronised data: the personal group (uid 0) or a shared group (a row of
// `chatRoom`). `Data` owns every group; the group synchroniser runs one group at a time.
#include "cobase/cl.h"
#include "cobase/update_notifier.h"
#include "vxnet/record_group.h"
#include "vxnet/sync_kind.h"
#include "vxnet/sync_queue.h"
#include "vxproto/data_mng.h"
#include "vxstore/records.h"

#include <QDateTime>
#include <QObject>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

class Group {
 public:
  explicit Group(RecordGroup record);
  /// Ends the runs under way and asked for (their waiters hear `DisposedError`): a run still
  /// suspended in a wait ends without touching the group once it resumes.
  ~Group();
  Group(const Group &) = delete;
  Group &operator=(const Group &) = delete;

  qint64 uid() const { return record.groupUid; }
  bool isPersonal() const { return record.groupUid == 0; }

  /// Lets every registered kind build its part of the group (`SyncKind::groupInit`).
  QCoro::Task<> init();

  // Synchronisation (group_sync.cpp) ------------------------------------------------------------
  /// Pulls the server's changes since the sync id, runs the pending tasks, then pushes the
  /// queued changes one by one. Does nothing while the socket is closed. One run of a group is
  /// under way at a time and one group runs at a time: a request made while this group's run is
  /// under way shares the group's next run and ends with it (its failure, or success), and a
  /// group waits while another one runs. No transaction is held across a command: the pulled
  /// items are applied in batches of at most kApplyBatchRows, each in a short transaction with
  /// the sync id of its last item (a crash loses at most the batch, which the next pull brings
  /// again), and each push reply in a short transaction of its own; memory follows only what
  /// committed. An item that fails is undone alone: the items before it are kept with their
  /// sync id and the run fails with its error. A lost session ("invalidSession") is renewed
  /// once (session, cookie login, socket) before one retry.
  QCoro::Task<> syncAll(bool procInvalidSession = true);
  /// `syncAll`: it opens its own short transactions, so callers hold none.
  QCoro::Task<> syncAllTxn() { return syncAll(); }
  /// The pull: "dataSync" pages until the end mark.
  QCoro::Task<> syncServer();
  /// The push of the queued changes (only while the socket is open).
  QCoro::Task<> syncLocal();
  /// Stores the sync id on `txn` (the personal group: the local setting "syncId"; a shared
  /// group: its row) and, once that commits, in the record.
  void updateSyncId(Txn txn, qint64 syncId);

  /// Pushing the same queued change is retried this often after "-1" before the run fails.
  static constexpr int kConflictRetries = 3;
  /// Pulled items applied in one transaction at most (a server page holds up to 200): a commit
  /// per item made the disk's sync the pull's main cost.
  static constexpr size_t kApplyBatchRows = 200;
  /// A batch takes no further item once it has worked this long, so the event loop (input,
  /// paint, a save waiting for its turn) is never held up for longer.
  static constexpr qint64 kApplyBatchMs = 40;
  size_t applyBatchRows = kApplyBatchRows;  // tests make batches of a few items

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
  // Applies a pulled list: on `joined` (a push reply's transaction), each item under a savepoint
  // of its own, or, without, in batches of a transaction each, with the event loop let in
  // between; a batch whose item fails is undone and made again up to that item. The sync id
  // goes with the items it covers. True at the end mark.
  QCoro::Task<bool> applyList(const Txn *joined, const std::vector<ResDataSyncItem> &items);
  QCoro::Task<> applyItem(Txn txn, const ResDataSyncItem &item);
  QCoro::Task<> applyModify(Txn txn, SyncKind &kind, const ResDataSyncItem &item, const QString &localAct);
  // One queued change uploaded and its reply applied; false when it must be sent again.
  QCoro::Task<bool> pushOne(const RecordHistory &entry, std::vector<RecordHistory> &queue);
  QCoro::Task<> renewSession();
  // Runs the requested runs one after the other until none is asked for any more.
  QCoro::Task<> runQueued(bool procInvalidSession);
  // One run: pull, pending tasks, push, in the application's turn.
  QCoro::Task<> runOnce(bool procInvalidSession);

  // Goes with the group: the synchronisation's coroutines wait through `whileAlive` on it, so a
  // group dropped meanwhile (a group list without it, a sign-out, a restart) ends them.
  QObject life_;
  std::shared_ptr<SyncTicket> underWay_;  // the run under way (or waiting for the turn)
  std::shared_ptr<SyncTicket> next_;      // the run asked for while it is under way

  std::map<std::tuple<QString, qint64>, quint64> changeSerials_;
};
