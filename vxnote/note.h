#pragma once
// The note store: the one object that owns the note items of every group as the synchronised
// data kind "ki" (rows of "knowItem"). The group synchroniser drives it through `DataMng`;
// the application finds items through it by id, string id and global id.
#include <map>

#include "vxnet/sync_kind.h"
#include "vxnote/changed_items.h"
#include "vxnote/note_env.h"
#include "vxnote/note_item.h"

class NoteRoot;

class Note : public SyncKind {
 public:
  /// Installs the store in the process-wide slot and the item hooks, and registers it as the
  /// kind "ki" with the running group data, if any.
  explicit Note(NoteEnv &env);
  ~Note() override;
  static Note *g();
  NoteEnv &env() const { return env_; }

  Json workList;
  /// Items changed since the last announcement. Held, not pointed at: an item deleted meanwhile
  /// (its row and registration gone) is still announced, and freed after.
  ChangedItems changedItems;
  UpdateNotifier<NoteItem *> itemNotifier;
  /// Called with the changed items when they are announced (the note-changed provider).
  std::function<void(const NoteItem::List &)> onNoteChanged;
  /// Called after every announcement of changed items outside the unittest run mode: the
  /// screens refresh the open note's table of contents when the note tab shows one.
  std::function<void()> onTocRefresh;
  NoteItem *project = nullptr;
  NoteItem *taskGroup = nullptr;
  NoteItem *phaseCur = nullptr;
  NoteItem::List pinItems;
  const Json pinDefault = Json{{"lst", Json::array()}};
  const ClLogger logger{QStringLiteral("note")};

  // ---- the synchroniser's operations ----
  DataType dataType() const override { return DataType::ki; }
  QString getTableName() const override { return QStringLiteral("knowItem"); }
  NoteItem::Ptr genItem(RecordNote record) const;
  QCoro::Task<std::shared_ptr<DataItem>> loadSafe(Txn txn, qint64 groupUid, qint64 itemId) override;
  QCoro::Task<NoteItem::Ptr> load(Txn txn, qint64 groupUid, qint64 itemId);
  QCoro::Task<> serverAdd(Txn txn, qint64 groupUid, const ResSyncItem &item) override;
  QCoro::Task<> serverUpdate(Txn txn, DataItem &stored, const ResSyncItem &item) override;
  QCoro::Task<> serverDelete(Txn txn, qint64 groupUid, qint64 itemId) override;
  // The uploads hold no transaction across their command: they write their local rows in short
  // transactions of their own before and after it.
  QCoro::Task<std::optional<ResActAdd>> actAdd(qint64 syncId, qint64 groupUid, DataItem &item) override;
  QCoro::Task<ResActModify> actUpdate(qint64 syncId, qint64 groupUid, DataItem &item) override;
  QCoro::Task<ResActDel> actDelete(qint64 syncId, qint64 groupUid, qint64 itemId) override;
  QCoro::Task<> newUid(Txn txn, qint64 groupUid, DataItem &item, const NewUidItem &reply) override;
  QCoro::Task<> dbNewUid(Txn txn, qint64 groupUid, qint64 localId, const NewUidItem &reply) override;
  QCoro::Task<> oldLeaveRes(Txn txn, qint64 groupUid, const ResDataSyncItem &item);
  // The synchroniser's hooks.
  QCoro::Task<> keepServerVersion(Txn txn, DataItem &stored, const ResDataSyncItem &pulled) override;
  /// In the developer configuration with debug on, a note changed here and on the server
  /// (not encrypted, last updated from a server revision) merges three ways: the stored old
  /// version of that revision, this version and the pulled one. A failure shows "Merge" and
  /// keeps the local version.
  QCoro::Task<Merge> mergeModify(Txn txn, DataItem &stored, const ResDataSyncItem &pulled) override;
  QCoro::Task<> keepDeletedLocal(Txn txn, qint64 groupUid, DataItem &stored) override;
  /// Makes the group's root and loads its top items, in a transaction of its own.
  QCoro::Task<> groupInit(Group &group) override;
  void groupDropped(qint64 groupUid) override;
  void syncDone(Group &group) override;

  // ---- lookups ----
  /// A registered item, or the row read and registered; none without a row.
  QCoro::Task<NoteItem::Ptr> loadSafeByStrId(Txn txn, QString strId);
  QCoro::Task<NoteItem::Ptr> loadSafeByGsId(Txn txn, QString gsId);
  NoteItem *getByGsId(const QString &gsId) const;
  /// The root of the group; fails when there is no such group.
  NoteRoot &rootOf(qint64 groupUid) const;
  /// Makes (or reuses) the registered item of a row.
  NoteItem::Ptr itemFromRecord(RecordNote record);
  QCoro::Task<NoteItem::List> childrenRows(Txn txn, qint64 groupUid, qint64 pid);

  // ---- tree upkeep ----
  QCoro::Task<bool> checkAllParent(Txn txn, NoteItem &item);
  QCoro::Task<> itemUpdateSafe(Txn txn, NoteItem &item, HistoryAct act);
  QCoro::Task<bool> assureUnique(Txn txn, NoteItem &item);
  QCoro::Task<> merge2(Txn txn, NoteItem &kept, NoteItem &other);
  void oldLeaveItem(Txn txn, NoteItem &item, qint64 rev);
  /// Announces and empties `changedItems`.
  void changeNoti();

  // ---- user and names ----
  QString exMeStrId() const;
  bool myShareGsId(const QString &shareId) const;
  /// The display name of a linked note from the loaded items only.
  QString noteNameFromId(const QString &strId) const;

  // ---- rows ----
  /// Writes a new item's row; without `fromServer` also its upload entry. With `version`, the
  /// same text is kept among the item's old versions as that revision (`oldLeaveItem`).
  QCoro::Task<> dbNoteAdd(Txn txn, NoteItem &item, bool fromServer, std::optional<qint64> version = {});
  /// Rewrites an item's row; fills a missing class of a note item afterwards. With `version` as
  /// `dbNoteAdd`; with `contentText` as `ComNoteItem::recSave`.
  QCoro::Task<> dbNoteUpdate(Txn txn, NoteItem &item, std::optional<qint64> version = {},
                             const std::string *contentText = nullptr);
  void dbNoteUpdateExtra(Txn txn, NoteItem &item);
  void historyAdd(Txn txn, qint64 groupUid, qint64 itemId, const QString &uid, const HistoryAct &act);

  // ---- start-up content (note_startup.cpp) ----
  QCoro::Task<> welcomeInit(Txn txn);
  QCoro::Task<> personalInit(Txn txn);
  QCoro::Task<> taskPrepare(Txn txn);
  QCoro::Task<> pinLoad(Txn txn);
  QCoro::Task<> pinSave(Txn txn);
  void pinAdd(NoteItem &item);
  void pinRemove(NoteItem &item);
  QCoro::Task<> workLoad(Txn txn);
  QCoro::Task<> workSave(Txn txn);
  QCoro::Task<> workNewUid(Txn txn, qint64 groupUid, qint64 oldId, qint64 newId);

  // ---- attachments (note_download.cpp) ----
  struct EnsureDownloadRes {
    NoteItem::Ptr item;
    QString path;
  };
  /// Opens its own transaction for the lookup; downloads outside it.
  QCoro::Task<EnsureDownloadRes> ensureDownloadFile(QString strId);

 private:
  // Has the item read again (and the loaded children lists of `parentIds`, 0 the group's root)
  // should `txn`, or the savepoint it is in, roll back: what a pulled change did in memory
  // follows its rows.
  void repairOnRollback(Txn txn, qint64 groupUid, qint64 id, std::vector<qint64> parentIds);
  QCoro::Task<> reloadTouched(Txn txn, qint64 groupUid, qint64 id, std::vector<qint64> parentIds);
  // The old version at `rev` around `content`, the text just written into the item's row: the
  // content is serialised once for both rows.
  void oldLeaveText(Txn txn, NoteItem &item, qint64 rev, const QString &content);
  void oldLeave(Txn txn, qint64 groupUid, qint64 id, qint64 pid, const QString &kind, qint64 rev, Json attr,
                Json content);
  // Rewrites an item's row after an upload the server took as revision `rev`, keeping `sent`,
  // the content form that went up, as that revision's old version; `sentText` is its text as
  // the command carried it, stored as it is while the content is still what was sent.
  QCoro::Task<> dbUploadedUpdate(Txn txn, NoteItem &item, qint64 rev, Json sent, std::string sentText);
  // The attribute map an upload sends: attributes with "type" and "links".
  Json uploadAttr(NoteItem &item) const;
  NoteEnv &env_;
};

/// The local path of a server file named by its key, downloaded first unless a copy of the
/// key's size is there.
QCoro::Task<QString> ensureDownloadFileKey(NoteEnv &env, Json fileKey);

/// The group uid and item id of a strId ("0.10234"); digits only, else fails.
std::pair<qint64, qint64> strIdParse(const QString &strId);
/// The same of a gsId ("u.0.10234").
std::pair<qint64, qint64> gsIdParse(const QString &gsId);
