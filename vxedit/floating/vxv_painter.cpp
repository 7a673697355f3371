#include "vxedit/floating/vxv_painter.h"

#include <QPainter>

#include "vxedit/floating/vxv_object.h"

void VxeSvgWidgetPainter::paintShapes(QPainter &p, const VxeVxvObject &shapes, QPointF origin) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(origin);
  for (const auto &s : shapes.list) {
    const QPainterPath path = s->path();
    p.fillPath(path, s->cr);
    if (s->strokeW > 0) p.strokePath(path, QPen(s->strokeCr, s->strokeW));
  }
  p.restore();
}

// A map made malformed after the build (a peer's write) shows nothing until the next build
// reports it: no exception leaves a layout or a paint.
QSizeF VxeSvgWidgetPainter::canvas() const {
  try {
    const VxeVxvObject &o = shapes_();
    return {o.w, o.h};
  } catch (const std::exception &) {
    return {};
  }
}

void VxeSvgWidgetPainter::paint(QPainter &p, QPointF offset) {
  try {
    paintShapes(p, shapes_(), offset);
  } catch (const std::exception &) {
  }
}

void VxeSvgWidgetPainter::performLayout() {
  setSize(constraints().constrain(canvas()));
}

QSizeF VxeSvgWidgetPainter::computeDryLayout(const BoxConstraints &c) const {
  return c.constrain(canvas());
}

qreal VxeSvgWidgetPainter::computeIntrinsic(Intrinsic which, qreal) const {
  return isWidth(which) ? canvas().width() : canvas().height();
}
