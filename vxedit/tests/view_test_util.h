#pragma once
// Finding boxes in a built view and clicking them, for the view tests (on the manual clock).
#include <functional>
#include <vector>

#include "cobase/clock.h"
#include "render/render_host.h"

/// The first box of type T in the subtree of `root` (pre-order), or null.
template <class T>
T *findBox(RenderBox *root) {
  if (auto *t = dynamic_cast<T *>(root)) return t;
  for (const auto &c : root->children())
    if (T *t = findBox<T>(c.get())) return t;
  return nullptr;
}

/// Every box of type T in the subtree of `root`, in pre-order.
template <class T>
std::vector<T *> findAll(RenderBox *root) {
  std::vector<T *> out;
  std::function<void(RenderBox *)> walk = [&](RenderBox *b) {
    if (auto *t = dynamic_cast<T *>(b)) out.push_back(t);
    for (const auto &c : b->children()) walk(c.get());
  };
  walk(root);
  return out;
}

/// A press and a release at `at`, then the double-tap wait passed.
inline void clickAt(RenderHost &host, QPointF at, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers mods = {}) {
  host.dispatchPointer({.kind = PointerKind::down, .pointer = 1, .position = at, .buttons = button, .modifiers = mods});
  CoClock::advance(20);
  host.dispatchPointer({.kind = PointerKind::up, .pointer = 1, .position = at});
  CoClock::advance(400);
}
