#include "cobase/coCollect.h"

#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

// Every walk below keeps its own stack of open levels instead of recursing, so data of any depth
// is copied, compared and merged within a small thread stack.

namespace {

enum class Kind { Text, Integer, Real, Boolean, Absent, List, Map, Other };

Kind kindOf(const Json &v) {
  switch (v.type()) {
    case Json::value_t::string:
      return Kind::Text;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return Kind::Integer;
    case Json::value_t::number_float:
      return Kind::Real;
    case Json::value_t::boolean:
      return Kind::Boolean;
    case Json::value_t::null:
      return Kind::Absent;
    case Json::value_t::array:
      return Kind::List;
    case Json::value_t::object:
      return Kind::Map;
    default:
      return Kind::Other;
  }
}

void requireMap(const Json &v, const char *what) {
  if (!v.is_object()) throw std::runtime_error(std::string(what) + ": expected a map, got " + v.type_name());
}

void requireList(const Json &v, const char *what) {
  if (!v.is_array()) throw std::runtime_error(std::string(what) + ": expected a list, got " + v.type_name());
}

// Maps this small are searched key by key; larger ones get a hash index, so that a walk over
// two maps of n keys costs n, not n squared.
constexpr size_t kIndexFrom = 16;

// Finds keys of one map: ordered_json looks keys up one by one.
class KeyIndex {
 public:
  explicit KeyIndex(const Json &map) : map_(&map) {
    if (map.size() < kIndexFrom) return;
    size_t i = 0;
    for (const auto &entry : map.get_ref<const Json::object_t &>()) index_.emplace(entry.first, i++);
  }
  /// The value under `key`, or null.
  const Json *find(const std::string &key) const {
    if (index_.empty()) {
      auto it = map_->find(key);
      return it == map_->end() ? nullptr : &*it;
    }
    auto hit = index_.find(key);
    return hit == index_.end() ? nullptr
                               : &(map_->get_ref<const Json::object_t &>().begin() + hit->second)->second;
  }

 private:
  const Json *map_;
  std::unordered_map<std::string_view, size_t> index_;  // views of the map's own keys
};

// One level of a deep comparison: two maps or two lists and the place reached in them.
struct CompareLevel {
  const Json *a;
  const Json *b;
  size_t next = 0;
  Json::const_iterator it;         // maps: the next entry of a
  std::unique_ptr<KeyIndex> keys;  // maps: b's keys
};

// Deep equality of two maps or two lists of the same kind (already known to be of equal size);
// `diffAct` is called once per level on the way out of the first difference.
bool compareLevels(const Json &a, const Json &b, const DiffAct &diffAct) {
  std::vector<CompareLevel> open;
  auto enter = [&](const Json &x, const Json &y) {
    CompareLevel level{&x, &y};
    if (x.is_object()) {
      level.it = x.begin();
      level.keys = std::make_unique<KeyIndex>(y);
    }
    open.push_back(std::move(level));
  };
  // The first difference: every open level reports it, and the one that found it first when it
  // is a list whose length differs (a map whose size differs does not report its own level).
  auto differ = [&](bool innerReports) {
    if (diffAct) {
      for (size_t i = 0; i < open.size() + (innerReports ? 1 : 0); ++i) diffAct();
    }
    return false;
  };
  enter(a, b);
  while (!open.empty()) {
    CompareLevel &level = open.back();
    const Json *x;
    const Json *y;
    const bool inMap = level.a->is_object();
    if (inMap) {
      if (level.it == level.a->end()) {
        open.pop_back();
        continue;
      }
      x = &level.it.value();
      y = level.keys->find(level.it.key());
      ++level.it;
      if (!y) return differ(false);
    } else {
      if (level.next == level.a->size()) {
        open.pop_back();
        continue;
      }
      x = &(*level.a)[level.next];
      y = &(*level.b)[level.next];
      ++level.next;
      // Lists tell every kind apart; maps take 1 and 1.0 for the same value.
      if (kindOf(*x) != kindOf(*y)) return differ(false);
    }
    if (x->is_array()) {
      if (!y->is_array()) return differ(false);
      if (x->size() != y->size()) return differ(true);
      enter(*x, *y);
    } else if (x->is_object()) {
      if (!y->is_object() || x->size() != y->size()) return differ(false);
      enter(*x, *y);
    } else if (*x != *y) {
      return differ(false);
    }
  }
  return true;
}

// Lists and maps compare deeply, everything else by value: booleans and real numbers too, so a
// flipped check box or a changed width is never taken for "unchanged".
bool valueCompare(const Json &x, const Json &y) {
  if (x.is_array()) return y.is_array() && listCompare(x, y);
  if (x.is_object()) return y.is_object() && mapCompare(x, y);
  return x == y;
}

// Appends an empty copy of `kind` (a map or a list) or a plain copy of a scalar.
Json shallowCopy(const Json &value) {
  if (value.is_object()) return Json::object();
  if (value.is_array()) return Json::array();
  return value;
}

}  // namespace

Json clone(const Json &value) {
  Json root = shallowCopy(value);
  struct Level {
    const Json *from;
    Json *to;
    Json::const_iterator it;
  };
  std::vector<Level> open;
  if (value.is_structured()) open.push_back({&value, &root, value.begin()});
  while (!open.empty()) {
    Level &level = open.back();
    if (level.it == level.from->end()) {
      open.pop_back();
      continue;
    }
    const Json &child = level.it.value();
    Json *copy;
    if (level.from->is_object()) {
      auto &entries = level.to->get_ref<Json::object_t &>();
      entries.Container::emplace_back(level.it.key(), shallowCopy(child));
      copy = &entries.back().second;
    } else {
      level.to->push_back(shallowCopy(child));
      copy = &level.to->back();
    }
    ++level.it;
    // The copy stays put while it is filled: its container grows only after it is complete.
    if (child.is_structured()) open.push_back({&child, copy, child.begin()});
  }
  return root;
}

Json mapClone(const Json &map) {
  requireMap(map, "mapClone");
  return clone(map);
}

Json listClone(const Json &list) {
  requireList(list, "listClone");
  return clone(list);
}

bool mapCompare(const Json &a, const Json &b, const DiffAct &diffAct) {
  if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
  requireMap(a, "mapCompare");
  requireMap(b, "mapCompare");
  if (a.size() != b.size()) return false;
  return compareLevels(a, b, diffAct);
}

bool listCompare(const Json &a, const Json &b, const DiffAct &diffAct) {
  if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
  requireList(a, "listCompare");
  requireList(b, "listCompare");
  if (a.size() != b.size()) {
    if (diffAct) diffAct();
    return false;
  }
  return compareLevels(a, b, diffAct);
}

bool mapCompareDo(const Json &a, const Json &b, const DiffReport &onDiff) {
  requireMap(a, "mapCompareDo");
  requireMap(b, "mapCompareDo");
  const KeyIndex aKeys(a), bKeys(b);
  auto firstMissing = [&](const Json &from, const KeyIndex &in, int kind) {
    for (const auto &[key, v] : from.items()) {
      if (!in.find(key)) {
        onDiff(kind, key);
        return true;
      }
    }
    return false;
  };
  if (firstMissing(a, bKeys, -1) || firstMissing(b, aKeys, 1)) return false;
  for (const auto &[key, x] : a.items()) {
    if (!valueCompare(x, *bKeys.find(key))) {
      onDiff(0, key);
      return false;
    }
  }
  return true;
}

Json &mapMergeDeep(Json &target, const Json &source) {
  requireMap(target, "mapMergeDeep");
  requireMap(source, "mapMergeDeep");
  struct Level {
    Json *target;
    Json::const_iterator it;
    const Json *source;
    std::unordered_map<std::string, size_t> index;  // target's keys, for large merges
  };
  auto enter = [](Json &t, const Json &s) {
    Level level{&t, s.begin(), &s};
    if (s.size() >= kIndexFrom) {
      size_t i = 0;
      for (const auto &entry : t.get_ref<const Json::object_t &>()) level.index.emplace(entry.first, i++);
    }
    return level;
  };
  std::vector<Level> open;
  open.push_back(enter(target, source));
  while (!open.empty()) {
    Level &level = open.back();
    if (level.it == level.source->end()) {
      open.pop_back();
      continue;
    }
    const std::string &key = level.it.key();
    const Json &value = level.it.value();
    ++level.it;
    auto &entries = level.target->get_ref<Json::object_t &>();
    Json *slot = nullptr;
    if (!level.index.empty() || level.source->size() >= kIndexFrom) {
      auto hit = level.index.find(key);
      if (hit != level.index.end()) slot = &(entries.begin() + hit->second)->second;
    } else {
      auto hit = level.target->find(key);
      if (hit != level.target->end()) slot = &*hit;
    }
    if (!slot) {
      if (level.source->size() >= kIndexFrom) level.index.emplace(key, entries.size());
      entries.Container::emplace_back(key, clone(value));
    } else if (slot->is_object()) {
      if (!value.is_object())
        throw std::runtime_error("mapMergeDeep: \"" + key + "\" holds a map, cannot take a " +
                                 value.type_name());
      open.push_back(enter(*slot, value));
    } else {
      *slot = clone(value);
    }
  }
  return target;
}
