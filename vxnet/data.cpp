#include "vxnet/data.h"

#include "cobase/clock.h"
#include "cobase/while_alive.h"
#include "vxnet/net.h"
#include "vxnet/user.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

#include <algorithm>

namespace {
Data *slot = nullptr;
}

Data::Data() {
  slot = this;
}

Data::~Data() {
  // The connection may outlive the group data: it must not call into it any more.
  if (Net *net = Net::g(); net && notiNet_ == net) {
    net->notiUnreg(QStringLiteral("roomDataNoti"));
    net->onKeepAlive = nullptr;
  }
  if (slot == this) slot = nullptr;
}

Data *Data::g() {
  return slot;
}

QCoro::Task<> Data::syncTurnTake() {
  // Every waiter wakes at a release; the first to run takes the turn, the others wait again.
  // The turn object goes with this data: a wait that sees it gone touches nothing more.
  while (syncing) co_await whileAlive(&turn_, &turn_, &SyncTurn::released);
  syncing = true;
}

void Data::syncTurnRelease() {
  syncing = false;
  emit turn_.released();
}

SyncKind *Data::getMng(const DataType &type) {
  return slot ? slot->kinds_.get(type) : nullptr;
}

QCoro::Task<> Data::groupsInit() {
  if (groupsInitialised) co_return;
  groupsInitialised = true;
  Db *db = Db::g();
  RecordGroup personal;
  personal.cts = personal.mts = CoClock::nowSec();
  personal.rev = 1;
  personal.name = QStringLiteral("personal");
  QList<RecordGroup> rows;
  auto work = [&](Txn txn) -> QCoro::Task<> {
    personal.syncId = db->lconfigGetLong(txn, LConfigItem::syncId, 0);
    rows = groupsLoad(txn);
    co_return;
  };
  co_await db->trans(work);
  perGroup_ = std::make_unique<Group>(personal);
  co_await perGroup_->init();
  perGroup_->needsSync = true;
  for (const RecordGroup &row : rows) shared_.push_back(std::make_unique<Group>(row));
  for (size_t i = 0; i < shared_.size(); ++i) co_await shared_[i]->init();
}

Group *Data::groupGetSafe(qint64 groupUid) const {
  if (groupUid == 0) return perGroup_.get();
  for (const auto &g : shared_)
    if (g->uid() == groupUid) return g.get();
  return nullptr;
}

std::vector<Group *> Data::allGroups() const {
  std::vector<Group *> out;
  if (perGroup_) out.push_back(perGroup_.get());
  for (const auto &g : shared_) out.push_back(g.get());
  return out;
}

std::vector<qint64> Data::groupUids() const {
  std::vector<qint64> out;
  for (const Group *g : allGroups()) out.push_back(g->uid());
  return out;
}

void Data::localChanged(qint64 groupUid, const DataType &type, qint64 itemId) {
  if (Group *g = groupGetSafe(groupUid)) g->localChanged(type, itemId);
}

QCoro::Task<> Data::syncPending() {
  logger.w(QStringLiteral("syncPending..."));
  Db *db = Db::g();
  for (;;) {
    const std::vector<RecordPending> snapshot = pending_;
    bool ran = false;
    for (const RecordPending &task : snapshot) {
      logger.d(QStringLiteral("pendingTask - row:%1/%2,id:%3(%4),act:%5")
                   .arg(task.type, task.subType)
                   .arg(task.targetId)
                   .arg(task.precedeId)
                   .arg(task.hact.code()));
      if (task.precedeId == 0) continue;
      const bool parentWaits = std::any_of(snapshot.begin(), snapshot.end(), [&](const RecordPending &other) {
        return other.groupUid == task.groupUid && other.targetId == task.precedeId;
      });
      if (parentWaits) {
        logger.d(QStringLiteral("pendingTask: no precede item[%1]. postponed").arg(task.precedeId));
        continue;
      }
      if (task.groupUid != 0 && !groupGetSafe(task.groupUid)) {
        logger.w(QStringLiteral("pendingTask: Pending pending item again[g:%1, id:%2")
                     .arg(task.groupUid)
                     .arg(task.targetId));
        continue;
      }
      auto isTask = [&](const RecordPending &p) {
        return p.groupUid == task.groupUid && p.targetId == task.targetId && p.type == task.type;
      };
      SyncKind *kind = getMng(task.dtype);
      std::shared_ptr<DataItem> item;
      auto work = [&](Txn txn) -> QCoro::Task<std::shared_ptr<DataItem>> {
        auto result = co_await kind->loadSafe(txn, task.groupUid, task.targetId);
        co_return result;
      };
      if (kind) item = co_await db->trans(work);
      ran = true;
      if (!item) {
        // Nothing can ever attach it: keeping it would only stop every later run here.
        logger.w(QStringLiteral("pendingTask: missing data - %1.%2").arg(task.groupUid).arg(task.targetId));
        std::erase_if(pending_, isTask);
        continue;
      }
      auto applyUpdate = [&](Txn txn) { return item->onUpdate(txn, true, task.hact); };
      co_await db->trans(applyUpdate);
      std::erase_if(pending_, isTask);
    }
    if (!ran) co_return;
  }
}

QCoro::Task<ResLoginCookie> Data::cookieLogin(QString email, QString cookie) {
  CmdLoginCookie cmd;
  cmd.email = email;
  cmd.cookie = cookie;
  const Json reply = co_await whileAlive(&life_, Net::g()->sendCmd(cmd));
  const ResLoginCookie res = ResLoginCookie::fromJson(reply);
  uid = res.uid;
  dbTsServer = res.h_dbTs;
  Setting *setting = Setting::g();
  if (setting && setting->cfgDev().testDev != res.testDev) {
    setting->setTestDev(res.testDev);
    co_await whileAlive(&life_, setting->cfgDevSave());
  }
  if (User::g()) {
    const QPointer<const QObject> alive(&life_);
    // Runs once the transactions before it ended: the user is looked up then.
    auto work = [&](Txn txn) -> QCoro::Task<> {
      if (!alive) throw DisposedError("the group data went during the sign-in");
      User *user = User::g();
      if (!user) co_return;
      user->meUpdateUid(txn, res.uid);
      user->meUpdateNick(txn, res.nick);
      user->meUpdateEmail(txn, email);
      co_return;
    };
    co_await whileAlive(&life_, Db::g()->trans(work));
  }
  co_return res;
}

void Data::notiInit(Net &net) {
  notiNet_ = &net;
  std::weak_ptr<const bool> alive = alive_;
  net.notiReg(QStringLiteral("roomDataNoti"), [this, alive](const Json &notice) -> QCoro::Task<> {
    const NotiGroupData noti = NotiGroupData::fromJson(notice);
    while (!alive.expired() && syncing) co_await CoTimer::delay(kSyncWaitMs);
    if (alive.expired()) co_return;  // the group data was dropped (a restart) meanwhile
    Group *group = groupGetSafe(noti.gid);
    if (!group)
      throw std::runtime_error(QStringLiteral("roomDataNoti: unknown group %1").arg(noti.gid).toStdString());
    if (group->record.syncId < noti.syncId) co_await group->syncAll();
  });
  net.onKeepAlive = [this]() -> QCoro::Task<> { co_await perGroup().syncAll(); };
}
