#pragma once
// A viewport that lays its child out at the child's own size and shows the part under its
// window; a drag on the empty space moves that part within the child's bounds. It never scales.
#include "render/recognizers.h"
#include "render/render_proxy.h"

class VxePanView : public RenderProxyBox {
 public:
  explicit VxePanView(std::unique_ptr<RenderBox> child);

  /// How far the child is moved up and left (never below 0, never beyond its far edges).
  QPointF pan() const { return pan_; }
  void setPan(QPointF pan);

  void paint(QPainter &p, QPointF offset) override;
  bool hitTest(HitTestResult &result, QPointF local) override;
  void handleEvent(const PointerEvent &e) override;

 protected:
  void performLayout() override;

 private:
  QPointF clamped(QPointF pan) const;
  QPointF pan_;
  DragRecognizer drag_{DragRecognizer::Axis::free};
};
