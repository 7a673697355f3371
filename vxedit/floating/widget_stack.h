#pragma once
// The floating objects of a block stacked around its content box. Objects with "widgetClip"
// true go into a stack clipped to the block, "widgetPlace" "bg" ones before the content box
// (under the text) and "fg" ones after it (over the text), each in the order of the block
// line's `widgets`; objects with "widgetClip" false go into an outer, unclipped stack around
// that one, "bg" before and "fg" after. The outer stack exists only while one unclipped object
// does; a place other than "bg" and "fg" shows nowhere.
#include <memory>

#include "render/render_box.h"

class VxeController;
class VxeFloatingBlock;
class VxeLineUi;

/// A stack as large as its content (its first non-floating child), every VxeWidget placed by
/// its own attributes; `clip` cuts painting and hits at its edges.
class FloatingStack : public RenderBox {
 public:
  explicit FloatingStack(bool clip) : clip_(clip) {}
  bool clips() const { return clip_; }

  void paint(QPainter &p, QPointF offset) override;
  bool hitTest(HitTestResult &result, QPointF local) override;
  QMarginsF overflow() const override;

 protected:
  void performLayout() override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  RenderBox *content() const;
  bool clip_;
};

/// `content` with the floating objects of `blockLine` around it; `content` itself when the
/// line has none that shows.
std::unique_ptr<RenderBox> vxeFloatingStack(VxeLineUi *blockLine, std::unique_ptr<RenderBox> content,
                                            VxeFloatingBlock *block, VxeController *controller);
