#pragma once
// The frames that turn pointer drags on a floating object into reports of a new place or size.
// A frame writes nothing: its user writes the attributes and lays the object out again. The
// frames keep what they took at their start for their whole life, so their user re-lays them
// out during a drag instead of making them anew.
#include <functional>
#include <optional>

#include "render/recognizers.h"
#include "render/render_proxy.h"
#include "vxedit/items/resizable.h"

/// Moves its child: a press of any buttons but the secondary one alone reports tap1, each move
/// while pressed reports move with the start position plus the pointer's travel (whole
/// pixels), and the release reports end; the next drag starts where this one ended. A press
/// of the secondary button alone reports tap2 and moves nothing.
class DragMovable : public RenderProxyBox {
 public:
  using Report = std::function<void(MoveEvent, int x, int y, qint64 timeStampUs)>;
  DragMovable(std::unique_ptr<RenderBox> child, QPoint start, Report report);
  QPoint start() const { return start_; }

  void handleEvent(const PointerEvent &e) override;
  std::optional<Qt::CursorShape> cursor() const override { return Qt::SizeAllCursor; }

 private:
  Report report_;
  QPoint start_, last_;
  QPointF press_;
  bool pressed_ = false;
};

/// Its child with a 3 px strip along the right edge and one along the bottom edge, both over
/// the child (grey while the pointer is over either, invisible but taking the pointer
/// otherwise). Dragging the right strip reports width (the width at the drag's start plus the
/// pointer's travel, truncated; -1), the bottom strip height; the drag's release reports end.
/// No bound is applied: the user of the frame decides.
class Resizable2Widget : public RenderBox {
 public:
  static constexpr qreal kStrip = 3;
  static constexpr QRgb kHoverColor = 0x969E9E9E;  // grey 0xFF9E9E9E at alpha 150
  using Report = std::function<void(MoveEvent, int, int)>;
  Resizable2Widget(std::unique_ptr<RenderBox> child, Report report);
  bool hovered() const { return hovered_; }
  /// The strips, for tests that drive them.
  RenderBox *rightStrip() const { return children()[1].get(); }
  RenderBox *bottomStrip() const { return children()[2].get(); }

  void paint(QPainter &p, QPointF offset) override;

 protected:
  void performLayout() override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  class Strip;
  void setHovered(bool on);
  Report report_;
  bool hovered_ = false;
};
