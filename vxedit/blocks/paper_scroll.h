#pragma once
// The horizontal scroll view of a paper wider than its place: the paper is laid out at its own
// width and shown through a window as wide as the place, with a thumb along the bottom that is
// always visible and moves the window when dragged.
#include "render/recognizers.h"
#include "render/render_proxy.h"

class PaperScroll : public RenderProxyBox {
 public:
  static constexpr qreal kThumb = 10;  // thickness
  static constexpr qreal kThumbRadius = 20;
  static constexpr QRgb kThumbColor = 0xFF9E9E9E;

  /// `dark`: the thumb is fainter (the host's dark mode).
  PaperScroll(std::unique_ptr<RenderBox> child, bool dark);

  /// How far the content is moved left, within [0, maxScroll()].
  qreal scroll() const { return scroll_; }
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
  qreal scroll_ = 0;
  DragRecognizer drag_{DragRecognizer::Axis::horizontal, DragRecognizer::StartAt::down};
};
