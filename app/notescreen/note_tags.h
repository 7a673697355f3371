#pragma once
// The note tags dialog of a memo: every tag of the personal group's memo tag folder, the memo's
// own first, filtered by a typed text; a click puts a tag on or takes it off. Clicks change the
// memo in memory at once and are saved and synchronised when the dialog closes, however it
// closes (its button, Escape, or a tap outside it).
#include <QWidget>
#include <functional>

#include "vxnote/note_item.h"

class NoteTagsState {
 public:
  explicit NoteTagsState(NoteItem::Ptr memo);

  NoteItem::Ptr memo;
  QStringList idsAtOpening;  // the memo's tag ids when the dialog opened
  NoteItem::List tags;       // the memo's own first
  int changes = 0;           // clicks on tags since opening

  /// Loads the tag folder's children and sorts the memo's tags (of `idsAtOpening`) first.
  QCoro::Task<> load(Txn txn);
  /// The tags whose names contain `filter` (case-sensitive; all for an empty one).
  NoteItem::List shown(const QString &filter) const;
  bool carries(const NoteItem &tag) const;
  /// Takes the tag off the memo when it carries it, else puts it on.
  void toggle(const NoteItem &tag);
  /// Renames a tag: stored and synchronised at once, whether the dialog is closed later or not.
  static QCoro::Task<bool> rename(NoteItem::Ptr tag, QString name);
  /// Creates a tag (not put on the memo) and loads the list again; an empty name creates none.
  QCoro::Task<> create(QString name);
  /// Saves and synchronises the memo when any click changed it. Answers whether it saved.
  QCoro::Task<bool> closed();
};

/// Opens the dialog "Note Tags" over `context` for `memo` and returns when it is closed and
/// the memo is saved; `onSaved` runs after a save (the note editor rebuilds).
QCoro::Task<> tagOpenDlg(QWidget *context, NoteItem::Ptr memo, std::function<void()> onSaved);
