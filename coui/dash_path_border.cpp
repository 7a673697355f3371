#include "coui/dash_path_border.h"

#include <QLineF>
#include <QPainter>
#include <algorithm>
#include <cassert>

QPainterPath dashPath(const QPainterPath &source, const std::vector<qreal> &pattern) {
  if (pattern.empty() || std::any_of(pattern.begin(), pattern.end(), [](qreal l) { return !(l > 0); }))
    return source;
  QPainterPath out;
  size_t index = 0;         // the pattern's piece being walked
  qreal left = pattern[0];  // of that piece
  for (const QPolygonF &contour : source.toSubpathPolygons()) {
    for (int i = 1; i < contour.size(); ++i) {
      QPointF from = contour[i - 1];
      const QPointF to = contour[i];
      qreal segment = QLineF(from, to).length();
      // A drawn piece that goes on from the previous segment continues the same dash.
      if (index % 2 == 0 && segment > 0) {
        if (out.elementCount() == 0 || out.currentPosition() != from) out.moveTo(from);
      }
      while (segment > 0) {
        const qreal step = std::min(left, segment);
        const QPointF at = from + (to - from) * (step / segment);
        if (index % 2 == 0) out.lineTo(at);
        from = at;
        segment -= step;
        left -= step;
        if (left <= 0) {
          index = (index + 1) % pattern.size();
          left = pattern[index];
          if (index % 2 == 0) out.moveTo(from);
        }
      }
    }
  }
  return out;
}

DashPathBorder DashPathBorder::all(const QColor &color, std::vector<qreal> pattern, qreal width) {
  return {std::move(pattern), width, color};
}

void DashPathBorder::paint(QPainter &painter, const QPainterPath &outline) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(strokeColor, strokeWidth, Qt::SolidLine, Qt::FlatCap));
  painter.drawPath(dashPath(outline, dashPattern));
  painter.restore();
}
