#include "render/gesture_arena.h"

#include <algorithm>

GestureArena &GestureArena::g() {
  static GestureArena arena;
  return arena;
}

void GestureArena::add(int pointer, GestureArenaMember *m) {
  auto &members = arenas_[pointer].members;
  if (std::find(members.begin(), members.end(), m) == members.end()) members.push_back(m);
}

void GestureArena::close(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  it->second.open = false;
  tryToResolve(pointer);
}

void GestureArena::sweep(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  if (it->second.held) {
    it->second.pendingSweep = true;
    return;
  }
  std::vector<GestureArenaMember *> members = std::move(it->second.members);
  arenas_.erase(it);
  GestureArenaMember *first = members.empty() ? nullptr : members.front();
  tell(pointer, std::move(members), first, true);
}

void GestureArena::hold(int pointer) {
  auto it = arenas_.find(pointer);
  if (it != arenas_.end()) it->second.held = true;
}

void GestureArena::release(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  it->second.held = false;
  if (it->second.pendingSweep) sweep(pointer);
}

void GestureArena::resolve(int pointer, GestureArenaMember *m, bool accepted) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  Arena &a = it->second;
  auto pos = std::find(a.members.begin(), a.members.end(), m);
  if (pos == a.members.end()) return;
  if (!accepted) {
    a.members.erase(pos);
    if (a.eagerWinner == m) a.eagerWinner = nullptr;
    const bool open = a.open;  // the callback may end the arena
    m->rejectGesture(pointer);
    if (!open) tryToResolve(pointer);
  } else if (a.open) {
    if (!a.eagerWinner) a.eagerWinner = m;
  } else {
    resolveInFavorOf(pointer, m);
  }
}

void GestureArena::removeMember(GestureArenaMember *m) {
  for (auto *list : telling_) std::replace(list->begin(), list->end(), m, (GestureArenaMember *)nullptr);
  std::vector<int> touched;
  for (auto &[pointer, a] : arenas_) {
    auto pos = std::find(a.members.begin(), a.members.end(), m);
    if (pos == a.members.end()) continue;
    a.members.erase(pos);
    if (a.eagerWinner == m) a.eagerWinner = nullptr;
    if (!a.open) touched.push_back(pointer);
  }
  for (int pointer : touched) tryToResolve(pointer);
}

void GestureArena::tryToResolve(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  Arena &a = it->second;
  if (a.members.empty()) {
    arenas_.erase(it);
  } else if (a.eagerWinner) {
    resolveInFavorOf(pointer, a.eagerWinner);
  } else if (a.members.size() == 1) {
    GestureArenaMember *only = a.members.front();
    arenas_.erase(it);
    only->acceptGesture(pointer);
  }
}

void GestureArena::resolveInFavorOf(int pointer, GestureArenaMember *winner) {
  auto it = arenas_.find(pointer);
  std::vector<GestureArenaMember *> members = std::move(it->second.members);
  arenas_.erase(it);
  tell(pointer, std::move(members), winner, false);
}

void GestureArena::tell(int pointer, std::vector<GestureArenaMember *> members, GestureArenaMember *winner,
                        bool winnerFirst) {
  // A callback (a tap rebuilding its view) may destroy members not told yet: removeMember()
  // clears them from the lists being told.
  telling_.push_back(&members);
  struct Told {
    std::vector<std::vector<GestureArenaMember *> *> &stack;
    ~Told() { stack.pop_back(); }
  } told{telling_};
  const size_t winnerAt = size_t(std::find(members.begin(), members.end(), winner) - members.begin());
  auto acceptWinner = [&] {
    if (winnerAt < members.size() && members[winnerAt]) members[winnerAt]->acceptGesture(pointer);
  };
  if (winnerFirst) acceptWinner();
  for (size_t i = 0; i < members.size(); ++i)
    if (i != winnerAt && members[i]) members[i]->rejectGesture(pointer);
  if (!winnerFirst) acceptWinner();
}
