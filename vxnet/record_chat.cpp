#include "vxnet/record_chat.h"

#include <QRandomGenerator>
#include <stdexcept>

#include "vxnet/record_collect.h"
#include "vxproto/wire.h"
#include "vxproto/wire_time.h"
#include "vxstore/db.h"

namespace {

QVariant textArg(const std::optional<QString> &t) {
  return t ? QVariant(*t) : QVariant();
}
std::optional<QString> textOf(const QVariant &v) {
  if (v.isNull()) return std::nullopt;
  return v.toString();
}

// A JSON text that must hold an object.
Json objectOf(const QString &text, const char *what) {
  Json j = wireParse(text.toStdString());
  if (!j.is_object())
    throw std::runtime_error(std::string("chat message: ") + what + " is not a JSON object");
  return j;
}

RecordChatRoom roomFromRow(const SqlRow &row) {
  RecordChatRoom r;
  r.groupUid = row.value("groupUid").toLongLong();
  r.cts = timeFromEpochSec(row.value("cts").toLongLong());
  r.mts = timeFromEpochSec(row.value("mts").toLongLong());
  r.rev = row.value("rev").toLongLong();
  r.name = row.value("name").toString();
  r.ownerUid = row.value("ownerUid").toLongLong();
  r.friends = row.value("friends").toString();
  r.oldId = row.value("oldId").toLongLong();
  r.lastId = row.value("lastId").toLongLong();
  r.readMsgId = row.value("lastMsgId").toLongLong();
  r.lastMsgTs = timeFromEpochSec(row.value("lastMsgTs").toLongLong());
  return r;
}

// The room's columns after groupUid, in the order both writes bind them, then groupUid.
SqlArgs roomArgs(const RecordChatRoom &r) {
  return {timeToEpochSec(r.cts),
          timeToEpochSec(r.mts),
          r.rev,
          r.name,
          r.ownerUid,
          r.friends,
          r.oldId,
          r.lastId,
          r.readMsgId,
          timeToEpochSec(r.lastMsgTs),
          r.groupUid};
}

RecordChatMsg msgFromRow(qint64 groupUid, const SqlRow &row) {
  RecordChatMsg m;
  m.groupUid = groupUid;
  m.id = row.value("id").toLongLong();
  m.owner = row.value("owner").toString();
  m.cts = timeFromEpochSec(row.value("cts").toLongLong());
  m.mts = timeFromEpochSec(row.value("mts").toLongLong());
  m.attr = textOf(row.value("attr"));
  m.data = textOf(row.value("data"));
  m.msgT = row.value("msgT").toString();
  m.extra = textOf(row.value("extra")).value_or(QStringLiteral("{}"));
  return m;
}

// The room's messages with an optional id, highest ids first, at most `limit` when above 0.
QList<RecordChatMsg> msgRows(Txn txn, qint64 groupUid, std::optional<qint64> id, int limit) {
  QString sql = QStringLiteral(
      "SELECT rowid, id, cts, mts, pid, owner, msgT, attr, data, extra FROM chatMsg WHERE groupUid = ?");
  SqlArgs args{groupUid};
  if (id) {
    sql += QStringLiteral(" AND id = ?");
    args.append(*id);
  }
  sql += QStringLiteral(" ORDER BY groupUid DESC, id DESC");
  if (limit > 0) {
    sql += QStringLiteral(" LIMIT ?");
    args.append(limit);
  }
  QList<RecordChatMsg> out;
  for (const SqlRow &row : txn.query(sql, args)) out.append(msgFromRow(groupUid, row));
  return out;
}

// The links the message owns and those that point at it.
void msgLinksRemove(Txn txn, qint64 groupUid, qint64 id) {
  txn.execute(QStringLiteral("DELETE FROM comLink WHERE ownerGroupUid = ? AND ownerId = ?"), {groupUid, id});
  txn.execute(QStringLiteral("DELETE FROM comLink WHERE targetGroupUid = ? AND targetId = ?"),
              {groupUid, id});
}

}  // namespace

RecordChatMsg recordChatMsgBaseOf(const Json &map) {
  RecordChatMsgBase base;
  base.readFrom(map);
  RecordChatMsg r;
  r.groupUid = base.groupUid;
  r.id = base.id;
  r.owner = base.owner;
  r.cts = base.cts;
  r.mts = base.mts;
  r.attr = base.attr;
  r.data = base.data;
  const Json extra = map.value("extra", Json(nullptr));
  if (!extra.is_null() && !extra.is_string())
    throw std::runtime_error("RecordChatMsg: \"extra\" is not a text");
  if (extra.is_string()) r.extra = QString::fromStdString(extra.get<std::string>());
  return r;
}

RecordChatMsg recordChatMsgFromJson(const Json &map) {
  RecordChatMsg r = recordChatMsgBaseOf(map);
  const Json msgT = map.value("msgT", Json(nullptr));
  if (!msgT.is_string()) throw std::runtime_error("RecordChatMsg: \"msgT\" is not a text");
  r.msgT = QString::fromStdString(msgT.get<std::string>());
  if (!r.extra) r.extra = QStringLiteral("{}");
  return r;
}

Json recordChatMsgToJson(const RecordChatMsg &rec) {
  RecordChatMsgBase base;
  base.groupUid = rec.groupUid;
  base.id = rec.id;
  base.owner = rec.owner;
  base.cts = rec.cts;
  base.mts = rec.mts;
  base.attr = rec.attr.value_or(QStringLiteral("{}"));
  base.data = rec.data.value_or(QStringLiteral("{}"));
  Json out = base.toJson();
  out["msgT"] = rec.msgT.toStdString();
  if (rec.extra) out["extra"] = rec.extra->toStdString();
  return out;
}

RecordChatMsg recordChatMsgFromRes(qint64 groupUid, const ResChatSyncItem &item) {
  RecordChatMsg r;
  r.groupUid = groupUid;
  r.id = item.h_dataId;
  r.owner = item.d_sender.value_or(QString());
  r.attr = item.d_attr;
  r.data = item.d_data;
  r.cts = item.d_cts;
  r.mts = item.d_mts;
  return r;
}

// ---- ComChatMsg ----

void ComChatMsg::recLoad() {
  attr = rec.attr && !rec.attr->isEmpty() ? objectOf(*rec.attr, "attr") : Json::object();
  data = rec.data && !rec.data->isEmpty() ? objectOf(*rec.data, "data") : Json::object();
  if (rec.extra && !rec.extra->isEmpty()) extra = objectOf(*rec.extra, "extra");
}

void ComChatMsg::recSave() {
  rec.attr = QString::fromStdString(attr.dump());
  rec.data = QString::fromStdString(data.dump());
  rec.extra = extra ? std::optional(QString::fromStdString(extra->dump())) : std::nullopt;
}

void ComChatMsg::recSaveCleanup() {
  rec.attr.reset();
  rec.data.reset();
  rec.extra.reset();
}

// ---- rooms ----

void chatRoomAdd(Txn txn, const RecordChatRoom &room) {
  txn.execute(
      QStringLiteral("INSERT OR ROLLBACK INTO chat (cts, mts, rev, name, ownerUid, friends, oldId, "
                     "lastId, lastMsgId, lastMsgTs, groupUid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      roomArgs(room));
}

void chatRoomUpdate(Txn txn, const RecordChatRoom &room) {
  txn.execute(
      QStringLiteral("UPDATE chat SET cts = ?, mts = ?, rev = ?, name = ?, ownerUid = ?, friends = ?, "
                     "oldId = ?, lastId = ?, lastMsgId = ?, lastMsgTs = ? WHERE groupUid = ?"),
      roomArgs(room));
}

void chatRoomUpdateHead(Txn txn, const RecordChatRoom &room) {
  txn.execute(QStringLiteral("UPDATE chat SET mts = ?, rev = ?, name = ?, friends = ? WHERE groupUid = ?"),
              {timeToEpochSec(room.mts), room.rev, room.name, room.friends, room.groupUid});
}

void chatRoomUpdateIds(Txn txn, qint64 groupUid, const ChatRoomIds &ids) {
  QStringList sets;
  SqlArgs args;
  auto put = [&](const char *column, const QVariant &value) {
    sets << QString::fromLatin1(column) + QStringLiteral(" = ?");
    args.append(value);
  };
  if (ids.oldId) put("oldId", *ids.oldId);
  if (ids.lastId) put("lastId", *ids.lastId);
  if (ids.readMsgId) put("lastMsgId", *ids.readMsgId);
  if (ids.lastMsgTs) put("lastMsgTs", timeToEpochSec(*ids.lastMsgTs));
  if (sets.isEmpty()) throw std::invalid_argument("chatRoomUpdateIds: no column to set");
  args.append(groupUid);
  txn.execute(QStringLiteral("UPDATE chat SET ") + sets.join(QStringLiteral(", ")) +
                  QStringLiteral(" WHERE groupUid = ?"),
              args);
}

void chatRoomDelete(Txn txn, qint64 groupUid) {
  msgDeleteGroup(txn, groupUid);
  txn.execute(QStringLiteral("DELETE FROM chat WHERE groupUid = ?"), {groupUid});
}

void msgDeleteGroup(Txn txn, qint64 groupUid) {
  collectRemoveGroup(txn, groupUid);
  txn.execute(QStringLiteral("DELETE FROM comLink WHERE ownerGroupUid = ?"), {groupUid});
  txn.execute(QStringLiteral("DELETE FROM comLink WHERE targetGroupUid = ?"), {groupUid});
  txn.execute(QStringLiteral("DELETE FROM chatMsg WHERE groupUid = ?"), {groupUid});
}

QList<RecordChatRoom> chatRoomsLoad(Txn txn) {
  QList<RecordChatRoom> out;
  for (const SqlRow &row : txn.query(QStringLiteral("SELECT * FROM chat ORDER BY groupUid")))
    out.append(roomFromRow(row));
  return out;
}

// ---- messages ----

qint64 chatMsgUidGen(Txn txn, qint64 groupUid) {
  for (int i = 0; i < 99'999; ++i) {
    const qint64 id = QRandomGenerator::global()->bounded(1, 10'000);
    if (!chatMsgExist(txn, groupUid, id)) return id;
  }
  throw std::runtime_error("Failed to generate id for table[chatMsg]");
}

void chatAdd(Txn txn, ComChatMsg &msg, const std::optional<QList<RecordLink>> &links) {
  msg.recSave();
  const RecordChatMsg &r = msg.rec;
  const SqlArgs args{r.groupUid,      r.id,    timeToEpochSec(r.cts), timeToEpochSec(r.mts),
                     r.msgT,          r.owner, textArg(r.attr),       textArg(r.data),
                     textArg(r.extra)};
  msg.recSaveCleanup();
  txn.execute(QStringLiteral("INSERT INTO chatMsg (groupUid, id, cts, mts, msgT, owner, attr, data, extra) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              args);
  Db::g()->linkSyncUpdate(txn, r.groupUid, r.id, DataType::cm, links);
}

void chatUpdate(Txn txn, ComChatMsg &msg, const std::optional<QList<RecordLink>> &links) {
  msg.recSave();
  const RecordChatMsg &r = msg.rec;
  const SqlArgs args{r.msgT, textArg(r.data), textArg(r.extra), textArg(r.attr), r.groupUid, r.id};
  msg.recSaveCleanup();
  txn.execute(QStringLiteral(
                  "UPDATE chatMsg SET msgT = ?, data = ?, extra = ?, attr = ? WHERE groupUid = ? AND id = ?"),
              args);
  Db::g()->linkSyncUpdate(txn, r.groupUid, r.id, DataType::cm, links);
}

bool chatDelete(Txn txn, qint64 groupUid, qint64 id) {
  collectRemove(txn, groupUid, id);
  msgLinksRemove(txn, groupUid, id);
  return txn.execute(QStringLiteral("DELETE FROM chatMsg WHERE groupUid = ? AND id = ?"), {groupUid, id}) > 0;
}

QList<RecordChatMsg> chatLoad(Txn txn, qint64 groupUid) {
  return msgRows(txn, groupUid, std::nullopt, kChatLoadRows);
}

std::optional<RecordChatMsg> chatLoadByUid(Txn txn, qint64 groupUid, qint64 id) {
  QList<RecordChatMsg> rows = msgRows(txn, groupUid, id, 0);
  if (rows.isEmpty()) return std::nullopt;
  return rows.first();
}

bool chatMsgExist(Txn txn, qint64 groupUid, qint64 id) {
  return !txn.query(QStringLiteral("SELECT 1 FROM chatMsg WHERE groupUid = ? AND id = ? LIMIT 1"),
                    {groupUid, id})
              .isEmpty();
}

void chatMsgPidUpdate(Txn txn, qint64 groupUid, qint64 oldPid, qint64 newPid) {
  txn.execute(QStringLiteral("UPDATE chatMsg SET pid = ? WHERE groupUid = ? AND pid = ?"),
              {newPid, groupUid, oldPid});
}
