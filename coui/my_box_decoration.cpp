#include "coui/my_box_decoration.h"

#include <QPainter>
#include <QPainterPath>

CoBoxDecoration CoBoxDecoration::bordered(CoBorderSide side, std::optional<QColor> fill) {
  CoBoxDecoration d;
  d.color = fill;
  d.left = d.top = d.right = d.bottom = side;
  return d;
}

CoBoxDecoration CoBoxDecoration::dashedBorder(DashPathBorder border, std::optional<QColor> fill) {
  CoBoxDecoration d = bordered(CoBorderSide{Qt::black, 1}, fill);
  d.dashed = std::move(border);
  return d;
}

bool CoBoxDecoration::contains(QSizeF size, QPointF p) const {
  const QRectF r(QPointF(0, 0), size);
  if (shape == Shape::circle) {
    QPainterPath path;
    path.addEllipse(r);
    return path.contains(p);
  }
  return r.contains(p);
}

void CoBoxDecoration::paint(QPainter &painter, const QRectF &r) const {
  if (r.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, shape == Shape::circle || borderRadius > 0);
  painter.setPen(Qt::NoPen);
  auto outline = [&](QPainterPath &path, const QRectF &rr) {
    if (shape == Shape::circle)
      path.addEllipse(rr);
    else
      path.addRoundedRect(rr, borderRadius, borderRadius);
  };
  if (color) {
    QPainterPath fill;
    outline(fill, r);
    painter.fillPath(fill, *color);
  }
  if (dashed) {
    // The dash runs along the box's own edge; the corners all take the one radius.
    if (uniformBorder()) {
      QPainterPath edge;
      outline(edge, r);
      dashed->paint(painter, edge);
    }
  } else if (uniformBorder() && left.width > 0) {
    // A uniform border follows the shape: a stroke centred half a width inside the edge.
    QPainterPath stroke;
    const qreal h = left.width / 2;
    outline(stroke, r.adjusted(h, h, -h, -h));
    painter.strokePath(stroke, QPen(left.color, left.width));
  } else if (!uniformBorder()) {
    // Sides of their own are straight bands along the rectangle's edges.
    painter.fillRect(QRectF(r.left(), r.top(), left.width, r.height()), left.color);
    painter.fillRect(QRectF(r.left(), r.top(), r.width(), top.width), top.color);
    painter.fillRect(QRectF(r.right() - right.width, r.top(), right.width, r.height()), right.color);
    painter.fillRect(QRectF(r.left(), r.bottom() - bottom.width, r.width(), bottom.width), bottom.color);
  }
  painter.restore();
}
