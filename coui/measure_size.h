#pragma once
// MeasureSize reports its child's size after the frame in which it changed (never during
// layout, so the callback may change state and ask for a rebuild). MeasurePos reports its paint
// offset, relative to the nearest repaint boundary, at every paint.
#include <functional>
#include <optional>

#include "render/render_proxy.h"

class MeasureSize : public RenderProxyBox {
 public:
  /// The callback stays for the box's life. The child is required.
  MeasureSize(std::function<void(QSizeF)> onChange, std::unique_ptr<RenderBox> child);

 protected:
  /// Lays the child out as a plain proxy; a size other than the last reported one (the first
  /// always) is reported after the current frame. A box that is destroyed before then reports
  /// nothing.
  void performLayout() override;

 private:
  std::function<void(QSizeF)> onChange_;
  std::optional<QSizeF> reported_;
};

class MeasurePos : public RenderProxyBox {
 public:
  MeasurePos(std::function<void(QPointF)> onPosition, std::unique_ptr<RenderBox> child);
  void paint(QPainter &p, QPointF offset) override;

 private:
  std::function<void(QPointF)> onPosition_;
};
