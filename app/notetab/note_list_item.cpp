#include "app/notetab/note_list_item.h"

#include <algorithm>
#include <limits>

void noteListSort(std::vector<NoteListItem> &list, const NoteListSortMode &mode) {
  if (mode == NoteListSortMode::user) return;
  std::erase_if(list, [](const NoteListItem &e) { return e.item->isSeparator(); });
  const bool byMts = mode == NoteListSortMode::modificationAsc || mode == NoteListSortMode::modificationDesc;
  const bool byCts = mode == NoteListSortMode::creationAsc || mode == NoteListSortMode::creationDesc;
  if (!byMts && !byCts) return;
  const bool newestFirst =
      mode == NoteListSortMode::modificationDesc || mode == NoteListSortMode::creationDesc;
  // Folders first, each part by time. The folder mark and the time are read once a row, not in
  // every comparison: comparing two times converts both.
  struct Keyed {
    bool folder;
    qint64 time;
    NoteListItem entry;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(list.size());
  for (NoteListItem &e : list) {
    const QDateTime &t = byMts ? e.item->rec.mts : e.item->rec.cts;
    // An unset time comes before every set one, as QDateTime compares them.
    const qint64 time = t.isValid() ? t.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    keyed.push_back(Keyed{e.item->noteIsGroup(), time, std::move(e)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
    if (a.folder != b.folder) return a.folder;
    return newestFirst ? a.time > b.time : a.time < b.time;
  });
  for (size_t i = 0; i < keyed.size(); ++i) list[i] = std::move(keyed[i].entry);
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
