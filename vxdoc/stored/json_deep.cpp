#include "vxdoc/stored/json_deep.h"

#include <algorithm>
#include <utility>
#include <vector>

Json jsonCopy(const Json &v) {
  if (!v.is_structured()) return v;
  Json out = v.is_object() ? Json::object() : Json::array();
  // The containers being filled, each with its source: a child container is put in place
  // empty and filled before its parent takes the next value, so no pointer on the stack is
  // moved while it is in use.
  struct Level {
    const Json *from;
    Json *to;
    size_t next = 0;
  };
  std::vector<Level> levels{{&v, &out}};
  while (!levels.empty()) {
    Level &lv = levels.back();
    if (lv.next == lv.from->size()) {
      levels.pop_back();
      continue;
    }
    Json *placed;
    const Json *child;
    if (lv.from->is_object()) {
      const auto &[key, value] = *(lv.from->get_ref<const Json::object_t &>().begin() + lv.next);
      auto &items = lv.to->get_ref<Json::object_t &>();
      if (lv.next == 0) items.reserve(lv.from->size());
      child = &value;
      placed = &items.emplace_back(key, value.is_structured() ? Json(value.type()) : value).second;
    } else {
      const Json &value = (*lv.from)[lv.next];
      auto &items = lv.to->get_ref<Json::array_t &>();
      if (lv.next == 0) items.reserve(lv.from->size());
      child = &value;
      placed = &items.emplace_back(value.is_structured() ? Json(value.type()) : value);
    }
    ++lv.next;
    if (child->is_structured()) levels.push_back({child, placed});
  }
  return out;
}

bool jsonEqual(const Json &a, const Json &b) {
  std::vector<std::pair<const Json *, const Json *>> todo{{&a, &b}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    // Anything but two maps or two lists compares without recursion.
    if (!(x->is_object() && y->is_object()) && !(x->is_array() && y->is_array())) {
      if (!(*x == *y)) return false;
      continue;
    }
    if (x->size() != y->size()) return false;
    if (x->is_object()) {
      const auto &xs = x->get_ref<const Json::object_t &>();
      const auto &ys = y->get_ref<const Json::object_t &>();
      for (auto xi = xs.begin(), yi = ys.begin(); xi != xs.end(); ++xi, ++yi) {
        if (xi->first != yi->first) return false;
        todo.emplace_back(&xi->second, &yi->second);
      }
    } else {
      for (size_t i = 0; i < x->size(); ++i) todo.emplace_back(&(*x)[i], &(*y)[i]);
    }
  }
  return true;
}

size_t jsonValueCount(const Json &v) {
  size_t n = 0;
  std::vector<const Json *> todo{&v};
  while (!todo.empty()) {
    const Json *j = todo.back();
    todo.pop_back();
    ++n;
    if (j->is_structured())
      for (const Json &c : *j) todo.push_back(&c);
  }
  return n;
}

void jsonReserve(Json::object_t &items, size_t n) {
  if (n <= items.capacity()) return;
  Json::object_t grown;
  grown.reserve(n);
  for (auto &[key, value] : items) grown.emplace_back(key, Json()).second.swap(value);
  items.swap(grown);
}

Json &jsonAppend(Json::object_t &items, std::string key, Json value) {
  if (items.size() == items.capacity()) jsonReserve(items, std::max<size_t>(8, 2 * items.size()));
  return items.emplace_back(std::move(key), std::move(value)).second;
}

void jsonPut(Json &obj, const std::string &key, Json value) {
  auto &items = obj.get_ref<Json::object_t &>();
  for (auto &[k, v] : items)
    if (k == key) {
      v = std::move(value);
      return;
    }
  jsonAppend(items, key, std::move(value));
}
