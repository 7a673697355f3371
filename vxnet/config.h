#pragma once
// `Config`: the user's synchronised configuration, named JSON values in the table `config`,
// synchronised as items of kind "cfg" of the personal group. Every operation runs on the
// transaction its caller holds.
#include "cobase/cl.h"
#include "vxnet/sync_kind.h"

#include <functional>
#include <memory>

struct RecordConfig {
  qint64 id = 0;  // local 1..9999 until the server gives its own
  QString uid;
  QString name;
  QString value;  // JSON text
};

class ConfigItem : public DataItem {
 public:
  explicit ConfigItem(RecordConfig r) : rec(std::move(r)) {}
  QString getName() const override { return rec.name; }
  QCoro::Task<> onUpdate(Txn, bool, HistoryAct) override { co_return; }
  /// Writes the value and queues a modification.
  void doUpdate(Txn txn);
  /// Deletes the item (and its queued changes; a deletion is queued when the server knows it).
  void doDelete(Txn txn);

  RecordConfig rec;
};

class Config : public SyncKind {
 public:
  /// Makes the configuration, installs it in the slot and registers it with the group data.
  Config();
  /// The name of the pinned memos' list, which the note store keeps.
  static constexpr const char *kMemoPinList = "memoPinList";
  /// Reloads the pinned memos after a pulled change of `kMemoPinList`, on the pull's
  /// transaction; set by the note store for its life.
  std::function<QCoro::Task<>(Txn)> onPinListPulled;
  ~Config() override;
  static Config *g();

  /// The value of `name` as a map, or `fallback` when there is none; a stored value that is
  /// not a map fails.
  Json sconfigLoad(Txn txn, const QString &name, const Json &fallback);
  void sconfigSave(Txn txn, const QString &name, const Json &map);
  /// Sets the value of `name` (queued "md", even when unchanged) or adds it (queued "ad").
  std::shared_ptr<ConfigItem> doAdd(Txn txn, const QString &name, const QString &value);
  /// A new item with a free local id and a new uid; nothing stored.
  std::shared_ptr<ConfigItem> itemGen(Txn txn, const QString &name, const QString &value);
  std::shared_ptr<ConfigItem> getSafe(Txn txn, qint64 id);
  std::shared_ptr<ConfigItem> getSafeByName(Txn txn, const QString &name);
  /// Deletes the row and its queued changes; a server item also queues "dt".
  void deleteItem(Txn txn, qint64 id, const QString &uid);

  // SyncKind
  DataType dataType() const override { return DataType::cfg; }
  QString getTableName() const override { return QStringLiteral("config"); }
  QCoro::Task<std::shared_ptr<DataItem>> loadSafe(Txn txn, qint64 groupUid, qint64 itemId) override;
  QCoro::Task<> serverAdd(Txn txn, qint64 groupUid, const ResSyncItem &item) override;
  QCoro::Task<> serverUpdate(Txn txn, DataItem &stored, const ResSyncItem &item) override;
  QCoro::Task<> serverDelete(Txn txn, qint64 groupUid, qint64 itemId) override;
  QCoro::Task<std::optional<ResActAdd>> actAdd(qint64 syncId, qint64 groupUid, DataItem &item) override;
  QCoro::Task<ResActModify> actUpdate(qint64 syncId, qint64 groupUid, DataItem &item) override;
  QCoro::Task<ResActDel> actDelete(qint64 syncId, qint64 groupUid, qint64 itemId) override;
  QCoro::Task<> newUid(Txn txn, qint64 groupUid, DataItem &item, const NewUidItem &reply) override;
  /// The table has no group column: the row is found by its id alone.
  QCoro::Task<> dbNewUid(Txn txn, qint64 groupUid, qint64 localId, const NewUidItem &reply) override;

  const ClLogger logger{QStringLiteral("setting")};

 private:
  friend class ConfigItem;
  // Queues a change of the personal group and tells the group data.
  void queueChange(Txn txn, qint64 id, const QString &uid, const HistoryAct &act);
};

// The rows of table `config`.
qint64 configAdd(Txn txn, const RecordConfig &rec);
/// Fails "failed to update config[dataId:..., name:..., value:...]" when no row changed.
void configUpdate(Txn txn, const RecordConfig &rec);
bool configDeleteSafe(Txn txn, qint64 id);
/// Fails "failed to delete config[id:...]" when there was no row.
void configDelete(Txn txn, qint64 id);
