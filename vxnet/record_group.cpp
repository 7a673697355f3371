#include "vxnet/record_group.h"

#include <stdexcept>

namespace {

qint64 reqInt(const Json &map, const char *key) {
  auto it = map.find(key);
  if (it == map.end() || !it->is_number_integer())
    throw std::runtime_error(std::string("RecordGroup: \"") + key + "\" is not an integer");
  return it->get<qint64>();
}

QString reqText(const Json &map, const char *key) {
  auto it = map.find(key);
  if (it == map.end() || !it->is_string())
    throw std::runtime_error(std::string("RecordGroup: \"") + key + "\" is not a text");
  return QString::fromStdString(it->get<std::string>());
}

RecordGroup fromRow(const SqlRow &row) {
  RecordGroup g;
  g.groupUid = row.value("groupUid").toLongLong();
  g.cts = row.value("cts").toLongLong();
  g.mts = row.value("mts").toLongLong();
  g.rev = row.value("rev").toLongLong();
  g.name = row.value("name").toString();
  g.ownerUid = row.value("ownerUid").toLongLong();
  g.friends = row.value("friends").toString();
  g.syncId = row.value("syncId").toLongLong();
  g.oldId = row.value("oldId").toLongLong();
  g.lastId = row.value("lastId").toLongLong();
  g.lastMsgId = row.value("lastMsgId").toLongLong();
  return g;
}

SqlArgs columns(const RecordGroup &g) {
  return {g.cts,    g.mts,   g.rev,    g.name,      g.ownerUid, g.friends,
          g.syncId, g.oldId, g.lastId, g.lastMsgId, g.groupUid};
}

}  // namespace

Json RecordGroup::toJson() const {
  return Json{{"groupUid", groupUid},
              {"cts", cts},
              {"mts", mts},
              {"rev", rev},
              {"name", name.toStdString()},
              {"ownerUid", ownerUid},
              {"friends", friends.toStdString()},
              {"syncId", syncId},
              {"oldId", oldId},
              {"lastId", lastId},
              {"lastMsgId", lastMsgId}};
}

RecordGroup RecordGroup::fromJson(const Json &map) {
  RecordGroup g;
  g.groupUid = reqInt(map, "groupUid");
  g.cts = reqInt(map, "cts");
  g.mts = reqInt(map, "mts");
  g.rev = reqInt(map, "rev");
  g.name = reqText(map, "name");
  g.ownerUid = reqInt(map, "ownerUid");
  g.friends = reqText(map, "friends");
  g.syncId = reqInt(map, "syncId");
  g.oldId = reqInt(map, "oldId");
  g.lastId = reqInt(map, "lastId");
  g.lastMsgId = reqInt(map, "lastMsgId");
  return g;
}

void groupAdd(Txn txn, const RecordGroup &g) {
  txn.execute(
      "INSERT OR ROLLBACK INTO chatRoom (cts, mts, rev, name, ownerUid, friends, syncId, oldId, lastId, "
      "lastMsgId, "
      "groupUid) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
      columns(g));
}

void groupUpdate(Txn txn, const RecordGroup &g) {
  txn.execute(
      "UPDATE chatRoom SET cts=?, mts=?, rev=?, name=?, ownerUid=?, friends=?, syncId=?, oldId=?, lastId=?, "
      "lastMsgId=? WHERE groupUid=?",
      columns(g));
}

QList<RecordGroup> groupsLoad(Txn txn) {
  QList<RecordGroup> out;
  for (const SqlRow &row : txn.query("SELECT * FROM chatRoom")) out.push_back(fromRow(row));
  return out;
}

void groupUpdateSyncId(Txn txn, qint64 groupUid, qint64 syncId) {
  txn.execute("UPDATE chatRoom SET syncId=? WHERE groupUid=?", {syncId, groupUid});
}

void groupDelete(Txn txn, qint64 groupUid) {
  txn.execute("DELETE FROM chatRoom WHERE groupUid=?", {groupUid});
  txn.execute("DELETE FROM changeHistory WHERE groupUid=?", {groupUid});
}
