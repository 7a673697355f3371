#pragma once
// VxeSvgWidgetPainter: the canvas of a "vxv" floating object, as large as its shape object's
// "w" by "h", drawing the shapes in list order: each path filled with "cr", then stroked with
// "strokeCr" centred on the path when "strokeW" is above 0. Shapes are not scaled to the canvas
// and may reach beyond it. The shapes are asked for at every layout and paint, since they are
// changed in place while they are edited.
#include <functional>

#include "render/render_box.h"

class VxeVxvObject;

class VxeSvgWidgetPainter : public RenderBox {
 public:
  using Shapes = std::function<const VxeVxvObject &()>;
  explicit VxeSvgWidgetPainter(Shapes shapes) : shapes_(std::move(shapes)) {}
  /// Draws `shapes` with the object's top-left at `origin`, one anti-aliased pass.
  static void paintShapes(QPainter &p, const VxeVxvObject &shapes, QPointF origin);

  void paint(QPainter &p, QPointF offset) override;

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  QSizeF canvas() const;
  Shapes shapes_;
};
