#pragma once
// One row of the folder tree and, at the same time, the selector of what the note list shows.
#include <QString>
#include <memory>
#include <vector>

#include "codb/co_sqlite.h"
#include "vxnote/note_item.h"
#include "vxstore/pref_codes.h"

class TreeGroup {
 public:
  using Ptr = std::shared_ptr<TreeGroup>;

  TreeGroup(QString name, TreeGroupType type, NoteItem::Ptr item = nullptr, int level = 0);

  QString name;
  TreeGroupType type;
  int level;
  NoteItem::Ptr item;  // the folder, package or bin behind the group; none for "all" and "sharedList"

  /// "noteTree/changeList", "noteTree/trash", "noteTree/sharedList", "noteTree/root", or
  /// "noteTree/" and the item's gsId for a folder.
  QString valueKey() const;

  /// The change list "All notes" and the shared list, made once per process.
  static Ptr change();
  static Ptr shared();
};

/// Appends, in pre-order, every folder (attribute "grp") below `item` as a group row of level
/// `depth` for its direct children and one more per step down; separators between folders are
/// rows too. Loads children that are not loaded yet (a second time when the first load left
/// none, logged).
QCoro::Task<> treeFillGroup(Txn txn, const ClLogger &logger, std::vector<TreeGroup::Ptr> &list, int depth,
                            NoteItem *item);
