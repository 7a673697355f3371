#include "plugin/move_bar.h"

bool MoveBar::hit(int x, int y, int windowWidth, double scale) const {
  if (height <= 0) return false;
  // Truncated toward zero, like the integer conversion of the scaled values.
  const int h = int(height * scale), r = int(rightInset * scale), l = int(leftInset * scale);
  return y < h && x >= l && x < windowWidth - r;
}

MoveBarPresses::Action MoveBarPresses::press(quint64 nowMs) {
  const quint64 elapsed = nowMs - last_;
  last_ = nowMs;
  return elapsed < kDoubleMs ? Action::toggleMaximise : Action::move;
}
