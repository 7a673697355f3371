#pragma once
// VxeSelectionHandle: one of the two touch selection handles the overlay stacks over the document
// (touch interface only), a drop 22 px wide in the theme's primary colour inside a 48 px touch
// square. Dragging it moves its end of the selection: over a line to the position under the
// finger, beyond the line it started in to that line's top or bottom row at the finger's x. A
// move that would cross the other handle or collapse the selection is ignored.
#include <optional>

#include "render/render_box.h"
#include "vxedit/overlay/selection_controls.h"

class RenderEditableProxyBox;
class VxeSelectionOverlay;

class VxeSelectionHandle : public RenderBox {
 public:
  static constexpr qreal kTouchSize = 48;
  /// `atEnd`: the handle of the selection's end (the right one), else of its start.
  VxeSelectionHandle(VxeSelectionOverlay *overlay, bool atEnd);

  /// Where the handle stands: the selection point (overlay coordinates) it points at; none hides it.
  void place(std::optional<QPointF> point);
  bool shown() const { return shown_; }
  VxeHandleType type() const { return atEnd_ ? VxeHandleType::right : VxeHandleType::left; }

  void paint(QPainter &p, QPointF offset) override;
  void handleEvent(const PointerEvent &e) override;

 protected:
  void performLayout() override;
  bool hitTestSelf(QPointF local) override { return shown_ && contains(local); }

 private:
  void dragTo(QPointF global);

  VxeSelectionOverlay *overlay_;
  bool atEnd_;
  bool shown_ = false;
  std::optional<QPointF> dragPos_, lastGlobal_;
  // The line the drag is in; a line rebuilt under the drag is found again by the handle's offset.
  BoxPtr<RenderEditableProxyBox> dragBox_;
};
