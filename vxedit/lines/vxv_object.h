#pragma once
// The vector shapes of a "vxv" floating object, kept under the line attribute "widgetSvg".
// Stored form: {"list": [shape maps], "w": real, "h": real}; a rectangle is
// {"type": "rc", "x", "y", "w", "h"} (every number a real).
#include <vector>

#include "cobase/json.h"

/// A rectangle shape: its box in the object's own pixels.
struct VxeVxvRect {
  double x = 0, y = 0, w = 100, h = 100;
  Json toJson() const;
};

struct VxeVxvObject {
  std::vector<VxeVxvRect> list;
  double w = 100, h = 100;
  Json toJson() const;
};
