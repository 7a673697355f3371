#pragma once
// CoBoxDecoration: fill, border, corner radius and shape of a box, the one decoration type the
// block views build their borders with and CoContainer takes.
#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <optional>

#include "coui/dash_path_border.h"

class QPainter;

/// One side of a border; width 0 draws nothing.
struct CoBorderSide {
  QColor color = Qt::black;
  qreal width = 0;
  bool operator==(const CoBorderSide &) const = default;
};

struct CoBoxDecoration {
  enum class Shape { rectangle, circle };

  std::optional<QColor> color;
  CoBorderSide left, top, right, bottom;
  qreal borderRadius = 0;  // rectangles only
  Shape shape = Shape::rectangle;
  /// When set, the border is this dashed line instead of the sides, which then only reserve
  /// their room (1 px each, whatever the dash's width).
  std::optional<DashPathBorder> dashed;

  /// The same side on all four edges.
  static CoBoxDecoration bordered(CoBorderSide side, std::optional<QColor> fill = std::nullopt);
  /// A dashed border; the box keeps 1 px on each side for it.
  static CoBoxDecoration dashedBorder(DashPathBorder border, std::optional<QColor> fill = std::nullopt);
  /// The room the border takes inside the box: content is laid out within it.
  QMarginsF padding() const { return {left.width, top.width, right.width, bottom.width}; }
  /// Whether `p` (box coordinates, box at (0, 0) of `size`) lies inside the shape.
  bool contains(QSizeF size, QPointF p) const;
  /// Paints fill then border into `r`.
  void paint(QPainter &painter, const QRectF &r) const;
  bool operator==(const CoBoxDecoration &) const = default;

 private:
  bool uniformBorder() const { return left == top && top == right && right == bottom; }
};
