// The group synchroniser: pull, pending tasks and push of one group. The pulled items are
// applied in short transactions of a bounded batch each, with the sync id the batch reaches;
// each push reply in a short transaction of its own.
#include "cobase/clock.h"
#include "cobase/errormsg.h"
#include "cobase/transport_error.h"
#include "cobase/while_alive.h"
#include "vxnet/data.h"
#include "vxnet/net.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

#include <qcoro/qcorotimer.h>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <chrono>

namespace {

const ClLogger conflictLog{QStringLiteral("Data conflict")};

// Every wait of the synchronisation goes through `whileAlive` on the group's life object; a
// transaction's work, which may start only after others ended, checks it before it begins.
void ensureAlive(const QPointer<const QObject> &group) {
  if (!group) throw DisposedError("the group went during its synchronisation");
}

// The database and the connection are looked up again at each use after a wait: a sign-out or
// a restart of either may have replaced them or let them go meanwhile.
Db &liveDb() {
  Db *db = Db::g();
  if (!db) throw DisposedError("the database went during the synchronisation");
  return *db;
}

Net &liveNet() {
  Net *net = Net::g();
  if (!net) throw DisposedError("the connection went during the synchronisation");
  return *net;
}

// The queued change of one item, as it stands on `txn`.
struct QueuedChange {
  QString act;
  QString uid;
};

std::optional<QueuedChange> queuedChange(Txn txn, qint64 groupUid, const DataType &type, qint64 itemId) {
  if (txn.db().tableEmpty("changeHistory")) return std::nullopt;  // every pulled item asks
  const QList<SqlRow> rows = txn.query(QStringLiteral("SELECT act, uid FROM changeHistory WHERE groupUid = ? "
                                                      "AND type = ? AND itemId = ? ORDER BY rowid LIMIT 1"),
                                       {groupUid, type.code(), itemId});
  if (rows.isEmpty()) return std::nullopt;
  return QueuedChange{rows[0].value("act").toString(), rows[0].value("uid").toString()};
}

bool passedOverSilently(const DataType &type) {
  for (const DataType *t :
       {&DataType::sc, &DataType::sg, &DataType::si, &DataType::wd, &DataType::dd, &DataType::ti})
    if (type == *t) return true;
  return false;
}

QString itemName(const std::shared_ptr<DataItem> &item) {
  return item ? item->getName() : QStringLiteral("null");
}

}  // namespace

QCoro::Task<> Group::syncAll(bool procInvalidSession) {
  Net *net = Net::g();
  if (!net || !net->connected()) co_return;
  if (underWay_) {
    if (!next_) next_ = std::make_shared<SyncTicket>();
    co_await SyncTicket::outcome(next_);
    co_return;
  }
  const std::shared_ptr<SyncTicket> mine = std::make_shared<SyncTicket>();
  underWay_ = mine;
  co_await whileAlive(&life_, runQueued(procInvalidSession));
  mine->rethrow();
}

QCoro::Task<> Group::runQueued(bool procInvalidSession) {
  const QPointer<const QObject> alive(&life_);
  for (;;) {
    std::exception_ptr failure;
    try {
      co_await runOnce(procInvalidSession);
    } catch (...) {
      failure = std::current_exception();
    }
    ensureAlive(alive);  // the group's destructor ended its tickets
    // The next run is under way before anyone hears of this one's end: a request made by a
    // waiter as it wakes joins a run after it, never starts a second one beside it.
    const std::shared_ptr<SyncTicket> ended = std::exchange(underWay_, std::exchange(next_, {}));
    const bool more = bool(underWay_);
    ended->end(failure);
    if (!more) co_return;
    procInvalidSession = true;
  }
}

QCoro::Task<> Group::runOnce(bool procInvalidSession) {
  Net *net = Net::g();
  Data *data = Data::g();
  if (!net || !net->connected()) co_return;
  const QPointer<const QObject> alive(&life_);
  const std::weak_ptr<const bool> dataAlive = data->aliveToken();
  // Ends with the data, which holds the turn's state; a group dropped meanwhile leaves the turn
  // to the others.
  co_await data->syncTurnTake();
  if (!alive) data->syncTurnRelease();
  ensureAlive(alive);
  logger.w(QStringLiteral("syncAll - room:%1, syncId:%2").arg(uid()).arg(record.syncId));
  QElapsedTimer clock;
  clock.start();
  firstSyncId = record.syncId;
  // Cleared before the run: a change queued while it runs, after it took its queue, asks for
  // another run.
  needsSync = false;
  bool renew = false;
  std::exception_ptr failed;
  try {
    co_await whileAlive(&life_, syncServer());
    co_await whileAlive(&life_, data->syncPending());
    co_await whileAlive(&life_, syncLocal());
    if (isPersonal()) data->personalSynced = true;
    logger.w(QStringLiteral("synAll - end - %1ms").arg(clock.elapsed()));
  } catch (...) {
    failed = std::current_exception();
  }
  std::exception_ptr lostHost;  // a failed host lookup: the socket is closed, then it goes on
  if (failed) {
    // A group dropped meanwhile writes nothing: the data, when it is still there, only gets the
    // turn back. A group never outlives its data.
    if (!alive && !dataAlive.expired()) data->syncTurnRelease();
    ensureAlive(alive);
    data->syncTurnRelease();
    needsSync = true;
    try {
      std::rethrow_exception(failed);
    } catch (const ResError &e) {
      if (!e.hasCode("invalidSession") || !procInvalidSession) throw;
      renew = true;
    } catch (const TransportError &e) {
      if (e.osError != kOsErrorHostLookup) throw;
      lostHost = failed;
    }
  }
  if (lostHost) {
    // The socket's end handler opens it again after 5 seconds, on whatever network there is now.
    logger.w(QStringLiteral("syncAll - the host lookup failed: closing the socket"));
    co_await whileAlive(&life_, liveNet().wsClose());
    std::rethrow_exception(lostHost);
  }
  if (renew) {
    co_await whileAlive(&life_, renewSession());
    co_await whileAlive(&life_, runOnce(false));
    co_return;
  }
  data->syncTurnRelease();
  const std::vector<SyncKind *> kinds = data->kinds().all();
  for (SyncKind *kind : kinds) kind->syncDone(*this);
}

QCoro::Task<> Group::renewSession() {
  logger.w(QStringLiteral("syncAll - the session was lost: renewing it"));
  liveNet().isNetInit = true;
  co_await whileAlive(&life_, liveNet().wsClose());
  co_await whileAlive(&life_, liveNet().doHttpInit());
  Setting *setting = Setting::g();
  if (!setting) throw DisposedError("the settings went during the synchronisation");
  const CfgServer &login = setting->cfgInit().curServer();
  if (!login.loginEmail || !login.loginCookie)
    throw std::runtime_error("sync: no stored login to renew the session");
  // The group never outlives its data: alive after the wait, the group's data is the one here.
  co_await whileAlive(&life_, Data::g()->cookieLogin(*login.loginEmail, *login.loginCookie));
  co_await whileAlive(&life_, liveNet().wsInitMy());
  if (!liveNet().connected()) throw std::runtime_error("sync: the connection could not be renewed");
}

QCoro::Task<> Group::syncServer() {
  const QPointer<const QObject> alive(&life_);
  auto work = [&](Txn txn) -> QCoro::Task<qsizetype> {
    ensureAlive(alive);
    co_return liveDb().historyLoad(txn, uid()).size();
  };
  const qsizetype queued = co_await whileAlive(&life_, liveDb().trans(work));
  logger.w(QStringLiteral("syncSer - hisLen:%1").arg(queued));
  auto pageAfter = [this](qint64 syncId) {
    CmdDataSync cmd;
    cmd.groupUid = uid();
    cmd.syncId = syncId;
    cmd.firstSyncId = firstSyncId;
    return liveNet().sendCmdR(cmd);
  };
  const qint64 startId = record.syncId;
  ResDataSync page = co_await whileAlive(&life_, pageAfter(record.syncId));
  for (;;) {
    // The next page travels while this one is applied: it starts after this one's last item,
    // where the sync id stands once this page is in.
    const std::vector<ResDataSyncItem> &items = page.lstData;
    const bool more = !items.empty() && std::none_of(items.begin(), items.end(),
                                                     [](const ResDataSyncItem &i) { return i.isEnd(); });
    std::optional<QCoro::Task<ResDataSync>> next;
    if (more) next.emplace(pageAfter(items.back().h_syncId));
    const qint64 before = record.syncId;
    std::exception_ptr failed;
    bool end = false;
    try {
      end = co_await whileAlive(&life_, applyList(nullptr, items));
      // A page without the end mark must move the sync id on, or the pull would ask forever.
      if (!end && record.syncId == before)
        throw std::runtime_error("sync: a pulled page without the end mark moved nothing");
    } catch (...) {
      failed = std::current_exception();
    }
    if (failed) {
      if (next) {
        try {
          co_await std::move(*next);  // not left running behind the failed run; its page is dropped
        } catch (...) {
        }
      }
      std::rethrow_exception(failed);
    }
    if (end || !next) {
      // The pulled batches are copied from the log into the file once, not every few pages.
      if (record.syncId != startId) co_await whileAlive(&life_, liveDb().copyLogIntoFile());
      co_return;
    }
    page = co_await whileAlive(&life_, std::move(*next));
  }
}

QCoro::Task<bool> Group::applyList(const Txn *joined, const std::vector<ResDataSyncItem> &items) {
  logger.w(QStringLiteral("procServerList - sz:%1...").arg(items.size()));
  const QPointer<const QObject> alive(&life_);
  size_t next = 0;
  for (;;) {
    if (next == items.size()) co_return false;
    if (items[next].isEnd()) co_return true;
    // The events that came in during the last batch (input, paint) run before the next one.
    if (next > 0) co_await whileAlive(&life_, QCoro::sleepFor(std::chrono::milliseconds(0)));
    Db *db = &liveDb();
    const size_t first = next;
    // A batch of its own transaction runs its items without a savepoint each (their undo
    // records were a tenth of the pull): an item that fails takes the batch with it, and the
    // items before it go in again, each under a savepoint, up to the failed one. A joined
    // transaction cannot be undone here, so there every item has its savepoint.
    std::optional<size_t> redoUpTo;
    std::exception_ptr failed;
    std::optional<size_t> failedAt;
    auto batch = [&](Txn txn) -> QCoro::Task<> {
      ensureAlive(alive);
      const bool eachAlone = joined || redoUpTo;
      const size_t bound = joined     ? items.size()
                           : redoUpTo ? *redoUpTo
                                      : std::min(items.size(), first + applyBatchRows);
      QElapsedTimer spent;
      spent.start();
      std::optional<qint64> reached;
      while (next < bound && !items[next].isEnd() &&
             (eachAlone || !reached || spent.elapsed() < kApplyBatchMs)) {
        const ResDataSyncItem &item = items[next];
        try {
          if (eachAlone)
            co_await whileAlive(&life_, liveDb().savepoint(txn, [&](Txn t) { return applyItem(t, item); }));
          else
            co_await whileAlive(&life_, applyItem(txn, item));
        } catch (...) {
          failed = std::current_exception();  // reported once what came before it is kept
          failedAt = next;
          if (!eachAlone) throw;  // the batch is undone and made again without it
          break;
        }
        reached = item.h_syncId;
        ++next;
      }
      ensureAlive(alive);  // an item's wait may have seen the group go
      if (reached) updateSyncId(txn, *reached);
    };
    // A batch lost to a power cut goes with the sync id that covers it: the next pull brings it again.
    std::exception_ptr lost;
    try {
      co_await whileAlive(&life_, db->transSafe(joined, batch, Durability::refetchable));
    } catch (...) {
      lost = std::current_exception();
    }
    if (lost) {
      ensureAlive(alive);
      if (joined || !failedAt) std::rethrow_exception(lost);  // the commit failed: the batch goes whole
      const std::exception_ptr itemFailure = std::exchange(failed, {});
      redoUpTo = *failedAt;
      next = first;
      if (next < *redoUpTo) {
        co_await whileAlive(&life_, liveDb().transSafe(nullptr, batch, Durability::refetchable));
        if (failed) std::rethrow_exception(failed);  // an item before it failed this time
      }
      std::rethrow_exception(itemFailure);
    }
    if (failed) std::rethrow_exception(failed);
  }
}

QCoro::Task<> Group::applyItem(Txn txn, const ResDataSyncItem &item) {
  if (item.d_type == DataType::cm) co_return;
  logger.d([&] {
    return QStringLiteral("syncSer[grp:%1] - sync:%2, id:%3 -> type:%4, act:%5")
        .arg(uid())
        .arg(item.h_syncId)
        .arg(item.h_dataId)
        .arg(item.d_type.code(), item.h_act);
  });
  SyncKind *kind = Data::getMng(item.d_type);
  if (!kind) {
    if (!passedOverSilently(item.d_type))
      logger.e(QStringLiteral("syncSer: unknown dataType[") + item.d_type.code() + "]");
    co_return;
  }
  const std::optional<QueuedChange> local = queuedChange(txn, uid(), item.d_type, item.h_dataId);
  const QString localAct = local ? local->act : QString();
  if (item.hact == HistoryAct::ad) {
    co_await whileAlive(&life_, kind->serverAdd(txn, uid(), item));
  } else if (item.hact == HistoryAct::dt) {
    if (localAct == HistoryAct::md.code()) {
      // The server's deletion and our modification both stand: the item stays here and goes up
      // again as a new item, and the pull moves on.
      logger.e(
          QStringLiteral("Delete conflict[know, local:%1, data:%2.%3] - keep the local version as a new item")
              .arg(localAct)
              .arg(uid())
              .arg(item.h_dataId));
      const std::shared_ptr<DataItem> stored =
          co_await whileAlive(&life_, kind->loadSafe(txn, uid(), item.h_dataId));
      if (stored) {
        co_await whileAlive(&life_, kind->keepDeletedLocal(txn, uid(), *stored));
        liveDb().historyDelete(txn, uid(), item.d_type, item.h_dataId);
        liveDb().historyAdd(txn, item.d_type, history, item.h_dataId, local->uid, HistoryAct::ad);
      }
    } else {
      co_await whileAlive(&life_, kind->serverDelete(txn, uid(), item.h_dataId));
    }
  } else if (item.hact == HistoryAct::md) {
    co_await whileAlive(&life_, applyModify(txn, *kind, item, localAct));
  } else {
    logger.e(QStringLiteral("syncSer: unknown act[") + item.h_act + "]");
  }
}

QCoro::Task<> Group::applyModify(Txn txn, SyncKind &kind, const ResDataSyncItem &item,
                                 const QString &localAct) {
  const std::shared_ptr<DataItem> stored =
      co_await whileAlive(&life_, kind.loadSafe(txn, uid(), item.h_dataId));
  const QString data = QStringLiteral("%1.%2").arg(uid()).arg(item.h_dataId);
  if (localAct == HistoryAct::md.code()) {
    logger.e(QStringLiteral("note - modify conflict[localAct:") + localAct + ", data:" + data);
    if (stored) {
      co_await whileAlive(&life_, kind.keepServerVersion(txn, *stored, item));
      const SyncKind::Merge merge = co_await whileAlive(&life_, kind.mergeModify(txn, *stored, item));
      if (merge.merged) {
        ResDataSyncItem merged = item;
        merged.d_data = *merge.merged;
        merged.mergedHere = true;
        // The merged version holds this device's change, which the server has not seen: the
        // queued modification stays and takes it up in this run's push.
        co_await whileAlive(&life_, kind.serverUpdate(txn, *stored, merged));
        co_return;
      }
      if (merge.tried) co_return;  // the kind reported its failure; the local version stays
      conflictLog.w(
          QStringLiteral("There is a conflict modifcation data from other device. keep a local data.\n"
                         "You can restore other device's data from the history.\n") +
          stored->getName());
      co_return;  // the queued modification stays and goes up in this run's push
    }
  } else if (localAct == HistoryAct::dt.code()) {
    liveDb().historyDelete(txn, uid(), item.d_type, item.h_dataId);
    logger.e(QStringLiteral("note - modify conflict[localAct:") + localAct + ", data:" + data +
             " - preserve server value(no delete)");
  }
  if (!stored) {
    co_await whileAlive(&life_, kind.serverAdd(txn, uid(), item));
    co_return;
  }
  co_await whileAlive(&life_, kind.serverUpdate(txn, *stored, item));
  liveDb().historyDelete(txn, uid(), item.d_type, item.h_dataId);
}

void Group::updateSyncId(Txn txn, qint64 syncId) {
  if (isPersonal())
    liveDb().lconfigUpdateLong(txn, LConfigItem::syncId, syncId);
  else
    groupUpdateSyncId(txn, uid(), syncId);
  txn.afterCommit([this, syncId] {
    record.syncId = syncId;
    lastSyncIdUpdate = CoClock::now();
  });
}

QCoro::Task<> Group::syncLocal() {
  if (!liveNet().connected()) co_return;
  const QPointer<const QObject> alive(&life_);
  auto work = [&](Txn txn) -> QCoro::Task<QList<RecordHistory>> {
    ensureAlive(alive);
    co_return liveDb().historyLoad(txn, uid());
  };
  const QList<RecordHistory> loaded = co_await whileAlive(&life_, liveDb().trans(work));
  std::vector<RecordHistory> queue(loaded.begin(), loaded.end());
  logger.w(QStringLiteral("syncLocal[cnt:%1]...").arg(queue.size()));
  int retries = 0;
  while (!queue.empty()) {
    const RecordHistory entry = queue.front();
    const bool pushed = co_await whileAlive(&life_, pushOne(entry, queue));
    if (pushed) {
      retries = 0;
      continue;
    }
    if (++retries > kConflictRetries)
      throw std::runtime_error(QStringLiteral("sync: the server refused %1.%2 (%3) %4 times")
                                   .arg(entry.groupUid)
                                   .arg(entry.itemId)
                                   .arg(entry.act)
                                   .arg(retries)
                                   .toStdString());
    co_await whileAlive(&life_, syncServer());
  }
  auto markDone = [&](Txn txn) -> QCoro::Task<> {
    liveDb().historyDone(txn);
    co_return;
  };
  co_await whileAlive(&life_, liveDb().trans(markDone));
}

QCoro::Task<bool> Group::pushOne(const RecordHistory &entry, std::vector<RecordHistory> &queue) {
  SyncKind *kind = Data::getMng(entry.dtype);
  const quint64 serialBefore = changeSerial(entry.dtype, entry.itemId);
  std::shared_ptr<DataItem> item;
  std::optional<QueuedChange> sent;
  const QPointer<const QObject> alive(&life_);
  auto work = [&](Txn txn) -> QCoro::Task<std::shared_ptr<DataItem>> {
    ensureAlive(alive);
    sent = queuedChange(txn, uid(), entry.dtype, entry.itemId);
    auto result = co_await whileAlive(&life_, kind->loadSafe(txn, uid(), entry.itemId));
    co_return result;
  };
  if (kind) item = co_await whileAlive(&life_, liveDb().trans(work));
  logger.w(
      QStringLiteral("syncLocal - his:%1, act:%2, item:%3").arg(entry.itemId).arg(entry.act, itemName(item)));

  // The upload, with no transaction open.
  qint64 code = 0;
  std::optional<ResActAdd> added;
  std::optional<std::vector<ResDataSyncItem>> others;
  if (kind && entry.hact == HistoryAct::dt) {
    ResActDel res = co_await whileAlive(&life_, kind->actDelete(record.syncId, uid(), entry.itemId));
    code = res.syncId;
    others = std::move(res.lstData);
  } else if (kind && !item && (entry.hact == HistoryAct::ad || entry.hact == HistoryAct::md)) {
    logger.w(QStringLiteral("local: no item[%1] for modification").arg(entry.itemId));
  } else if (kind && entry.hact == HistoryAct::ad) {
    added = co_await whileAlive(&life_, kind->actAdd(record.syncId, uid(), *item));
    if (added) {
      code = added->syncId;
      others = std::move(added->lstData);
    }
  } else if (kind && entry.hact == HistoryAct::md) {
    ResActModify res = co_await whileAlive(&life_, kind->actUpdate(record.syncId, uid(), *item));
    code = res.syncId;
    others = std::move(res.lstData);
  }

  // The reply, in one short transaction: the server's id, the others' changes, the entry.
  qint64 itemId = entry.itemId;
  bool requeued = false;
  bool deletedMeanwhile = false;
  auto applyReply = [&](Txn txn) -> QCoro::Task<> {
    ensureAlive(alive);
    if (added && !queuedChange(txn, uid(), entry.dtype, entry.itemId)) {
      // Deleted here while its addition travelled: the item the server made goes too.
      itemId = added->dataId;
      liveDb().historyAdd(txn, entry.dtype, history, itemId, sent ? sent->uid : QString(), HistoryAct::dt);
    } else if (added) {
      co_await whileAlive(&life_, kind->newUid(txn, uid(), *item, *added));
      txn.execute(QStringLiteral(
                      "UPDATE changeHistory SET itemId = ? WHERE groupUid = ? AND type = ? AND itemId = ?"),
                  {added->dataId, uid(), entry.type, entry.itemId});
      itemId = added->dataId;
    }
    if (others) co_await whileAlive(&life_, applyList(&txn, *others));
    if (code == -1) co_return;
    if (code == -2) logger.w(QStringLiteral("sync: note - unique violation"));
    const std::optional<QueuedChange> queued = queuedChange(txn, uid(), entry.dtype, itemId);
    // A deletion queued while the upload was on the wire replaced the entry: it is still to be sent.
    deletedMeanwhile = queued && entry.hact != HistoryAct::dt && queued->act == HistoryAct::dt.code();
    if (!deletedMeanwhile) liveDb().historyDelete(txn, uid(), entry.dtype, itemId);
    if (code > 0) updateSyncId(txn, code);
    // A local change made while the upload was on the wire is not on the server yet.
    if (item && queued && !deletedMeanwhile && entry.hact != HistoryAct::dt &&
        changeSerial(entry.dtype, entry.itemId) != serialBefore) {
      liveDb().historyAdd(txn, entry.dtype, history, itemId, queued->uid, HistoryAct::md);
      requeued = true;
    }
  };
  co_await whileAlive(&life_, liveDb().trans(applyReply));
  if (code == -1) {
    queue.front().itemId = itemId;
    co_return false;
  }
  queue.erase(queue.begin());
  if (requeued || deletedMeanwhile) {
    RecordHistory again = entry;
    again.itemId = itemId;
    again.act = deletedMeanwhile ? HistoryAct::dt.code() : HistoryAct::md.code();
    again.init();
    queue.push_back(again);
  }
  co_return true;
}
