#include "app/notetab/note_list_item.h"

#include <algorithm>

void noteListSort(std::vector<NoteListItem> &list, const NoteListSortMode &mode) {
  if (mode == NoteListSortMode::user) return;
  std::erase_if(list, [](const NoteListItem &e) { return e.item->isSeparator(); });
  const bool byMts = mode == NoteListSortMode::modificationAsc || mode == NoteListSortMode::modificationDesc;
  const bool byCts = mode == NoteListSortMode::creationAsc || mode == NoteListSortMode::creationDesc;
  if (!byMts && !byCts) return;
  const bool newestFirst =
      mode == NoteListSortMode::modificationDesc || mode == NoteListSortMode::creationDesc;
  // Folders first, each part by time: the folder mark is read from the attributes once a row,
  // not twice in every comparison.
  const auto notes = std::stable_partition(list.begin(), list.end(),
                                           [](const NoteListItem &e) { return e.item->noteIsGroup(); });
  auto byTime = [&](const NoteListItem &a, const NoteListItem &b) {
    const QDateTime &ta = byMts ? a.item->rec.mts : a.item->rec.cts;
    const QDateTime &tb = byMts ? b.item->rec.mts : b.item->rec.cts;
    return newestFirst ? ta > tb : ta < tb;
  };
  std::stable_sort(list.begin(), notes, byTime);
  std::stable_sort(notes, list.end(), byTime);
}

DropZone dropZoneAt(double y, double top, double height) {
  if (y < top + height / 4) return DropZone::upper;
  if (y > top + height * 3 / 4) return DropZone::lower;
  return DropZone::middle;
}

bool listRowAccepts(const NoteListItem &target, const NoteDragItem &payload) {
  if (target.kind == NoteListItemType::changed) return false;
  if (payload.kind != NoteDragItem::kList || !payload.item) return false;
  return !payload.item->noteIsGroup() || target.item->noteIsGroup();
}

QCoro::Task<bool> listRowDrop(Txn txn, NoteItem *dragged, NoteItem *target, DropZone zone) {
  if (dragged == target) co_return false;
  // A note over a folder row always lands inside the folder, whatever the pointer height.
  if (!dragged->noteIsGroup() && target->noteIsGroup()) zone = DropZone::middle;
  NoteItem *parent = dragged->parentItem();
  if (zone == DropZone::middle) {
    if (!target->noteIsGroup()) co_return false;
    NoteItem *into = target == parent ? target->parentItem() : target;
    if (!into) co_return false;
    co_await dragged->changeParent(txn, into, -1);
    co_return true;
  }
  if (!parent) co_return false;
  const int index = target->parentIndex() + (zone == DropZone::lower ? 1 : 0);
  co_await dragged->changeParent(txn, parent, index);
  co_return true;
}
