#pragma once
// Finding boxes in a built view and clicking them, for the view tests (on the manual clock).
#include <QTest>
#include <functional>
#include <vector>

#include "cobase/clock.h"
#include "render/focus_node.h"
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
  host.dispatchPointer(
      {.kind = PointerKind::down, .pointer = 1, .position = at, .buttons = button, .modifiers = mods});
  CoClock::advance(20);
  host.dispatchPointer({.kind = PointerKind::up, .pointer = 1, .position = at});
  CoClock::advance(400);
}

/// Gives `widget`'s window Qt's keyboard focus (offscreen too) and the focus to `widget`.
inline bool takeKeyboardFocus(QWidget &widget) {
  QWidget *window = widget.window();
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window)) return false;
  widget.setFocus(Qt::OtherFocusReason);
  return widget.hasFocus();
}

/// A small window with the keyboard focus, for what follows a focus node: a node that asks
/// for it has focus, one that lets go loses it.
struct FocusedHost {
  RenderHost host;
  FocusedHost() {
    host.resize(40, 20);
    EXPECT_TRUE(takeKeyboardFocus(host));
  }
};
