#include "vxedit/items/resizable.h"

#include <QPainter>
#include <algorithm>

#include "render/render_host.h"

ManipulatingBall::ManipulatingBall(Report report, bool keepVisible)
    : FixedSizeBox({kSize, kSize}), report_(std::move(report)), keepVisible_(keepVisible) {
  setHitBehavior(HitBehavior::opaque);
  drag_.onStart = [this](const GestureDetails &d) {
    markNeedsPaint();
    const QPointF global = host() ? QPointF(host()->mapToGlobal(d.position)) : d.position;
    report_(MoveEvent::resizeStart, global.x(), global.y());
  };
  drag_.onUpdate = [this](const GestureDetails &d) {
    report_(MoveEvent::resizeUpdate, d.delta.x(), d.delta.y());
  };
}

void ManipulatingBall::paint(QPainter &p, QPointF offset) {
  if (!hovered_ && !keepVisible_) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setOpacity(p.opacity() * 0.5);
  p.setBrush(QColor::fromRgba(kColor));
  p.drawEllipse(QRectF(offset, size()));
  p.restore();
}

void ManipulatingBall::handleEvent(const PointerEvent &e) {
  if (e.kind == PointerKind::enter || e.kind == PointerKind::exit) {
    hovered_ = e.kind == PointerKind::enter;
    markNeedsPaint();
  } else if (e.isDown()) {
    drag_.addPointer(e);
  }
}

Resizable1Widget::Resizable1Widget(std::unique_ptr<RenderBox> child, Report report, qreal height, qreal width,
                                   bool readOnly, bool keepBallVisible)
    : report_(std::move(report)), height_(height), width_(width), ratio_(width > 0 ? height / width : 1) {
  insertChild(std::move(child));
  if (!readOnly)
    ball_ = static_cast<ManipulatingBall *>(insertChild(std::make_unique<ManipulatingBall>(
        [this](MoveEvent e, double dx, double dy) { ballMoved(e, dx, dy); }, keepBallVisible)));
}

void Resizable1Widget::ballMoved(MoveEvent e, double dx, double dy) {
  if (e != MoveEvent::resizeUpdate) return;
  width_ = std::max(width_ + (dx + dy) / 2, kMinWidth);
  height_ = width_ * ratio_;
  markNeedsLayout();
  // The report may lead the user to lay this frame out again; nothing of it is read afterwards.
  report_(MoveEvent::resizeUpdate, int(width_), int(height_));
}

QMarginsF Resizable1Widget::overflow() const {
  const qreal half = ManipulatingBall::kSize / 2;
  return ball_ ? QMarginsF(0, 0, half, half) : QMarginsF();
}

bool Resizable1Widget::hitTest(HitTestResult &result, QPointF local) {
  // The ball reaches beyond the frame's corner and is hit there too.
  if (ball_ && ball_->hitTest(result, local - ball_->offset())) {
    result.add(this, local);
    return true;
  }
  if (!contains(local)) return false;
  const bool hit = child(0)->hitTest(result, local - child(0)->offset());
  if (hit) result.add(this, local);
  return hit;
}

void Resizable1Widget::performLayout() {
  const QSizeF s = constraints().constrain({width_, height_});
  setSize(s);
  child(0)->layout(BoxConstraints::tight(s));
  child(0)->setOffset({0, 0});
  if (ball_) {
    ball_->layout(BoxConstraints::loose({ManipulatingBall::kSize, ManipulatingBall::kSize}));
    const qreal half = ManipulatingBall::kSize / 2;
    ball_->setOffset({s.width() - half, s.height() - half});
  }
}
