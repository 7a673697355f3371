#pragma once
// Sends the events of a pointer to whoever asked to follow it, wherever the pointer goes:
// a recogniser or a drag handle adds a route for the pointer it tracks and keeps receiving its
// moves after the pointer has left its box.
#include <functional>
#include <map>
#include <vector>

#include "render/pointer_event.h"

class PointerRouter {
 public:
  using Route = std::function<void(const PointerEvent &)>;
  static PointerRouter &g();

  /// `owner` follows `pointer`; one route per owner and pointer (a second call replaces it).
  void addRoute(int pointer, const void *owner, Route route);
  void removeRoute(int pointer, const void *owner);
  /// Removes every route of `owner` (it is being destroyed).
  void removeOwner(const void *owner);
  bool hasRoute(int pointer, const void *owner) const;

  /// Calls the routes of e.pointer in the order they were added.
  /// A route removed while routing is not called; one added while routing waits for the next event.
  void route(const PointerEvent &e);

 private:
  struct Entry {
    const void *owner;
    Route route;
    quint64 id;
  };
  static bool present(const std::vector<Entry> &list, quint64 id);
  std::map<int, std::vector<Entry>> routes_;
  quint64 nextId_ = 1;
};
