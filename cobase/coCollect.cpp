#include "cobase/coCollect.h"

#include <stdexcept>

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

// Lists and maps compare deeply, everything else by value: booleans and real numbers too, so a
// flipped check box or a changed width is never taken for "unchanged".
bool valueCompare(const Json &x, const Json &y, const DiffAct &diffAct) {
  if (x.is_array()) return y.is_array() && listCompare(x, y, diffAct);
  if (x.is_object()) return y.is_object() && mapCompare(x, y, diffAct);
  return x == y;
}

bool differs(const DiffAct &diffAct) {
  if (diffAct) diffAct();
  return false;
}

}  // namespace

Json clone(const Json &value) {
  return value;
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
  for (const auto &[key, x] : a.items()) {
    auto y = b.find(key);
    if (y == b.end() || !valueCompare(x, *y, diffAct)) return differs(diffAct);
  }
  return true;
}

bool listCompare(const Json &a, const Json &b, const DiffAct &diffAct) {
  if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
  requireList(a, "listCompare");
  requireList(b, "listCompare");
  if (a.size() != b.size()) return differs(diffAct);
  for (size_t i = 0; i < a.size(); ++i) {
    if (kindOf(a[i]) != kindOf(b[i]) || !valueCompare(a[i], b[i], diffAct)) return differs(diffAct);
  }
  return true;
}

bool mapCompareDo(const Json &a, const Json &b, const DiffReport &onDiff) {
  requireMap(a, "mapCompareDo");
  requireMap(b, "mapCompareDo");
  auto firstMissing = [&](const Json &from, const Json &in, int kind) {
    for (const auto &[key, v] : from.items()) {
      if (!in.contains(key)) {
        onDiff(kind, key);
        return true;
      }
    }
    return false;
  };
  if (firstMissing(a, b, -1) || firstMissing(b, a, 1)) return false;
  for (const auto &[key, x] : a.items()) {
    if (!valueCompare(x, b.at(key), {})) {
      onDiff(0, key);
      return false;
    }
  }
  return true;
}

Json &mapMergeDeep(Json &target, const Json &source) {
  requireMap(target, "mapMergeDeep");
  requireMap(source, "mapMergeDeep");
  for (const auto &[key, value] : source.items()) {
    auto slot = target.find(key);
    if (slot == target.end()) {
      target[key] = value;
    } else if (slot->is_object()) {
      if (!value.is_object()) {
        throw std::runtime_error("mapMergeDeep: \"" + key + "\" holds a map, cannot take a " +
                                 value.type_name());
      }
      mapMergeDeep(*slot, value);
    } else {
      *slot = value;
    }
  }
  return target;
}
