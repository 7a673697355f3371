#pragma once
// The model behind the change list of the note tab: which memos and notes it shows (memo
// filter, tag filter), their arrangement (today entry, pins, pin separator), the memo tags,
// day memos and the note search. Everything comes from the personal group.
#include <memory>

#include "vxnote/note_item.h"
#include "vxstore/pref_codes.h"

class VxeDoc;
class VxeLine;

class MemoFilterType {
 public:
  static const MemoFilterType ch, st, ac, nm, bi;
  const char *code;
  bool operator==(const MemoFilterType &o) const { return this == &o; }
};
inline const MemoFilterType MemoFilterType::ch{"ch"};
inline const MemoFilterType MemoFilterType::st{"st"};
inline const MemoFilterType MemoFilterType::ac{"ac"};
inline const MemoFilterType MemoFilterType::nm{"nm"};
inline const MemoFilterType MemoFilterType::bi{"bi"};

struct MyTagItem {
  const MemoFilterType *type;
  NoteItem::Ptr item;
};

/// One line of a found note that holds the searched text.
struct SearchLine {
  qint64 uid = 0;
  QString text;
};

/// One found note. Its content is read for the search and let go: the results of a search over
/// every note keep neither the found notes' parsed content nor documents of them. A caller that
/// opens or previews a result loads the note by `strId` (`Note::loadSafeByStrId`) and builds its
/// document then; the found lines name their line by uid.
struct SearchItem {
  QString strId;
  QString name;
  QDateTime mts;         // the note's last change
  Json attr;             // the note's attributes (its icon, folder flag and line count)
  NoteItem::Ptr parent;  // loaded with its ancestors, for the note's path; none at the top
  std::vector<SearchLine> lines;
};

class NoteHelper {
 public:
  NoteHelper();
  ~NoteHelper();
  static NoteHelper *g();

  const MemoFilterType *filterType = &MemoFilterType::ch;
  NoteItem *filterItem = nullptr;
  std::optional<NoteItem::List> memoList;
  NoteItem::List filteredList;
  std::optional<std::vector<MyTagItem>> tagItems;
  UpdateNotifier<MyTagItem *> tagNoti;
  /// The kind of tree group the note list shows (written by the note tab).
  std::optional<TreeGroupType> curGroupType;
  bool searching = false;
  std::optional<QString> pendingText;
  const ClLogger logger{QStringLiteral("noteHelper")};

  static NoteItem *todayItem();  // "< dummyTodayItem >"
  static NoteItem *pinSep();     // "< pinSeparator >"
  static NoteItem *tagNo();      // "< dummyTagNo >"

  void memoSetFilter(const MemoFilterType &type, NoteItem *item);
  /// Opens its own transaction.
  QCoro::Task<> noteListQuery();
  /// noteListQuery's read on `txn`, without its notices: for a list being built right now.
  QCoro::Task<> noteListRead(Txn txn);
  void memoFilterList();
  /// Opens its own transaction.
  QCoro::Task<> memoQueryTags();
  /// Open their own transaction, then synchronise the personal group.
  QCoro::Task<NoteItem::Ptr> memoTagCreate(QString name);
  QCoro::Task<NoteItem::Ptr> lineTagCreate(QString name, QString description);
  /// Opens its own transaction.
  QCoro::Task<NoteItem::List> dailyMemoGet(int count);
  /// Opens its own transactions. False: a search was running; only the text was kept.
  QCoro::Task<bool> doSearch(std::vector<SearchItem> &results, QString text, bool wholeWord = false);

  /// Whether the item belongs in the memo list shown now (after a change of it).
  bool memoQualifies(const NoteItem &item) const;

 private:
  bool isValidClass(const NoteItem &item) const;
  QCoro::Task<> searchRun(std::vector<SearchItem> &results, const QString &text, bool wholeWord);
};
