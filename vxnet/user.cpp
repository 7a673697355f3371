#include "vxnet/user.h"

#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "vxnet/net.h"
#include "vxproto/msg_chat.h"
#include "vxproto/wire.h"
#include "vxstore/db.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

User *userSlot = nullptr;

qint64 reqInt(const Json &map, const char *key) {
  auto it = map.find(key);
  if (it == map.end() || !it->is_number_integer())
    throw std::runtime_error(std::string("RecordUser: \"") + key + "\" is not an integer");
  return it->get<qint64>();
}

QString reqText(const Json &map, const char *key) {
  auto it = map.find(key);
  if (it == map.end() || !it->is_string())
    throw std::runtime_error(std::string("RecordUser: \"") + key + "\" is not a text");
  return QString::fromStdString(it->get<std::string>());
}

RecordUser fromQuery(const ResUserQuery &r, const char *userT) {
  RecordUser u;
  u.uid = r.uid;
  u.userT = QString::fromLatin1(userT);
  u.memo = r.memo;
  u.mts = r.mts;
  u.email = r.email;
  u.nick = r.name;
  return u;
}

}  // namespace

Json RecordUser::toJson() const {
  return Json{{"uid", uid}, {"userT", userT.toStdString()}, {"memo", memo.toStdString()},
              {"mts", mts}, {"email", email.toStdString()}, {"name", nick.toStdString()}};
}

RecordUser RecordUser::fromJson(const Json &map) {
  RecordUser u;
  u.uid = reqInt(map, "uid");
  u.userT = reqText(map, "userT");
  u.memo = reqText(map, "memo");
  u.mts = reqInt(map, "mts");
  u.email = reqText(map, "email");
  u.nick = reqText(map, "name");
  return u;
}

User::User() {
  me.userT = QStringLiteral("m");
  userSlot = this;
}

User::~User() {
  if (Net *net = Net::g(); net && net == notiNet_) net->notiUnreg(QStringLiteral("friendNoti"));
  if (userSlot == this) userSlot = nullptr;
}

User *User::g() {
  return userSlot;
}

void User::initUser(Txn txn) {
  Db *db = Db::g();
  me.userT = QStringLiteral("m");
  me.uid = db->lconfigGetLong(txn, LConfigItem::userUid, -1);
  me.nick = db->lconfigGetStr(txn, LConfigItem::userName, QString()).value_or(QString());
  me.email = db->lconfigGetStr(txn, LConfigItem::userEmail, QString()).value_or(QString());
  const QString r =
      db->lconfigGetStr(txn, LConfigItem::right, QStringLiteral("{}")).value_or(QStringLiteral("{}"));
  if (!wireParse(r.toStdString()).is_object()) throw std::runtime_error("the stored rights are not a map");
  right = r;
  reloadFromDb(txn);
}

void User::reloadFromDb(Txn txn) {
  users = userLoadAll(txn);
}

void User::meUpdateUid(Txn txn, qint64 uid) {
  if (uid == me.uid) return;
  me.uid = uid;
  Db::g()->lconfigUpdateLong(txn, LConfigItem::userUid, uid);
}

void User::meUpdateNick(Txn txn, const QString &nick) {
  if (nick == me.nick) return;
  me.nick = nick;
  Db::g()->lconfigUpdateStr(txn, LConfigItem::userName, nick);
}

void User::meUpdateEmail(Txn txn, const QString &email) {
  if (email == me.email) return;
  me.email = email;
  Db::g()->lconfigUpdateStr(txn, LConfigItem::userEmail, email);
}

qint64 User::parseUid(const QString &id) {
  static const QRegularExpression userId(QStringLiteral("^u\\.(\\d+)$"));
  const QRegularExpressionMatch m = userId.match(id);
  if (!m.hasMatch()) return -1;
  bool ok = false;
  const qint64 uid = m.captured(1).toLongLong(&ok);
  return ok ? uid : -1;
}

std::optional<RecordUser> User::userGetSafe(qint64 uid) const {
  if (uid == me.uid) return me;
  for (const RecordUser &u : users)
    if (u.uid == uid) return u;
  return std::nullopt;
}

std::optional<RecordUser> User::userGet(const QString &id) const {
  const qint64 uid = parseUid(id);
  if (uid < 0) throw ErrorMsg(ml(QStringLiteral("Invalid user[")) + id + "]");
  return userGetSafe(uid);
}

QCoro::Task<QString> User::userGetRemote(QString id, qint64 roomUid) {
  const qint64 uid = parseUid(id);
  if (uid < 0) co_return QStringLiteral("Invalid user[") + id + "]";
  if (const std::optional<RecordUser> known = userGetSafe(uid)) co_return known->nick;
  const RecordUser asked = co_await userQuery(roomUid, uid);
  co_return asked.nick;
}

QCoro::Task<RecordUser> User::userQuery(qint64 roomUid, qint64 uid) {
  CmdUserQuery cmd;
  cmd.uid = uid;
  cmd.roomUid = roomUid;
  const ResUserQuery res = co_await Net::g()->sendCmdR(cmd);
  RecordUser user = fromQuery(res, "c");
  Db *db = Db::g();
  // Another question for the same user (a room opened again, an invitation) or a friend list may
  // have stored the user while this one was on its way: that row stays, a second one would fail.
  bool known = false;
  auto work = [&](Txn txn) -> QCoro::Task<> {
    if (const std::optional<RecordUser> stored = userGetSafe(uid)) {
      user = *stored;
      known = true;
      co_return;
    }
    userAdd(txn, user);
    co_return;
  };
  co_await db->trans(work);
  if (!known) users.push_back(user);
  co_return user;
}

QCoro::Task<> User::friendSyncTxn() {
  CmdFriendReqAll cmd;
  const ResFriendReqAll list = co_await Net::g()->sendCmdR(cmd);
  for (RecordUser &u : users) u.isCheck = false;
  Db *db = Db::g();
  QList<RecordUser> announce;
  auto work = [&](Txn txn) -> QCoro::Task<> {
    announce.clear();
    QList<RecordUser> next = users;
    for (const ResUserQuery &f : list.d_lst) {
      if (f.uid == me.uid) continue;
      auto known =
          std::find_if(next.begin(), next.end(), [&](const RecordUser &u) { return u.uid == f.uid; });
      if (known != next.end()) {
        known->isCheck = true;
        continue;
      }
      RecordUser added = fromQuery(f, "f");
      added.isCheck = true;
      userAdd(txn, added);
      next.push_back(added);
      announce.push_back(added);
    }
    for (auto it = next.begin(); it != next.end();) {
      if (it->isCheck || it->userT != QLatin1String("f")) {
        ++it;
        continue;
      }
      friendDelete(txn, *it);
      announce.push_back(*it);
      it = next.erase(it);
    }
    // Memory takes the new list only once the rows have committed.
    txn.afterCommit([this, next] { users = next; });
    co_return;
  };
  co_await db->trans(work);
  for (const RecordUser &u : announce) notifier.noti(u);
}

void User::notiInit(Net &net) {
  notiNet_ = &net;
  net.notiReg(QStringLiteral("friendNoti"), [this](const Json &notice) -> QCoro::Task<> {
    const NotiFriend noti = NotiFriend::fromJson(notice);
    const char *text = noti.event == QLatin1String("add")      ? "New friend is added.["
                       : noti.event == QLatin1String("remove") ? "Friend is removed.["
                                                               : nullptr;
    if (text && onToast) onToast(ml(QString::fromLatin1(text)) + noti.email + "]");
    co_await friendSyncTxn();
  });
}

void userAdd(Txn txn, const RecordUser &u) {
  txn.execute(
      QStringLiteral("INSERT INTO friend (uid, userT, memo, mts, email, name) VALUES (?, ?, ?, ?, ?, ?)"),
      {u.uid, u.userT, u.memo, u.mts, u.email, u.nick});
}

QList<RecordUser> userLoadAll(Txn txn) {
  QList<RecordUser> out;
  for (const SqlRow &r : txn.query(QStringLiteral("SELECT uid, userT, memo, mts, email, name FROM friend"))) {
    RecordUser u;
    u.uid = r.value("uid").toLongLong();
    u.userT = r.value("userT").toString();
    u.memo = r.value("memo").toString();
    u.mts = r.value("mts").toLongLong();
    u.email = r.value("email").toString();
    u.nick = r.value("name").toString();
    out.push_back(u);
  }
  return out;
}

int friendDelete(Txn txn, const RecordUser &u) {
  return txn.execute(QStringLiteral("DELETE FROM friend WHERE uid = ?"), {u.uid});
}
