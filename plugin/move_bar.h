#pragma once
// The move bar: a band along the top of a window that drags it, where a double press maximises or
// restores it. Its values are in 96-DPI pixels; presses and the window width in physical pixels.
#include <QtGlobal>

struct MoveBar {
  int height = 0;  // 0 or less: no bar
  int rightInset = 0;
  int leftInset = 0;

  /// Whether a press at (x, y) in a window `windowWidth` wide at `scale` (DPI / 96) is inside.
  bool hit(int x, int y, int windowWidth, double scale) const;
};

/// What a press inside a bar does: a second press within 300 ms of the previous one (on any bar
/// of the process) toggles maximised, any other starts moving the window.
class MoveBarPresses {
 public:
  static constexpr quint64 kDoubleMs = 300;
  enum class Action { move, toggleMaximise };
  Action press(quint64 nowMs);

 private:
  quint64 last_ = 0;
};
