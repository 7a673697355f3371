#include "render/pointer_router.h"

#include <algorithm>

namespace {
template <class E>
void eraseOwner(std::vector<E> &list, const void *owner) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const E &e) { return e.owner == owner; }),
             list.end());
}
}  // namespace

PointerRouter &PointerRouter::g() {
  static PointerRouter router;
  return router;
}

void PointerRouter::addRoute(int pointer, const void *owner, Route route) {
  auto &list = routes_[pointer];
  eraseOwner(list, owner);
  list.push_back({owner, std::move(route), nextId_++});
}

void PointerRouter::removeRoute(int pointer, const void *owner) {
  auto it = routes_.find(pointer);
  if (it == routes_.end()) return;
  eraseOwner(it->second, owner);
  if (it->second.empty()) routes_.erase(it);
}

void PointerRouter::removeOwner(const void *owner) {
  for (auto it = routes_.begin(); it != routes_.end();) {
    eraseOwner(it->second, owner);
    it = it->second.empty() ? routes_.erase(it) : std::next(it);
  }
}

bool PointerRouter::hasRoute(int pointer, const void *owner) const {
  auto it = routes_.find(pointer);
  return it != routes_.end() &&
         std::any_of(it->second.begin(), it->second.end(), [&](const Entry &e) { return e.owner == owner; });
}

bool PointerRouter::present(const std::vector<Entry> &list, quint64 id) {
  return std::any_of(list.begin(), list.end(), [&](const Entry &e) { return e.id == id; });
}

void PointerRouter::route(const PointerEvent &e) {
  auto it = routes_.find(e.pointer);
  if (it == routes_.end()) return;
  const std::vector<Entry> snapshot = it->second;
  for (const Entry &r : snapshot) {
    auto now = routes_.find(e.pointer);
    if (now != routes_.end() && present(now->second, r.id)) r.route(e);
  }
}
