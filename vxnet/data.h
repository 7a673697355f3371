#pragma once
// `Data`: the groups of the signed-in user, the registered kinds of synchronised data, the
// tasks that pulls had to postpone, and the one turn to synchronise that groups take in turn.
// One instance per running application core, reached through `g()`.
#include "cobase/cl.h"
#include "vxnet/group.h"
#include "vxnet/sync_kind.h"
#include "vxnet/sync_queue.h"
#include "vxproto/msg_account.h"
#include "vxstore/records.h"

#include <memory>
#include <vector>

class Net;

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
  /// Their uids, in the same order: a loop that waits looks each group up again, as a group
  /// list may drop one meanwhile.
  std::vector<qint64> groupUids() const;

  /// A kind queued a local change of an item (see `SyncKind`): marks the group as needing a
  /// synchronisation. An unknown group is ignored.
  void localChanged(qint64 groupUid, const DataType &type, qint64 itemId);

  /// Runs the postponed tasks of every group, pass after pass, until a pass runs none. A task
  /// waiting for a parent that is itself waiting, or for an unknown group, stays; one whose item
  /// is gone is logged and dropped.
  QCoro::Task<> syncPending();
  /// Signs in with the stored cookie: keeps the server's uid and "h_dbTs" and the developer
  /// configuration's test-device flag. Refusals and failures reach the caller.
  QCoro::Task<ResLoginCookie> cookieLogin(QString email, QString cookie);
  /// How the sign-in with the stored cookie ended.
  enum class LoginResult {
    signedIn,  // signed in and the group list synchronised
    noLogin,   // nothing stored to sign in with: the login screen's turn
    refused,   // the server refused the cookie: signed out, local data cleared
    failed,    // not reached, or the server failed: everything kept, tried again later
    resync,    // the server's data was reset: the database was cleared (a copy kept), restart
  };
  /// The login step of the connection loop: the cookie login, the database check against the
  /// server's time stamp, then the group list. Only a refusal of the cookie itself (a ResError
  /// of "loginCookie") signs out and clears; any other failure keeps every table, the cookie
  /// and the work folder, and is logged.
  QCoro::Task<LoginResult> loginStep();
  /// Signs out: forgets the stored cookie and empties the database and the work folder.
  QCoro::Task<> logoutClear();
  /// Brings the shared groups in step with the server's list (new rows added, unlisted ones
  /// removed with their queued changes), then synchronises every group that is behind or has
  /// local changes.
  QCoro::Task<> groupListSyncTxn();
  /// Synchronises every group that needs it, one after the other.
  QCoro::Task<> groupSyncAllNeededTxn();

  /// Makes the group data the owner of the notice "roomDataNoti" and of the keep-alive's
  /// synchronisation on `net`.
  void notiInit(Net &net);
  /// How long a "roomDataNoti" waits between looks at a running synchronisation.
  static constexpr int kSyncWaitMs = 100;

  /// Waits while another group synchronises, then takes the turn (`syncing`).
  QCoro::Task<> syncTurnTake();
  /// Gives the turn back to the next group waiting for it.
  void syncTurnRelease();
  /// Expires with this instance: for a coroutine that must know whether it still may touch it.
  std::weak_ptr<const bool> aliveToken() const { return alive_; }

  /// Postpones a pulled item until its parent is attached.
  void pendingAdd(RecordPending task) { pending_.push_back(std::move(task)); }
  const std::vector<RecordPending> &pending() const { return pending_; }

  bool ready = false;
  bool firstSyncDone = false;
  bool syncing = false;  // a group holds the turn to synchronise
  bool personalSynced = false;
  bool groupsInitialised = false;
  qint64 uid = 0;
  QString dbTsServer;

  const ClLogger logger{QStringLiteral("data")};

 private:
  // Expires with this instance: a notice handler waiting on a timer checks it before it goes on.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  Net *notiNet_ = nullptr;  // the connection whose notices this instance owns
  DataKinds kinds_;
  SyncTurn turn_;
  std::unique_ptr<Group> perGroup_;
  std::vector<std::unique_ptr<Group>> shared_;
  std::vector<RecordPending> pending_;
  // Goes with the group data, before the other members: its coroutines wait through
  // `whileAlive` on it, so a restart that drops the data meanwhile ends them.
  QObject life_;
};
