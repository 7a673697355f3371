#pragma once
// The note items changed since the store last announced its changes: each once, in the order
// of its first change. A first sync adds every pulled note, so finding whether an item is
// already there takes constant time, not a walk of the list.
#include <unordered_set>

#include "vxnote/note_item.h"

class ChangedItems {
 public:
  /// Adds `item` unless it is already there.
  void add(NoteItem::Ptr item) {
    if (held_.insert(item.get()).second) list_.push_back(std::move(item));
  }
  /// Takes `item` out: it is no longer announced.
  void remove(const NoteItem *item) {
    if (held_.erase(item)) std::erase_if(list_, [item](const NoteItem::Ptr &p) { return p.get() == item; });
  }
  bool empty() const { return list_.empty(); }
  const NoteItem::List &items() const { return list_; }
  /// The items, in order; none is left.
  NoteItem::List take() {
    held_.clear();
    return std::exchange(list_, {});
  }

 private:
  NoteItem::List list_;
  std::unordered_set<const NoteItem *> held_;
};
