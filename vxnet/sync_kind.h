#pragma once
// How a kind of synchronised data (notes "ki", configuration "cfg", chat messages) takes part in
// the group synchroniser.
//
// A kind implements `SyncKind` (the `DataMng` operations plus the few hooks below, which have
// defaults) and registers itself with the running `Data` for as long as it lives:
//
//   Note::Note() { Data::g()->kinds().reg(*this); }
//   Note::~Note() { if (Data *d = Data::g()) d->kinds().unreg(*this); }
//
// What the synchroniser calls, and on which transaction:
// - Pulled items: `serverAdd`, `serverUpdate`, `serverDelete`, in a short transaction of a
//   batch of items that also stores the group's new sync id, so items and the sync id after
//   them commit together. An item that fails takes its batch with it (also the `afterCommit`
//   steps they asked for), and the items before it are applied once more, each under a
//   savepoint of its own, in a transaction of their own; a batch whose commit fails is undone
//   whole. What they changed in memory the kind puts back with `Txn::onRollback` repairs, so
//   applying an item again after its undo must give what applying it once gives. In a push
//   reply's transaction each item has a savepoint of its own and one that fails is undone alone. The item
//   handed to `serverAdd` and `serverUpdate` is always a `ResDataSyncItem`; `pulledItem` gives
//   it back with its parent, type and act.
// - Uploads: `loadSafe` in a short transaction; then `actAdd`, `actUpdate` or `actDelete` with
//   no transaction open (they only send); then, in a second short transaction, the reply:
//   `newUid` (after "actAd": the local id 1..9999 becomes the server's id everywhere the kind
//   keeps it; `helpDbNewUid` does the table row), the reply's "lstData" and the sync id.
// - A kind that saves a local change calls `Data::localChanged` after queueing it
//   (`Db::historyAdd`), so that a change made while an upload of the same item is on the wire is
//   uploaded again instead of being taken for sent.
// - A pulled note whose parent is missing is recorded with `Data::pendingAdd`; the synchroniser
//   later calls the item's `onUpdate(true, act)` once its parent has been attached.
#include "vxproto/data_mng.h"

#include <vector>

class Group;

class SyncKind : public DataMng {
 public:
  /// A pulled modification met a queued local modification of `stored`: the local version
  /// stays and is uploaded next. Keep the server's version where the user can restore it (the
  /// note store: among the item's old versions). By default nothing is kept.
  virtual QCoro::Task<> keepServerVersion(Txn txn, DataItem &stored, const ResDataSyncItem &pulled);
  /// What `mergeModify` did with a modify conflict.
  struct Merge {
    bool tried = false;             // the kind merges such items (it reported a failure itself)
    std::optional<QString> merged;  // the merged data text, applied as the server's version
  };
  /// After `keepServerVersion`: the kind may merge the local and the pulled version against
  /// their common base. A merged version replaces the local one through `serverUpdate`, marked
  /// `mergedHere` (the version kept for the revision stays the server's); its queued
  /// modification stays and takes it up. By default nothing is merged.
  virtual QCoro::Task<Merge> mergeModify(Txn txn, DataItem &stored, const ResDataSyncItem &pulled);
  /// A pulled deletion met a queued local modification of `stored`: the item stays and the
  /// synchroniser queues it as a new item ("ad"), so it returns under a new server id. Keep the
  /// local version among the old records as well (the note store: "comOld"). By default
  /// nothing more is kept.
  virtual QCoro::Task<> keepDeletedLocal(Txn txn, qint64 groupUid, DataItem &stored);
  /// A group became known (the personal group at start, a shared group from the group list):
  /// build what the kind keeps per group (the note store: the group's note tree).
  virtual QCoro::Task<> groupInit(Group &group);
  /// A shared group was removed: forget what the kind kept for it.
  virtual void groupDropped(qint64 groupUid);
  /// A synchronisation of `group` completed: announce the items it changed.
  virtual void syncDone(Group &group);
};

/// The pulled item behind the `ResSyncItem` the synchroniser hands to `serverAdd` and
/// `serverUpdate`.
inline const ResDataSyncItem &pulledItem(const ResSyncItem &item) {
  return static_cast<const ResDataSyncItem &>(item);
}

/// The registered kinds, one per `DataType` code.
class DataKinds {
 public:
  /// Registers `kind` for its `dataType`; a kind registered earlier for the same code is
  /// replaced.
  void reg(SyncKind &kind);
  /// Removes `kind` when it is the one registered for its code.
  void unreg(SyncKind &kind);
  /// The kind of `type`, or null (chat messages and the other codes have none here).
  SyncKind *get(const DataType &type) const;
  /// Every registered kind, in registration order.
  const std::vector<SyncKind *> &all() const { return kinds_; }

 private:
  std::vector<SyncKind *> kinds_;
};
