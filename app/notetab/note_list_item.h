#pragma once
// One entry of the note list, its kind, the sort of a freshly built list, the state the rows
// share, the payload of every drag in the navigation panels and the row drop rule.
#include <vector>

#include "codb/co_sqlite.h"
#include "vxnote/note_item.h"
#include "vxstore/pref_codes.h"

enum class NoteListItemType { note, shared, web, changed };

struct NoteListItem {
  NoteItem::Ptr item;
  NoteListItemType kind = NoteListItemType::note;
};

/// One per note tab, handed to every row.
struct NoteListShare {
  NoteItem *hovered = nullptr;   // the row under the mouse; kept when the mouse leaves
  NoteItem *menuItem = nullptr;  // the row whose context menu is open
};

/// The payload of a drag: "noteListItem" from the list, "noteTreeItem" from the tree.
struct NoteDragItem {
  QString kind;
  NoteItem::Ptr item;
  static inline const QString kList = QStringLiteral("noteListItem");
  static inline const QString kTree = QStringLiteral("noteTreeItem");
};

/// Orders a list in place: "user" keeps it (separators included); every other mode drops the
/// separators, and a known one then puts folders first and compares a record time. An unknown
/// mode only drops the separators.
void noteListSort(std::vector<NoteListItem> &list, const NoteListSortMode &mode);

/// Where a dragged payload sits over a row: upper quarter, middle, lower quarter.
enum class DropZone { upper = 0, middle = 1, lower = 2 };

/// The zone of a pointer at height `y` over a row spanning [top, top + height).
DropZone dropZoneAt(double y, double top, double height);

/// Whether a list row showing `target` takes the dragged `payload` (change-list rows take none).
bool listRowAccepts(const NoteListItem &target, const NoteDragItem &payload);

/// Moves `dragged` for a drop on the list row of `target` in `zone` (a note over a folder always
/// counts as the middle): into a folder (its own
/// folder's row: one level up) in the middle, before or after `target` in the upper or lower
/// quarter. False when nothing moves (own row, or a note row's middle). Writes in `txn`.
QCoro::Task<bool> listRowDrop(Txn txn, NoteItem *dragged, NoteItem *target, DropZone zone);
