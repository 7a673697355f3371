#pragma once
// The node of the note tree: every group root, package, folder, note, memo, bin, tag,
// separator, attachment and work item. One object per stored row: the group root's id map
// holds it and every list, tree and editor shares it.
//
// Every operation that reads or writes the database takes the caller's transaction; none opens
// one (those that say so excepted).
#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

#include "cobase/cl.h"
#include "cobase/clock.h"
#include "cobase/update_notifier.h"
#include "vxnote/item_link.h"
#include "vxnote/note_qna.h"
#include "vxnote/row_key.h"
#include "vxproto/com_note_item.h"

class NoteRoot;
class VxeSubDoc;

class NoteItem : public ComNoteItem, public std::enable_shared_from_this<NoteItem> {
 public:
  using Ptr = std::shared_ptr<NoteItem>;
  using List = std::vector<Ptr>;

  explicit NoteItem(RecordNote record);

  std::optional<QString> pubKey;  // published item: fetched with this key
  /// The password a published item was fetched with, in memory only: its saves send it again.
  std::optional<QString> pubPw;
  bool isPopup = false;
  bool isDemo = false;
  bool isWebPage = false;
  bool isEdit = false;
  std::optional<QString> parentNoteGroupStrId;  // new-note placeholder: the folder to create in
  std::optional<List> dailyItems;               // daily placeholder: the day memos it stands for
  std::optional<QString> tagText;               // names of the tags, ", "-joined
  bool hasSystemTag = false;
  ItemLink itemLink;
  /// The key of the item's row in the note list or the memo list, and of the memo content of
  /// its memo-list row; none until a list shows the item (`RowKey::ensure`).
  std::unique_ptr<RowKey> listKey;
  std::unique_ptr<RowKey> memoKey;
  UpdateNotifier<NoteItem *> notifier;
  /// This device's last upload of the item as the server took it: the revision it became
  /// ("srev" after the reply) and the record time of the version sent. An editor tells its own
  /// upload (only the revision moved) from a version made elsewhere by it.
  struct Upload {
    qint64 rev = 0;
    QDateTime mts;
  };
  std::optional<Upload> lastUpload;
  /// The content form an addition sent, from its reply until the server's id replaces the local
  /// one (`newUid`), which keeps it as the version of the revision the reply named.
  std::optional<Json> addSent;
  std::string addSentText;  // its text as the addition carried it
  std::vector<QnaTime> qnaTimes;
  std::vector<QnaUnread> qnaUnread;  // the stored attempts qnaLoad could not read
  const ClLogger logger{QStringLiteral("noteItem")};

  // ---- placeholders ----
  /// A placeholder that is never stored, told apart by identity.
  static Ptr createDummy(const QString &label);
  static NoteItem *noteItemNew();      // "< dummyNewNote >"
  static NoteItem *noteItemDaily();    // "< dummyDaily >"
  static NoteItem *noteItemDeleted();  // "< dummyDeleted >"
  static NoteItem *noParent();         // "noParent"

  // ---- record ----
  void recLoad() override;
  std::optional<QString> getMl() const override;
  /// The stored form: the record's JSON with the maps written in.
  Json toJson();
  /// Refuses an old flat document ("lines") whose entries lack "u", "a" or "c".
  static void checkValidContent(const Json &data);
  /// Takes attributes, content and kind from an old version's map.
  void initFromOldData(const Json &map);

  // ---- kind and class ----
  std::optional<NoteClass> noteClass() const;
  bool isMemoSafe() const;
  bool isNoteSafe() const;
  /// The stored class, else the derived one (written into "mcls", not saved).
  QCoro::Task<std::optional<NoteClass>> getNoteClass(Txn txn);
  QCoro::Task<std::optional<NoteClass>> getNoteClassOld(Txn txn);
  QCoro::Task<bool> isMemo(Txn txn);

  // ---- flags ----
  bool isNew() const { return this == noteItemNew(); }
  bool isPubItem() const { return pubKey && !pubKey->isEmpty(); }
  bool isReadOnly() const { return isPubItem() && !isDemo && !isEdit; }
  bool isSeparator() const { return rec.ktype == NoteType::sp; }
  bool isServerId() const { return rec.id > 9999; }
  bool isBin() const;
  bool isBinItemCheck() const;
  bool isBinItem() const;

  // ---- document settings (not saved) ----
  QString docEditMode() const;
  void docEditModeSet(const QString &mode);
  QString docWidthGet() const;
  void docWidthSet(const QString &width);
  QString docPaddingGet() const;
  void docPaddingSet(const QString &padding);

  // ---- navigation ----
  /// The root of the item's group; fails when the group is not loaded.
  NoteRoot &getRoom() const;
  NoteItem *parentItem() const;
  NoteItem *childAt(size_t i) const;
  QCoro::Task<NoteItem *> noteGroup(Txn txn);
  /// The item, or for a sub-note its first ancestor that is not one.
  NoteItem *correctNote();
  /// Depth first; a visitor answer other than true ends the walk with false.
  QCoro::Task<bool> visitChildren(Txn txn, std::function<QCoro::Task<bool>(NoteItem &)> visitor);
  QCoro::Task<> displayInit(Txn txn);

  // ---- tree (note_tree.cpp) ----
  QCoro::Task<NoteItem *> retrieveParent(Txn txn);
  QCoro::Task<NoteItem *> retrieveParentAll(Txn txn);
  QCoro::Task<bool> parentCheck(Txn txn, NoteItem *target);
  QCoro::Task<Ptr> noteAdd(Txn txn, const NoteType &kind, std::optional<NoteClass> cls, QString name,
                           Json data, bool isGroup = false);
  QCoro::Task<> doAdd(Txn txn);
  QCoro::Task<> childAdd(Txn txn, Ptr child, int index);
  QCoro::Task<Ptr> sepAdd(Txn txn, int index, bool isGroup);
  /// Separators are made without a list place when the index is this.
  static constexpr int kSepDetached = -2;
  /// A separator whose parent is this item, in no list.
  Ptr sepMake(bool isGroup);
  void childOrderSave();
  QCoro::Task<> changeParentCross(Txn txn, NoteItem *newParent, int index);
  QCoro::Task<> changeParent(Txn txn, NoteItem *newParent, int index);
  QCoro::Task<> _changeParent(Txn txn, NoteItem *newParent, int index);
  QString notePath() const;
  int parentIndex() const;
  int childNoteCount(bool includeGroup = false) const;
  int childNoteGroupCount() const;
  /// The shared pointer that holds this item (items are always made shared).
  Ptr self() { return shared_from_this(); }

  // ---- bin (note_bin.cpp) ----
  QCoro::Task<> moveToBin(Txn txn, bool toBin, NoteItem *restoreParent = nullptr);
  QCoro::Task<> changeBinItem(Txn txn, bool flag);
  QCoro::Task<> doDelete(Txn txn);
  QCoro::Task<> dataDelete(Txn txn, bool isDelParent, bool leaveHis = true);
  /// Saves in a transaction of its own, then synchronises the group.
  QCoro::Task<bool> archiveToggle();
  QCoro::Task<> checkMyShareNote(Txn txn);

  // ---- changes (note_update.cpp) ----
  QCoro::Task<> onUpdate(Txn txn, bool fromServer, HistoryAct act) override;
  QCoro::Task<> doUpdate(Txn txn, bool updateMts = true);
  void attrUpdate(const QString &name, qint64 lineCount, qint64 version);
  void extraUpdate(Txn txn);
  void revUpdate(qint64 rev);
  QDateTime lastMtsGet() const;
  QString mtimeStr() const;

  // ---- question-and-answer records (note_qna.cpp) ----
  void qnaLoad();
  void qnaSave();
  void qnaLineUpdate(qint64 lineUid, const QnaStatus &status);
  void qnaPrepare(VxeSubDoc &subDoc);

  // ---- attachments, links, tags (note_links.cpp) ----
  /// Opens its own transaction.
  QCoro::Task<Ptr> doAttachAdd(QString path);
  /// Uploads the file, then stores the file key in a transaction of its own.
  QCoro::Task<> doSendFile(QString path, QString name);
  /// Opens its own transaction.
  QCoro::Task<> doFileMark();
  QCoro::Task<bool> doLinkToggle(Txn txn, RecordLink link);
  QCoro::Task<> doLinkAdd(Txn txn, RecordLink link);
  QCoro::Task<> doLinkRemove(Txn txn, RecordLink link);
  RecordLink tagMake() const;
  const RecordLink *tagGetLinkSafe(const NoteItem &tag) const;
  QCoro::Task<bool> doTagSystemToggle(Txn txn);
  QStringList tagFold() const;
  void tagFoldSet(const QStringList &ids);

  // ---- memo and work creators (note_memo.cpp) ----
  QCoro::Task<Ptr> memoMonthAdd(Txn txn, QString name, NoteClass cls);
  QCoro::Task<Ptr> memoDayGetSafe(Txn txn, QDate date, bool create);
  QCoro::Task<Ptr> phaseAdd(Txn txn, QString name, Json data);
  QCoro::Task<Ptr> versionAdd(Txn txn, QString name, Json data);
  QCoro::Task<Ptr> goalAdd(Txn txn, QString name, Json data);
  QCoro::Task<Ptr> groupAdd(Txn txn);

 private:
  // The creators' one shape: a folder child with an empty "unique", given attributes and data.
  QCoro::Task<Ptr> uniqueChildAdd(Txn txn, const NoteType &kind, std::optional<NoteClass> cls, QString name,
                                  Json data, bool isGroup, const std::function<void(NoteItem &)> &attrs,
                                  const QString &logLine);
  QCoro::Task<> alarmsReconcile(Txn txn, HistoryAct act);
};

/// The two-digit month, "." and the two-digit day: 05.31.
QString dayMemoName(QDate date);

/// The current local time from the one clock.
inline QDateTime nowLocal() {
  return QDateTime::fromMSecsSinceEpoch(CoClock::nowMs());
}
