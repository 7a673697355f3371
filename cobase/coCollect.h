#pragma once
// Deep copy, comparison, diff and merge of JSON-like data.
//
// Kinds of values, as the comparisons tell them apart: text, integer, real number, boolean, absent
// value (Json null), list and map. Maps keep the insertion order of their keys and every walk below
// follows it. The walks keep their own stack of levels, so data of any depth is copied, compared
// and merged on a small thread stack, and large maps are searched through a hash index. Numbers compare by
// value (1 equals 1.0) except between list elements, where an integer and a real number are of different
// kinds.
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

#include "cobase/json.h"

/// Called once per nesting level on the way out of a failed comparison.
using DiffAct = std::function<void()>;
/// Reports the first difference found by mapCompareDo: kind -1 (key only in the first map),
/// 1 (key only in the second map) or 0 (the values differ), and the key.
using DiffReport = std::function<void(int kind, const std::string &key)>;

/// A deep copy of `value`. The copy shares nothing with `value`.
Json clone(const Json &value);
/// A deep copy of `map`, keys in the same order. Throws std::runtime_error when `map` is not a map.
Json mapClone(const Json &map);
/// A deep copy of `list`. Throws std::runtime_error when `list` is not a list.
Json listClone(const Json &list);

/// True when the maps `a` and `b` are deeply equal; either may be absent (null), two absent maps are
/// equal. On a difference `diffAct` (when set) is called at every level that holds it, except at
/// the level where the two maps merely differ in their number of keys.
bool mapCompare(const Json &a, const Json &b, const DiffAct &diffAct = {});
/// True when the lists `a` and `b` (either may be absent) are deeply equal; elements of different
/// kinds differ. `diffAct` as for mapCompare, also called when the lengths differ.
bool listCompare(const Json &a, const Json &b, const DiffAct &diffAct = {});
/// True when the maps `a` and `b` are deeply equal. Otherwise reports the first difference through
/// `onDiff` (keys missing from `b` first, then keys missing from `a`, then differing values, each in
/// key order) and returns false. Throws std::runtime_error when either is not a map.
bool mapCompareDo(const Json &a, const Json &b, const DiffReport &onDiff);

/// Merges the map `source` into the map `target` and returns `target`: keys only `target` has
/// stay, nested maps merge key by key, every other value of `source` replaces `target`'s whole.
/// Throws std::runtime_error when a map of `target` meets a non-map of `source`; the keys before
/// it are merged by then.
Json &mapMergeDeep(Json &target, const Json &source);

/// Appends to `added` the items of `newList` that match no item of `oldList`, and to `removed` the
/// items of `oldList` that no item of `newList` matched, both in their list's order. Each old item
/// matches at most one new item; among several matching old items the last is taken first.
/// `same(newItem, oldItem)` tells whether two items match. Works on std::vector, QList and Json lists.
template <typename List, typename Same>
void listDiff(const List &oldList, const List &newList, List &added, List &removed, Same same) {
  List unmatched = oldList;
  const List fresh = newList;  // `added` may be `newList` itself
  for (const auto &n : fresh) {
    auto hit = std::find_if(unmatched.rbegin(), unmatched.rend(), [&](const auto &o) { return same(n, o); });
    if (hit == unmatched.rend()) {
      added.push_back(n);
    } else {
      unmatched.erase(std::next(hit).base());
    }
  }
  for (const auto &o : unmatched) removed.push_back(o);
}
