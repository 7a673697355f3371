#pragma once
// The invisible top item of one group's note tree and the registry of its loaded items: one
// object per id. It finds, and creates when missing, the fixed items every group has and
// answers the queries over the whole group (memo folders, the day memo, the memo bin, the
// change list, tags).
#include <map>

#include "vxnote/note_item.h"

class NoteRoot : public NoteItem {
 public:
  explicit NoteRoot(qint64 groupUid);

  qint64 syncIdLoaded = -1;
  std::optional<QDateTime> syncTimeLoaded;
  std::map<qint64, Ptr> idMap;
  NoteItem *memo = nullptr;
  NoteItem *note = nullptr;
  NoteItem *dayData = nullptr;
  NoteItem *noteSp = nullptr;
  NoteItem *noteBin = nullptr;
  NoteItem *memoBin = nullptr;
  NoteItem *memoTag = nullptr;
  NoteItem *memoLineTag = nullptr;
  Ptr dayMemoCur;

  qint64 groupUid() const { return rec.groupUid; }
  /// Loads the root's children unless they are loaded; records the group's sync id and time.
  QCoro::Task<> reload(Txn txn, qint64 syncId, std::optional<QDateTime> syncTime);
  QCoro::Task<> initBase(Txn txn);
  void dataMngPut(qint64 id, Ptr item);
  NoteItem *registered(qint64 id) const;

  /// The note package; merges a duplicate into it (awaited, in the caller's transaction).
  QCoro::Task<NoteItem *> packageNote(Txn txn);
  NoteItem *packageMemo() const;
  NoteItem *packageDayData() const;
  NoteItem *packageNoteSp() const;
  QCoro::Task<Ptr> packageAdd(Txn txn, QString name, Json content);
  QCoro::Task<Ptr> packageSpAdd(Txn txn);
  static void markingGroup(const std::vector<NoteItem *> &items);

  NoteItem *memoMonth(QDate date) const;
  QCoro::Task<NoteItem *> memoMonthForce(Txn txn, QDate date);
  QCoro::Task<NoteItem *> dayMemoYear(Txn txn, QDate date);
  QCoro::Task<Ptr> dayMemoToday(Txn txn, bool create);
  NoteItem *dayMemoTodaySafe();
  static QString memoMonthName(QDate date);    // 2024.05
  static QString dayMemoYearName(QDate date);  // day.2024

  QCoro::Task<List> memoLoadBin(Txn txn);
  QCoro::Task<List> changeLoad(Txn txn, std::optional<QString> tagId, bool archived, QString sortMode);
  NoteItem *tagGroup() const;
  QCoro::Task<List> tagGetItems(Txn txn, const NoteItem &tag);
  QCoro::Task<List> memoLoadAllByTag(Txn txn, const NoteItem &tag);
  QCoro::Task<int> memoTagDelete(Txn txn, NoteItem &tag);

  // Personal project.
  QCoro::Task<Ptr> projectAdd(Txn txn, Json content);
  NoteItem *projectGetByNameSafe() const;
  std::vector<NoteItem *> projectList() const;

  static constexpr int kBinListMax = 200;
  static constexpr int kChangeListMax = 300;

 private:
  // The child of `parent` named `name`, created as a memo folder of class `cls` when missing.
  QCoro::Task<NoteItem *> memoChildForce(Txn txn, NoteItem *parent, QString name, NoteClass cls);
  QCoro::Task<NoteItem *> noteBinForce(Txn txn);
  NoteItem *lastChild(const NoteType &kind, const QString &name) const;
};
