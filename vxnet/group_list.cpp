// The group list, the login step and signing out.
#include "cobase/errormsg.h"
#include "cobase/while_alive.h"
#include "vxnet/data.h"
#include "vxnet/net.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

#include <QDir>

#include <set>

QCoro::Task<> Data::groupListSyncTxn() {
  CmdGroupReq cmd;
  // Every wait goes through `whileAlive`: a restart may drop the group data meanwhile.
  const Json reply = co_await whileAlive(&life_, Net::g()->sendCmd(cmd));
  const ResGroupReq list = ResGroupReq::fromJson(reply);
  // Memory follows the transaction only once it has committed.
  std::vector<std::unique_ptr<Group>> added;
  std::set<qint64> listed;
  const QPointer<const QObject> alive(&life_);
  auto work = [&](Txn txn) -> QCoro::Task<> {
    if (!alive) throw DisposedError("the group data went before the group list was stored");
    added.clear();
    for (const ResGroupReqItem &item : list.d_lst) {
      listed.insert(item.uid);
      Group *known = groupGetSafe(item.uid);
      if (item.uid == 0 || (known && !item.name)) continue;
      if (!known) {
        RecordGroup rec;
        rec.groupUid = item.uid;
        rec.cts = item.cts;
        rec.mts = item.mts;
        rec.rev = item.rev;
        rec.name = item.name.value_or(QString());
        rec.ownerUid = item.ownerUid;
        rec.friends = item.friends;
        rec.lastMsgId = item.readMsgId;
        groupAdd(txn, rec);
        added.push_back(std::make_unique<Group>(rec));
        added.back()->serverSyncId = item.syncId;
        continue;
      }
      if (item.mts != known->record.mts || item.rev != known->record.rev) {
        RecordGroup rec = known->record;
        rec.name = *item.name;
        rec.ownerUid = item.ownerUid;
        rec.cts = item.cts;
        rec.mts = item.mts;
        rec.rev = item.rev;
        rec.friends = item.friends;
        rec.lastMsgId = item.readMsgId;
        groupUpdate(txn, rec);
      }
    }
    for (const auto &g : shared_)
      if (!g->present && !listed.count(g->uid())) groupDelete(txn, g->uid());
    co_return;
  };
  co_await whileAlive(&life_, Db::g()->trans(work));
  for (const ResGroupReqItem &item : list.d_lst) {
    Group *known = groupGetSafe(item.uid);
    if (!known || item.uid == 0 || !item.name) continue;
    known->serverSyncId = item.syncId;
    if (item.mts != known->record.mts || item.rev != known->record.rev) {
      known->record.name = *item.name;
      known->record.ownerUid = item.ownerUid;
      known->record.cts = item.cts;
      known->record.mts = item.mts;
      known->record.rev = item.rev;
      known->record.friends = item.friends;
      known->record.lastMsgId = item.readMsgId;
    }
  }
  for (auto &g : added) {
    shared_.push_back(std::move(g));
    co_await whileAlive(&life_, shared_.back()->init());
  }
  for (const auto &g : shared_)
    if (listed.count(g->uid())) {
      g->present = true;
      g->groupNotifier.noti(*g);
    }
  logger.w(QStringLiteral("groupSync: cnt - local:%1, remote:%2").arg(shared_.size()).arg(list.d_lst.size()));
  for (auto it = shared_.begin(); it != shared_.end();) {
    if ((*it)->present) {
      ++it;
      continue;
    }
    const qint64 gone = (*it)->uid();
    it = shared_.erase(it);
    for (SyncKind *kind : std::vector<SyncKind *>(kinds_.all())) kind->groupDropped(gone);
  }
  logger.w(QStringLiteral("  after : %1").arg(shared_.size()));
  // Awaited on a line of its own: g++ 12 mishandles co_await inside a condition or a range.
  const QList<qint64> withChanges = co_await whileAlive(&life_, Db::g()->historyGidsTxn());
  for (qint64 gid : withChanges)
    if (Group *g = groupGetSafe(gid)) g->needsSync = true;
  for (qint64 gid : groupUids()) {
    Group *g = groupGetSafe(gid);
    if (!g || (g->record.syncId >= g->serverSyncId && !g->needsSync)) continue;
    co_await whileAlive(&life_, g->syncAll());
    if (g->needsSync) co_await whileAlive(&life_, g->syncAll());
  }
  logger.w(QStringLiteral("groupSync: synchronization is finished.[roomCnt:%1]").arg(shared_.size()));
}

QCoro::Task<> Data::groupSyncAllNeededTxn() {
  int synced = 0;
  for (qint64 gid : groupUids()) {
    Group *g = groupGetSafe(gid);
    if (!g || !g->needsSync) continue;
    co_await whileAlive(&life_, g->syncAll());
    ++synced;
  }
  logger.w(
      QStringLiteral("roomsSyncAllNeededTxn: finished[roomCnt:%1, sync:%2]").arg(shared_.size()).arg(synced));
}

QCoro::Task<Data::LoginResult> Data::loginStep() {
  Setting *setting = Setting::g();
  const CfgServer login = setting->cfgInit().curServer();
  if (!login.loginEmail || !login.loginCookie) co_return LoginResult::noLogin;
  bool refused = false;
  // A restart drops the group data while the sign-in waits: each wait then ends this step, and
  // no handler touches what went.
  const QPointer<const QObject> alive(&life_);
  try {
    co_await whileAlive(&life_, cookieLogin(*login.loginEmail, *login.loginCookie));
  } catch (const ResError &e) {
    logger.e(QStringLiteral("loginCookie refused - ") + e.toString());
    refused = true;
  } catch (const std::exception &e) {
    if (!alive) throw;
    logger.ex(QStringLiteral("loginCookie failed; everything kept for the next connection"), e);
    co_return LoginResult::failed;
  }
  if (refused) {
    co_await whileAlive(&life_, logoutClear());
    co_return LoginResult::refused;
  }
  const bool cleared = co_await whileAlive(&life_, Db::g()->checkDbResyncTxn(dbTsServer));
  if (cleared) co_return LoginResult::resync;
  try {
    co_await whileAlive(&life_, groupListSyncTxn());
  } catch (const std::exception &e) {
    if (!alive) throw;
    logger.ex(QStringLiteral("group list failed; everything kept for the next connection"), e);
    co_return LoginResult::failed;
  }
  co_return LoginResult::signedIn;
}

QCoro::Task<> Data::logoutClear() {
  // A restart drops the group data, the settings and the database while the clearing waits for
  // its turn: each object is looked up when it is used, and nothing is cleared once the group
  // data went (the next start finds the sign-in gone and begins at the login page).
  const QPointer<const QObject> alive(&life_);
  Setting::g()->cfgInit().curServer().loginCookie.reset();
  co_await whileAlive(&life_, Setting::g()->cfgInitSave());
  Db *db = Db::g();  // the database whose turn the work gets, alive while it runs
  auto clearDb = [db, &alive](Txn txn) -> QCoro::Task<> {
    if (!alive) throw DisposedError("the group data went before the database was cleared");
    co_await db->dbClear(txn);
  };
  co_await whileAlive(&life_, db->trans(clearDb));
  QDir work(Setting::g()->workPath());
  for (const QFileInfo &entry : work.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)) {
    if (entry.isDir() && !entry.isSymLink())
      QDir(entry.filePath()).removeRecursively();
    else
      QFile::remove(entry.filePath());
  }
  logger.w(QStringLiteral("logout - the cookie, the database and the work folder are cleared"));
}
