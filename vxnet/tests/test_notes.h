#pragma once
// A small kind of note items ("ki") for the synchroniser's tests: rows of `knowItem` holding a
// name (attribute "name") and a text (data "text"), with the hooks of a real note store.
#include "vxnet/data.h"
#include "vxnet/local_id.h"
#include "vxnet/net.h"
#include "vxproto/wire.h"
#include "vxstore/db.h"

struct TestNote : DataItem {
  qint64 groupUid = 0;
  qint64 id = 0;
  QString uid;
  QString name;
  QString text;
  QString getName() const override { return name; }
  QCoro::Task<> onUpdate(Txn, bool fromServer, HistoryAct) override {
    if (fromServer) attachedFromServer.push_back(name);
    co_return;
  }
  static inline QStringList attachedFromServer;  // names, in the order attached
};

class TestNotes : public SyncKind {
 public:
  TestNotes() { Data::g()->kinds().reg(*this); }
  ~TestNotes() override {
    if (Data *d = Data::g()) d->kinds().unreg(*this);
  }

  // Local changes, as a note store makes them.
  qint64 add(Txn txn, qint64 groupUid, const QString &name, const QString &text) {
    const qint64 id = uidGen(txn, getTableName());
    const QString uid = QStringLiteral("uid-%1-%2").arg(name).arg(id);
    txn.execute(
        "INSERT INTO knowItem (groupUid, id, pid, uid, puid, owner, type, attr, content, extra, cts, mts) "
        "VALUES (?, ?, 0, ?, '', 'u.1', 'kn', ?, ?, NULL, 0, 0)",
        {groupUid, id, uid, attrText(name), dataText(text)});
    queue(txn, groupUid, id, uid, HistoryAct::ad);
    return id;
  }
  void modify(Txn txn, qint64 groupUid, qint64 id, const QString &text) {
    txn.execute("UPDATE knowItem SET content = ? WHERE groupUid = ? AND id = ?",
                {dataText(text), groupUid, id});
    queue(txn, groupUid, id, uidOf(txn, groupUid, id), HistoryAct::md);
  }
  void remove(Txn txn, qint64 groupUid, qint64 id) {
    const QString uid = uidOf(txn, groupUid, id);
    txn.execute("DELETE FROM knowItem WHERE groupUid = ? AND id = ?", {groupUid, id});
    queue(txn, groupUid, id, uid, HistoryAct::dt);
  }
  std::shared_ptr<TestNote> load(Txn txn, qint64 groupUid, qint64 id) {
    const QList<SqlRow> rows = txn.query(
        "SELECT id, uid, attr, content FROM knowItem WHERE groupUid = ? AND id = ?", {groupUid, id});
    if (rows.isEmpty()) return nullptr;
    auto note = std::make_shared<TestNote>();
    note->groupUid = groupUid;
    note->id = id;
    note->uid = rows[0].value("uid").toString();
    // Items of other devices' note stores carry other keys.
    note->name = textIn(rows[0].value("attr").toString(), "name");
    note->text = textIn(rows[0].value("content").toString(), "text");
    return note;
  }
  /// name -> text of every note of the group.
  std::map<QString, QString> all(Txn txn, qint64 groupUid) {
    std::map<QString, QString> out;
    for (const SqlRow &r : txn.query("SELECT id FROM knowItem WHERE groupUid = ?", {groupUid})) {
      auto n = load(txn, groupUid, r.value("id").toLongLong());
      out[n->name] = n->text;
    }
    return out;
  }

  // SyncKind
  DataType dataType() const override { return DataType::ki; }
  QString getTableName() const override { return QStringLiteral("knowItem"); }
  QCoro::Task<std::shared_ptr<DataItem>> loadSafe(Txn txn, qint64 groupUid, qint64 itemId) override {
    co_return load(txn, groupUid, itemId);
  }
  QCoro::Task<> serverAdd(Txn txn, qint64 groupUid, const ResSyncItem &item) override {
    const ResDataSyncItem &pulled = pulledItem(item);
    txn.execute(
        "INSERT OR REPLACE INTO knowItem (groupUid, id, pid, uid, puid, owner, type, attr, content, extra, "
        "cts, mts) "
        "VALUES (?, ?, ?, ?, '', 'u.1', 'kn', ?, ?, NULL, 0, 0)",
        {groupUid, pulled.h_dataId, pulled.d_pid, pulled.h_uid, pulled.d_attr, pulled.d_data});
    // Recorded once the item is kept: an item undone and applied again is pending once.
    if (pulled.d_pid != 0 && !load(txn, groupUid, pulled.d_pid))
      txn.afterCommit([task = RecordPending(groupUid, "ki", pulled.hact, pulled.h_dataId, pulled.d_pid)] {
        Data::g()->pendingAdd(task);
      });
    if (afterServerAdd) afterServerAdd(txn, textIn(pulled.d_attr, "name"));
    co_return;
  }
  /// Runs at the end of each `serverAdd` with the pulled note's name (it may fail the item).
  std::function<void(Txn, const QString &name)> afterServerAdd;
  QCoro::Task<> serverUpdate(Txn txn, DataItem &stored, const ResSyncItem &item) override {
    auto &note = static_cast<TestNote &>(stored);
    txn.execute("UPDATE knowItem SET attr = ?, content = ? WHERE groupUid = ? AND id = ?",
                {item.d_attr, item.d_data, note.groupUid, note.id});
    co_return;
  }
  QCoro::Task<> serverDelete(Txn txn, qint64 groupUid, qint64 itemId) override {
    txn.execute("DELETE FROM knowItem WHERE groupUid = ? AND id = ?", {groupUid, itemId});
    co_return;
  }
  QCoro::Task<std::optional<ResActAdd>> actAdd(qint64 syncId, qint64 groupUid, DataItem &item) override {
    auto &note = static_cast<TestNote &>(item);
    CmdAdd cmd;
    cmd.lastSyncId = syncId;
    cmd.d_groupUid = groupUid;
    cmd.d_uid = note.uid;
    cmd.d_type = DataType::ki;
    cmd.d_cts = cmd.d_mts = CoClock::now();
    cmd.d_attr = Json::parse(attrText(note.name).toStdString());
    cmd.d_data = Json::parse(dataText(note.text).toStdString());
    std::optional<ResActAdd> res = co_await Net::g()->sendCmdR(cmd);
    co_return res;
  }
  QCoro::Task<ResActModify> actUpdate(qint64 syncId, qint64 groupUid, DataItem &item) override {
    auto &note = static_cast<TestNote &>(item);
    CmdModify cmd;
    cmd.lastSyncId = syncId;
    cmd.d_groupUid = groupUid;
    cmd.d_type = DataType::ki;
    cmd.d_dataId = note.id;
    cmd.d_uid = note.uid;
    cmd.d_mts = CoClock::now();
    cmd.d_attr = Json::parse(attrText(note.name).toStdString());
    cmd.d_data = Json::parse(dataText(note.text).toStdString());
    auto result = co_await Net::g()->sendCmdR(cmd);
    co_return result;
  }
  QCoro::Task<ResActDel> actDelete(qint64 syncId, qint64 groupUid, qint64 itemId) override {
    CmdDelete cmd;
    cmd.lastSyncId = syncId;
    cmd.d_groupUid = groupUid;
    cmd.d_type = DataType::ki;
    cmd.d_dataId = itemId;
    auto result = co_await Net::g()->sendCmdR(cmd);
    co_return result;
  }
  QCoro::Task<> newUid(Txn txn, qint64 groupUid, DataItem &item, const NewUidItem &reply) override {
    auto &note = static_cast<TestNote &>(item);
    co_await helpNewUid(txn, groupUid, note.id, reply);
    note.id = reply.dataId;
  }
  QCoro::Task<> dbNewUid(Txn txn, qint64 groupUid, qint64 localId, const NewUidItem &reply) override {
    co_await helpDbNewUid(txn, groupUid, localId, reply);
  }
  QCoro::Task<> keepServerVersion(Txn txn, DataItem &stored, const ResDataSyncItem &pulled) override {
    auto &note = static_cast<TestNote &>(stored);
    Db::g()->oldAdd(txn, note.groupUid, note.id, 0, pulled.d_rev, wireParse(pulled.d_data.toStdString()));
    co_return;
  }
  QCoro::Task<> keepDeletedLocal(Txn txn, qint64 groupUid, DataItem &stored) override {
    auto &note = static_cast<TestNote &>(stored);
    Db::g()->oldAdd(txn, groupUid, note.id, 0, 0, wireParse(dataText(note.text).toStdString()));
    co_return;
  }
  void syncDone(Group &) override { ++syncsDone; }
  int syncsDone = 0;

  static QString attrText(const QString &name) {
    return QString::fromStdString(Json{{"name", name.toStdString()}}.dump());
  }
  static QString dataText(const QString &text) {
    return QString::fromStdString(Json{{"text", text.toStdString()}}.dump());
  }

 private:
  static QString textIn(const QString &jsonText, const char *key) {
    const Json map = Json::parse(jsonText.toStdString(), nullptr, false);
    const Json v = map.is_object() ? map.value(key, Json()) : Json();
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
  }
  static QString uidOf(Txn txn, qint64 groupUid, qint64 id) {
    const QList<SqlRow> rows =
        txn.query("SELECT uid FROM knowItem WHERE groupUid = ? AND id = ?", {groupUid, id});
    return rows.isEmpty() ? QString() : rows[0].value("uid").toString();
  }
  void queue(Txn txn, qint64 groupUid, qint64 id, const QString &uid, const HistoryAct &act) {
    Group *group = Data::g()->groupGetSafe(groupUid);
    Db::g()->historyAdd(txn, DataType::ki, group->history, id, uid, act);
    Data::g()->localChanged(groupUid, DataType::ki, id);
  }
};
