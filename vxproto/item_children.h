#pragma once
// An item's loaded children in their shown order, which also answers in constant time whether
// it holds a given item. Every pulled change of a note asks that of its parent's list; a scan
// of the list made each change cost as much as the folder is large.
//
// The index is made by the first question, not by the load: a folder that is only shown pays
// nothing for it. From then on every change of the list keeps it in step, which is why the
// list is changed only through these calls (no assignment through an iterator).
//
// The index also remembers where each item stood when it was last seen, so that a pulled
// deletion finds its note's place without walking the folder: an item moves only by the
// changes made before it since, and the search goes out from that place.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class ComNoteItem;

class ItemChildren {
 public:
  using Ptr = std::shared_ptr<ComNoteItem>;
  using Items = std::vector<Ptr>;
  using const_iterator = Items::const_iterator;
  using const_reverse_iterator = Items::const_reverse_iterator;

  ItemChildren() = default;
  ItemChildren(Items items) : items_(std::move(items)) {}  // NOLINT: loaded lists arrive as vectors
  template <class It>
  ItemChildren(It first, It last) : items_(first, last) {}
  // A copy takes the items; its index is made again when it is asked.
  ItemChildren(const ItemChildren &other) : items_(other.items_) {}
  ItemChildren &operator=(const ItemChildren &other) {
    if (this != &other) assignItems(other.items_);
    return *this;
  }
  ItemChildren(ItemChildren &&) = default;
  ItemChildren &operator=(ItemChildren &&) = default;

  /// The items, for code that takes a plain list (a copy to walk while the list changes).
  const Items &items() const { return items_; }
  operator const Items &() const { return items_; }  // NOLINT: read as the vector it was

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  const_reverse_iterator rbegin() const { return items_.rbegin(); }
  const_reverse_iterator rend() const { return items_.rend(); }
  const Ptr &front() const { return items_.front(); }
  const Ptr &back() const { return items_.back(); }
  const Ptr &operator[](size_t i) const { return items_[i]; }

  /// Whether the list holds `item`.
  bool holds(const ComNoteItem *item) const { return index().contains(item); }
  /// Where the list holds `item`, or end().
  const_iterator find(const ComNoteItem *item) const {
    index();
    auto held = index_.find(item);
    if (held == index_.end()) return end();
    size_t &at = held->second.at;
    const size_t n = items_.size();
    at = std::min(at, n ? n - 1 : 0);
    for (size_t d = 0; at + d < n || d <= at; ++d) {
      if (at + d < n && items_[at + d].get() == item) return begin() + ptrdiff_t(at += d);
      if (d > 0 && d <= at && items_[at - d].get() == item) return begin() + ptrdiff_t(at -= d);
    }
    return end();
  }

  void push_back(Ptr item) {
    counted(item.get(), +1, items_.size());
    items_.push_back(std::move(item));
  }
  const_iterator insert(const_iterator at, Ptr item) {
    counted(item.get(), +1, size_t(at - begin()));
    return items_.insert(at, std::move(item));
  }
  const_iterator erase(const_iterator at) {
    counted(at->get(), -1, size_t(at - begin()));
    return items_.erase(at);
  }
  void clear() {
    items_.clear();
    dropIndex();
  }
  template <class It>
  void assign(It first, It last) {
    items_.assign(first, last);
    dropIndex();
  }
  /// Removes the items `pred` answers true for; returns how many.
  template <class Pred>
  size_t eraseIf(Pred pred) {
    const size_t n = std::erase_if(items_, pred);
    if (n) dropIndex();
    return n;
  }
  /// Reorders the items; what the list holds stays.
  template <class Less>
  void stableSort(Less less) {
    std::stable_sort(items_.begin(), items_.end(), less);
  }

 private:
  struct Held {
    int32_t count = 0;  // a list holds an item once, but nothing here relies on it
    size_t at = 0;      // where it stood when last seen: where a search for it starts
  };

  const std::unordered_map<const ComNoteItem *, Held> &index() const {
    if (!indexed_) {
      for (size_t i = 0; i < items_.size(); ++i) {
        Held &h = index_[items_[i].get()];
        if (h.count++ == 0) h.at = i;
      }
      indexed_ = true;
    }
    return index_;
  }
  void counted(const ComNoteItem *item, int by, size_t at) {
    if (!indexed_) return;
    auto it = index_.try_emplace(item).first;
    it->second.count += by;
    it->second.at = at;
    if (it->second.count <= 0) index_.erase(it);
  }
  void assignItems(const Items &items) {
    items_ = items;
    dropIndex();
  }
  void dropIndex() {
    index_.clear();
    indexed_ = false;
  }

  Items items_;
  mutable std::unordered_map<const ComNoteItem *, Held> index_;
  mutable bool indexed_ = false;
};
