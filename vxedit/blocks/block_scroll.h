#pragma once
// The horizontal scroll view of a block wider than its place (a paper, a grid): the block is laid
// out at its own width and shown through a window as wide as the place, with a thumb along the
// bottom that is always visible and moves the window when dragged. Pointer drags on the block
// itself do not move it: they select text and drag the block's handles.
#include <functional>

#include "render/recognizers.h"
#include "render/render_proxy.h"

class BlockHScroll : public RenderProxyBox {
 public:
  static constexpr qreal kThumb = 10;  // thickness
  static constexpr qreal kThumbRadius = 20;
  static constexpr QRgb kThumbColor = 0xFF9E9E9E;

  /// `dark`: the thumb is fainter (the host's dark mode). `position` keeps how far the window is
  /// moved through the block's rebuilds (the block's state owns it); none: the box keeps it.
  BlockHScroll(std::unique_ptr<RenderBox> child, bool dark, qreal *position = nullptr);

  /// Called when a drag of the thumb starts to move the window.
  std::function<void()> onScrollStart;
  /// With true, a child that fits is laid out across the whole width, so the room beside the
  /// block is part of the child; the window then neither clips nor shows a thumb. A child that
  /// fits tells by its `overflow` whether it reaches past the width it was given. The choice is
  /// made at every layout, so a block never waits for a measure (and a second build) to scroll
  /// or to stop; a layout that keeps the choice lays the child out once, at the constraints of
  /// the last one, so a key typed into a cell lays out only its row.
  bool fitsWhole = false;
  /// Told at every layout whether the child is wider than the window.
  std::function<void(bool)> onScrolls;

  /// How far the content is moved left, within [0, maxScroll()].
  qreal scroll() const { return *scroll_; }
  void setScroll(qreal x);
  qreal maxScroll() const;
  /// The thumb's rectangle in the box's coordinates (empty when the content fits).
  QRectF thumbRect() const;

  void paint(QPainter &p, QPointF offset) override;
  bool hitTest(HitTestResult &result, QPointF local) override;
  void handleEvent(const PointerEvent &e) override;

 protected:
  void performLayout() override;

 private:
  bool dark_;
  bool scrolling_ = false;  // the last layout scrolled
  qreal own_ = 0;
  qreal *scroll_;
  DragRecognizer drag_{DragRecognizer::Axis::horizontal, DragRecognizer::StartAt::down};
};
