#pragma once
// The scrolling part of the document view: one child laid out as tall as it wants, shown through
// a window `size()` high that starts at the scroll offset. The offset is owned by whoever scrolls
// (the editor view's scroll bar); the box only keeps it inside the content, so no offset beyond
// either end is ever stored.
#include <functional>

#include "render/render_box.h"

class VxeScrollView : public RenderBox {
 public:
  explicit VxeScrollView(std::unique_ptr<RenderBox> child = {});

  RenderBox *content() const { return child(0); }
  void setContent(std::unique_ptr<RenderBox> content);
  qreal scrollOffset() const { return offset_; }
  /// Moves the window, clamped to [0, maxScrollExtent()]; answers the offset taken.
  qreal setScrollOffset(qreal offset);
  /// How far the content reaches below the window (0 when it fits).
  qreal maxScrollExtent() const;
  /// After each layout: the content's height and the window's.
  std::function<void(qreal contentHeight, qreal viewHeight)> onMetrics;
  /// After each change of the offset.
  std::function<void(qreal offset)> onScroll;

  void paint(QPainter &p, QPointF offset) override;

 protected:
  void performLayout() override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  qreal offset_ = 0;
};
