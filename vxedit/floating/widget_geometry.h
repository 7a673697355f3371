#pragma once
// Where a floating object stands in its block, from its line's attributes, and the arithmetic
// of moving, sizing and saving one: pure functions the view, the edit overlay and the tests
// share. A floating object is anchored by the letters of "hook": "l" and/or "r" for x (its left
// edge "ptX" from the box's left, its right edge "ptX2" from the box's right), "t" and/or "b"
// for y ("ptY", "ptY2"). All pixels are logical pixels of the block's content box.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

class VxeLine;
class VxeVxvObject;

/// The placement attributes of one floating-object line.
struct FloatingAttrs {
  static constexpr qreal kMinShown = 10;  // the least width and height an object shows at
  QString hook = QStringLiteral("lt");
  qint64 ptX = 0, ptY = 0, ptX2 = 0, ptY2 = 0;
  qint64 cellW = 0, cellH = 0;
  qint64 hookCell = 0;  // the uid of a paper cell the object is pinned to; 0 for none

  static FloatingAttrs of(const VxeLine &line);
  bool left() const { return hook.contains(u'l'); }
  bool right() const { return hook.contains(u'r'); }
  bool top() const { return hook.contains(u't'); }
  bool bottom() const { return hook.contains(u'b'); }
  /// "cellW" and "cellH", each at least kMinShown.
  QSizeF requested() const;
};

/// The object's rectangle in a stack of `stackSize` whose block box lies `lead` inside its
/// top-left corner and `trail` inside its bottom-right one (both zero in the block itself):
/// an axis anchored at both ends spans between them, at one end the object keeps `natural`
/// along it from that end, at neither it starts at the stack's start.
QRectF floatingPlace(const FloatingAttrs &a, QSizeF natural, QSizeF stackSize, QPointF lead = {},
                     QPointF trail = {});

/// The object's left and top inside a block box of `block`, for its rendered `size`.
QPointF floatingTopLeft(const FloatingAttrs &a, QSizeF size, QSizeF block);

/// The four edge distances of a box at `topLeft` of `size` in a block of `block`, each
/// truncated toward zero: whatever the anchor, all four describe the same place.
struct FloatingEdges {
  qint64 ptX, ptY, ptX2, ptY2;
};
FloatingEdges floatingEdges(QPointF topLeft, QSizeF size, QSizeF block);

/// A move frame's report (x, y) written to the anchored edges of an object of rendered `size`:
/// a left-anchored object leaves the box to the left by at most two thirds of its width (and
/// the same upwards); a right or bottom anchor takes the distance as it comes. Only the
/// anchored keys change.
void floatingMoveTo(FloatingAttrs &a, int x, int y, QSizeF size);

/// The move frame's start for an object: its left ("ptX") or its negated right distance, and
/// its top or negated bottom distance.
QPoint floatingMoveStart(const FloatingAttrs &a);

/// What saving a vector object at `origin` (its left and top in the block) gives: the common
/// box of the shapes in block coordinates, and the shift that makes that box start at the
/// object's 0, 0. Empty (none) for an object without shapes.
struct VxvBounds {
  QRectF box;
  QPointF shift;
};
std::optional<VxvBounds> vxvBounds(const VxeVxvObject &shapes, QPointF origin);
