#include "vxedit/floating/widget_geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/floating/vxv_object.h"

FloatingAttrs FloatingAttrs::of(const VxeLine &line) {
  FloatingAttrs a;
  a.hook = line.attrGetStr(LineAttr::hook);
  a.ptX = line.attrGetInt(LineAttr::ptX);
  a.ptY = line.attrGetInt(LineAttr::ptY);
  a.ptX2 = line.attrGetInt(LineAttr::ptX2);
  a.ptY2 = line.attrGetInt(LineAttr::ptY2);
  a.cellW = line.attrGetInt(LineAttr::cellW);
  a.cellH = line.attrGetInt(LineAttr::cellH);
  a.hookCell = line.attrGetInt(LineAttr::hookCell);
  return a;
}

QSizeF FloatingAttrs::requested() const {
  return {std::max(kMinShown, qreal(cellW)), std::max(kMinShown, qreal(cellH))};
}

namespace {

/// One axis of the placement: start and extent.
std::pair<qreal, qreal> placeAxis(bool atStart, bool atEnd, qreal start, qreal end, qreal natural,
                                  qreal stack) {
  if (atStart && atEnd) return {start, std::max<qreal>(0, stack - start - end)};
  if (atStart) return {start, natural};
  if (atEnd) return {stack - end - natural, natural};
  return {0, natural};
}

}  // namespace

QRectF floatingPlace(const FloatingAttrs &a, QSizeF natural, QSizeF stackSize, QPointF lead, QPointF trail) {
  const auto [x, w] = placeAxis(a.left(), a.right(), qreal(a.ptX) + lead.x(), qreal(a.ptX2) + trail.x(),
                                natural.width(), stackSize.width());
  const auto [y, h] = placeAxis(a.top(), a.bottom(), qreal(a.ptY) + lead.y(), qreal(a.ptY2) + trail.y(),
                                natural.height(), stackSize.height());
  return {x, y, w, h};
}

QPointF floatingTopLeft(const FloatingAttrs &a, QSizeF size, QSizeF block) {
  const qreal x = a.left() ? qreal(a.ptX) : block.width() - qreal(a.ptX2) - size.width();
  const qreal y = a.top() ? qreal(a.ptY) : block.height() - qreal(a.ptY2) - size.height();
  return {x, y};
}

FloatingEdges floatingEdges(QPointF topLeft, QSizeF size, QSizeF block) {
  auto trunc = [](qreal v) { return qint64(std::trunc(v)); };
  return {trunc(topLeft.x()), trunc(topLeft.y()), trunc(block.width() - (topLeft.x() + size.width())),
          trunc(block.height() - (topLeft.y() + size.height()))};
}

void floatingMoveTo(FloatingAttrs &a, int x, int y, QSizeF size) {
  const int w = int(size.width()), h = int(size.height());
  if (a.left())
    a.ptX = std::max(x, -2 * (w / 3));
  else
    a.ptX2 = -x;
  if (a.top())
    a.ptY = std::max(y, -2 * (h / 3));
  else
    a.ptY2 = -y;
}

QPoint floatingMoveStart(const FloatingAttrs &a) {
  return {int(a.left() ? a.ptX : -a.ptX2), int(a.top() ? a.ptY : -a.ptY2)};
}

std::optional<VxvBounds> vxvBounds(const VxeVxvObject &shapes, QPointF origin) {
  if (shapes.list.empty()) return std::nullopt;
  qreal l = 99999, t = 99999, r = 0, b = 0;
  for (const auto &s : shapes.list) {
    l = std::min(l, origin.x() + s->x);
    t = std::min(t, origin.y() + s->y);
    r = std::max(r, origin.x() + s->x + s->w);
    b = std::max(b, origin.y() + s->y + s->h);
  }
  return VxvBounds{QRectF(l, t, r - l, b - t), QPointF(origin.x() - l, origin.y() - t)};
}
