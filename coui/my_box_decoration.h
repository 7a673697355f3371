#pragma once
// CoBoxDecoration: fill, border, corner radius and shape of a box, the one decoration type the
// block views build their borders with and CoContainer takes.
#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <optional>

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

  /// The same side on all four edges.
  static CoBoxDecoration bordered(CoBorderSide side, std::optional<QColor> fill = std::nullopt);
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
