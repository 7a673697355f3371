#pragma once
// The resize frame of inline images: `Resizable1Widget` shows its child at a size of its own and
// lets the user resize it in proportion with `ManipulatingBall`, a round handle centred on its
// bottom-right corner. The frame writes nothing itself: it reports each new size to its user.
#include <functional>

#include "render/recognizers.h"
#include "render/render_box.h"
#include "vxedit/views/label_box.h"

/// What a frame reports.
enum class MoveEvent {
  tap1,          // a move frame: a press of any buttons but the secondary one alone (0, 0)
  tap2,          // a move frame: a press of the secondary button alone (0, 0)
  move,          // a move frame: the new x and y while pressed
  width,         // an edge frame: the new width (-1)
  height,        // an edge frame: the new height (-1)
  end,           // a move or edge frame: the drag's button went up; its user records what it wrote
  resizeStart,   // the ball: a drag began, at the pointer's global x and y
  resizeUpdate,  // the ball: the pointer moved by x and y since the last report; the frame: its new width and
                 // height
};

/// A 30 by 30 handle under the diagonal resize cursor; drawn as a half-transparent blue circle
/// while hovered (or always, with `keepVisible`), invisible otherwise but always taking the pointer.
class ManipulatingBall : public FixedSizeBox {
 public:
  static constexpr qreal kSize = 30;
  static constexpr QRgb kColor = 0xFF2196F3;
  using Report = std::function<void(MoveEvent, double, double)>;
  ManipulatingBall(Report report, bool keepVisible);
  bool hovered() const { return hovered_; }

  void paint(QPainter &p, QPointF offset) override;
  void handleEvent(const PointerEvent &e) override;
  bool tracksHover() const override { return true; }
  std::optional<Qt::CursorShape> cursor() const override { return Qt::SizeFDiagCursor; }

 private:
  Report report_;
  bool keepVisible_;
  bool hovered_ = false;
  DragRecognizer drag_{DragRecognizer::Axis::free, DragRecognizer::StartAt::down};
};

/// Shows its child at its current width and height, which start as given and keep their ratio;
/// the ball (none when read-only) lies over the bottom-right corner and reaches 15 px beyond it.
/// A ball drag of (dx, dy) makes the width max(width + (dx + dy) / 2, 15), and the frame reports
/// resizeUpdate with the new width and height, truncated. The frame keeps its size for its life:
/// its user lays it out again, it does not make it anew, to show a size it reported.
class Resizable1Widget : public RenderBox {
 public:
  static constexpr qreal kMinWidth = 15;
  using Report = std::function<void(MoveEvent, int, int)>;
  Resizable1Widget(std::unique_ptr<RenderBox> child, Report report, qreal height, qreal width, bool readOnly,
                   bool keepBallVisible);
  QSizeF currentSize() const { return {width_, height_}; }
  ManipulatingBall *ball() const { return ball_; }

  QMarginsF overflow() const override;
  bool hitTest(HitTestResult &result, QPointF local) override;

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override { return c.constrain({width_, height_}); }
  qreal computeIntrinsic(Intrinsic which, qreal) const override { return isWidth(which) ? width_ : height_; }

 private:
  void ballMoved(MoveEvent e, double dx, double dy);
  Report report_;
  qreal height_, width_;
  const qreal ratio_;
  ManipulatingBall *ball_ = nullptr;
};
