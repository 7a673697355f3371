#include "coui/scroll_physics.h"

#include "coui/wheel_accel.h"

bool MyScrollableScrollPhysics::shouldAcceptUserOffset() const {
  return WheelAccel::userScrollAllowed();
}

std::optional<MyScrollableScrollPhysics> scrollPhysics(LayoutMode mode) {
  if (mode == LayoutMode::desktop) return MyScrollableScrollPhysics{};
  return std::nullopt;
}
