#pragma once
// A box border drawn as a dashed line: the outline of blocks whose "blockBdDotted" is set.
#include <QColor>
#include <QPainterPath>
#include <vector>

class QPainter;

/// `source` cut into dashes: along each contour from its start, the lengths of `pattern` are
/// taken in turn (drawn, skipped, drawn, ...), starting again after the last; a length that runs
/// past the end of a contour is cut there, and the place in the pattern carries over to the next
/// contour. Curves are followed as the painter flattens them. An empty pattern, or one whose
/// lengths are not all positive, gives `source` undashed.
QPainterPath dashPath(const QPainterPath &source, const std::vector<qreal> &pattern);

struct DashPathBorder {
  std::vector<qreal> dashPattern;  // logical pixels, drawn first
  qreal strokeWidth = 1;
  QColor strokeColor = Qt::black;

  /// The border block views draw: `pattern` (they use 5 drawn, 5 skipped) in `width` and `color`.
  static DashPathBorder all(const QColor &color, std::vector<qreal> pattern, qreal width);
  /// Strokes the dashed `outline` of the box.
  void paint(QPainter &painter, const QPainterPath &outline) const;
  bool operator==(const DashPathBorder &) const = default;
};
