#include "coui/my_box_decoration.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <optional>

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

namespace {

/// The part of `r` that the painter's clip lets through (grown by a pixel, so that its edges
/// cover what the whole shape would), when it lies in the rows between the corners, each `corner`
/// tall: there a rounded box is its rectangle, and painting that part costs what shows rather
/// than the whole shape (a code cell thousands of pixels tall behind the one line typed in).
std::optional<QRectF> straightPart(const QPainter &p, const QRectF &r, qreal corner) {
  if (!p.hasClipping()) return std::nullopt;
  const QRectF part = p.clipBoundingRect().adjusted(-1, -1, 1, 1) & r;
  if (part.top() < r.top() + corner || part.bottom() > r.bottom() - corner) return std::nullopt;
  return part;
}

}  // namespace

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
  const bool stroked = !dashed && uniformBorder() && left.width > 0;
  const std::optional<QRectF> part =
      shape == Shape::circle ? std::nullopt
                             : straightPart(painter, r, std::max(borderRadius, stroked ? left.width : 0));
  if (color) {
    if (part) {
      painter.fillRect(*part, *color);
    } else {
      QPainterPath fill;
      outline(fill, r);
      painter.fillPath(fill, *color);
    }
  }
  if (dashed) {
    // The dash runs along the box's own edge; the corners all take the one radius.
    if (uniformBorder()) {
      QPainterPath edge;
      outline(edge, r);
      dashed->paint(painter, edge);
    }
  } else if (stroked) {
    // A uniform border follows the shape: a stroke centred half a width inside the edge; between
    // the corners, its two sides.
    QPainterPath stroke;
    const qreal h = left.width / 2;
    if (part) {
      for (const qreal x : {r.left() + h, r.right() - h}) {
        stroke.moveTo(x, part->top());
        stroke.lineTo(x, part->bottom());
      }
      painter.strokePath(stroke, QPen(left.color, left.width, Qt::SolidLine, Qt::FlatCap));
    } else {
      outline(stroke, r.adjusted(h, h, -h, -h));
      painter.strokePath(stroke, QPen(left.color, left.width));
    }
  } else if (!uniformBorder()) {
    // Sides of their own are straight bands along the rectangle's edges.
    painter.fillRect(QRectF(r.left(), r.top(), left.width, r.height()), left.color);
    painter.fillRect(QRectF(r.left(), r.top(), r.width(), top.width), top.color);
    painter.fillRect(QRectF(r.right() - right.width, r.top(), right.width, r.height()), right.color);
    painter.fillRect(QRectF(r.left(), r.bottom() - bottom.width, r.width(), bottom.width), bottom.color);
  }
  painter.restore();
}
