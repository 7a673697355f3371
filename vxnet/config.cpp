#include "vxnet/config.h"

#include "cobase/clock.h"
#include "vxnet/data.h"
#include "vxnet/local_id.h"
#include "vxnet/net.h"
#include "vxproto/msg_util.h"
#include "vxproto/wire.h"
#include "vxstore/db.h"

namespace {

Config *slot = nullptr;

std::shared_ptr<ConfigItem> configFromRows(const QList<SqlRow> &rows) {
  if (rows.isEmpty()) return nullptr;
  const SqlRow &r = rows[0];
  return std::make_shared<ConfigItem>(RecordConfig{r.value("id").toLongLong(), r.value("uid").toString(),
                                                   r.value("name").toString(), r.value("val").toString()});
}

QString textOf(const Json &map, const char *key) {
  auto it = map.find(key);
  if (it == map.end() || !it->is_string())
    throw std::runtime_error(std::string("cfg: \"") + key + "\" of a pulled item is not a text");
  return QString::fromStdString(it->get<std::string>());
}

// The record a pulled item carries.
RecordConfig pulledRecord(const ResSyncItem &item) {
  const Json attr = wireParse(item.d_attr.toStdString());
  if (!attr.is_object()) throw std::runtime_error("cfg: the attributes of a pulled item are not a map");
  return RecordConfig{item.h_dataId, item.h_uid, textOf(attr, "name"), textOf(attr, "value")};
}

Json attrOf(const RecordConfig &rec) {
  return Json{{"name", rec.name.toStdString()}, {"value", rec.value.toStdString()}};
}

ConfigItem &asConfig(DataItem &item) {
  return static_cast<ConfigItem &>(item);
}

}  // namespace

void ConfigItem::doUpdate(Txn txn) {
  configUpdate(txn, rec);
  Config::g()->queueChange(txn, rec.id, rec.uid, HistoryAct::md);
}

void ConfigItem::doDelete(Txn txn) {
  Config::g()->deleteItem(txn, rec.id, rec.uid);
}

Config::Config() {
  slot = this;
  if (Data *data = Data::g()) data->kinds().reg(*this);
}

Config::~Config() {
  if (Data *data = Data::g()) data->kinds().unreg(*this);
  if (slot == this) slot = nullptr;
}

Config *Config::g() {
  return slot;
}

void Config::queueChange(Txn txn, qint64 id, const QString &uid, const HistoryAct &act) {
  Data *data = Data::g();
  HistoryGroup personal{0, 0};
  Db::g()->historyAdd(txn, DataType::cfg, data ? data->perGroup().history : personal, id, uid, act);
  if (data) data->localChanged(0, DataType::cfg, id);
}

Json Config::sconfigLoad(Txn txn, const QString &name, const Json &fallback) {
  const std::shared_ptr<ConfigItem> item = getSafeByName(txn, name);
  if (!item) return fallback;
  Json value = wireParse(item->rec.value.toStdString());
  if (!value.is_object()) throw std::runtime_error("config[" + name.toStdString() + "] is not a map");
  return value;
}

void Config::sconfigSave(Txn txn, const QString &name, const Json &map) {
  doAdd(txn, name, QString::fromStdString(map.dump()));
}

std::shared_ptr<ConfigItem> Config::doAdd(Txn txn, const QString &name, const QString &value) {
  if (std::shared_ptr<ConfigItem> item = getSafeByName(txn, name)) {
    item->rec.value = value;
    item->doUpdate(txn);
    return item;
  }
  std::shared_ptr<ConfigItem> item = itemGen(txn, name, value);
  configAdd(txn, item->rec);
  queueChange(txn, item->rec.id, item->rec.uid, HistoryAct::ad);
  return item;
}

std::shared_ptr<ConfigItem> Config::itemGen(Txn txn, const QString &name, const QString &value) {
  return std::make_shared<ConfigItem>(RecordConfig{uidGen(txn, getTableName()), dataUidGen(), name, value});
}

std::shared_ptr<ConfigItem> Config::getSafe(Txn txn, qint64 id) {
  return configFromRows(
      txn.query(QStringLiteral("SELECT id, uid, name, val FROM config WHERE id = ?"), {id}));
}

std::shared_ptr<ConfigItem> Config::getSafeByName(Txn txn, const QString &name) {
  return configFromRows(
      txn.query(QStringLiteral("SELECT id, uid, name, val FROM config WHERE name = ?"), {name}));
}

void Config::deleteItem(Txn txn, qint64 id, const QString &uid) {
  configDelete(txn, id);
  Db::g()->historyDelete(txn, 0, DataType::cfg, id);
  if (id > 9999) queueChange(txn, id, uid, HistoryAct::dt);
}

QCoro::Task<std::shared_ptr<DataItem>> Config::loadSafe(Txn txn, qint64, qint64 itemId) {
  co_return getSafe(txn, itemId);
}

QCoro::Task<> Config::serverAdd(Txn txn, qint64, const ResSyncItem &item) {
  const RecordConfig pulled = pulledRecord(item);
  if (std::shared_ptr<ConfigItem> same = getSafe(txn, pulled.id)) {
    // Our own addition coming back (its reply was lost): the server's version stands.
    same->rec = pulled;
    txn.execute(QStringLiteral("UPDATE config SET uid = ?, name = ?, val = ? WHERE id = ?"),
                {pulled.uid, pulled.name, pulled.value, pulled.id});
    co_return;
  }
  std::shared_ptr<ConfigItem> local = getSafeByName(txn, pulled.name);
  if (!local) {
    configAdd(txn, pulled);
    co_return;
  }
  if (pulled.name == QLatin1String("config.hotkey") ||
      pulled.name == QLatin1String("config.memoChangeList")) {
    local->doDelete(txn);
    configAdd(txn, pulled);
    co_return;
  }
  if (pulled.name == QLatin1String("config.workList")) {
    Json mine = wireParse(local->rec.value.toStdString());
    const Json theirs = wireParse(pulled.value.toStdString());
    Json lst = mine.value("lst", Json::array());
    for (const Json &e : theirs.value("lst", Json::array())) lst.push_back(e);
    mine["lst"] = lst;
    local->rec.value = QString::fromStdString(mine.dump());
    configUpdate(txn, local->rec);
  } else {
    // Two devices made the same name: merged like a modification conflict, the server's id
    // adopted and the local value kept, so the pull goes on.
    logger.e(QStringLiteral(
                 "add duplicate unknowItem - server[name:%1, id:%2], local:[id:%3] - keep the local value")
                 .arg(pulled.name)
                 .arg(pulled.id)
                 .arg(local->rec.id));
  }
  Db::g()->historyDelete(txn, 0, DataType::cfg, local->rec.id);
  NewUidItem reply;
  reply.dataId = pulled.id;
  reply.cts = CoClock::now();
  co_await newUid(txn, 0, *local, reply);
  txn.execute(QStringLiteral("UPDATE config SET uid = ? WHERE id = ?"), {pulled.uid, pulled.id});
  local->rec.uid = pulled.uid;
  queueChange(txn, local->rec.id, local->rec.uid, HistoryAct::md);
}

QCoro::Task<> Config::serverUpdate(Txn txn, DataItem &stored, const ResSyncItem &item) {
  ConfigItem &cfg = asConfig(stored);
  cfg.rec = pulledRecord(item);
  txn.execute(QStringLiteral("UPDATE config SET uid = ?, name = ?, val = ? WHERE id = ?"),
              {cfg.rec.uid, cfg.rec.name, cfg.rec.value, cfg.rec.id});
  if (cfg.rec.name != QLatin1String(kMemoPinList) || !onPinListPulled) co_return;
  const std::function<QCoro::Task<>(Txn)> reload = onPinListPulled;
  co_await reload(txn);
}

QCoro::Task<> Config::serverDelete(Txn txn, qint64, qint64 itemId) {
  configDeleteSafe(txn, itemId);
  co_return;
}

QCoro::Task<std::optional<ResActAdd>> Config::actAdd(qint64 syncId, qint64 groupUid, DataItem &item) {
  const RecordConfig &rec = asConfig(item).rec;
  CmdAdd cmd;
  cmd.lastSyncId = syncId;
  cmd.d_groupUid = groupUid;
  cmd.d_type = DataType::cfg;
  cmd.d_cts = cmd.d_mts = CoClock::now();
  cmd.d_key = QStringLiteral("config.") + rec.name;
  cmd.d_attr = attrOf(rec);
  std::optional<ResActAdd> res = co_await Net::g()->sendCmdR(cmd);
  co_return res;
}

QCoro::Task<ResActModify> Config::actUpdate(qint64 syncId, qint64 groupUid, DataItem &item) {
  const RecordConfig &rec = asConfig(item).rec;
  CmdModify cmd;
  cmd.lastSyncId = syncId;
  cmd.d_groupUid = groupUid;
  cmd.d_type = DataType::cfg;
  cmd.d_dataId = rec.id;
  cmd.d_mts = CoClock::now();
  cmd.d_attr = attrOf(rec);
  auto result = co_await Net::g()->sendCmdR(cmd);
  co_return result;
}

QCoro::Task<ResActDel> Config::actDelete(qint64 syncId, qint64 groupUid, qint64 itemId) {
  CmdDelete cmd;
  cmd.lastSyncId = syncId;
  cmd.d_groupUid = groupUid;
  cmd.d_type = DataType::cfg;
  cmd.d_dataId = itemId;
  auto result = co_await Net::g()->sendCmdR(cmd);
  co_return result;
}

QCoro::Task<> Config::newUid(Txn txn, qint64 groupUid, DataItem &item, const NewUidItem &reply) {
  ConfigItem &cfg = asConfig(item);
  co_await helpNewUid(txn, groupUid, cfg.rec.id, reply);
  cfg.rec.id = reply.dataId;
}

QCoro::Task<> Config::dbNewUid(Txn txn, qint64, qint64 localId, const NewUidItem &reply) {
  txn.execute(QStringLiteral("UPDATE config SET id = ? WHERE id = ?"), {reply.dataId, localId});
  co_return;
}

qint64 configAdd(Txn txn, const RecordConfig &rec) {
  txn.execute(QStringLiteral("INSERT OR ROLLBACK INTO config (id, uid, name, val) VALUES (?, ?, ?, ?)"),
              {rec.id, rec.uid, rec.name, rec.value});
  return rec.id;
}

void configUpdate(Txn txn, const RecordConfig &rec) {
  if (txn.execute(QStringLiteral("UPDATE config SET val = ? WHERE id = ?"), {rec.value, rec.id}) == 0)
    throw std::runtime_error(QStringLiteral("failed to update config[dataId:%1, name:%2, value:%3]")
                                 .arg(rec.id)
                                 .arg(rec.name, rec.value)
                                 .toStdString());
}

bool configDeleteSafe(Txn txn, qint64 id) {
  return txn.execute(QStringLiteral("DELETE FROM config WHERE id = ?"), {id}) > 0;
}

void configDelete(Txn txn, qint64 id) {
  if (!configDeleteSafe(txn, id))
    throw std::runtime_error(QStringLiteral("failed to delete config[id:%1]").arg(id).toStdString());
}
