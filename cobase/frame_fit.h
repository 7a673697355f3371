#pragma once
// A window frame placed inside a screen's available area (the screen less its panels).
#include <QRect>
#include <algorithm>

/// `frame` shrunk to at most the size of `area` and moved the least that puts it inside `area`;
/// a frame inside already is returned unchanged, and so is any frame for an empty area.
inline QRect frameInside(const QRect &frame, const QRect &area) {
  if (area.isEmpty()) return frame;
  const int w = std::min(frame.width(), area.width()), h = std::min(frame.height(), area.height());
  const int x = std::clamp(frame.x(), area.x(), area.x() + area.width() - w);
  const int y = std::clamp(frame.y(), area.y(), area.y() + area.height() - h);
  return QRect(x, y, w, h);
}
