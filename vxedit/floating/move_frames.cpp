#include "vxedit/floating/move_frames.h"

#include <QPainter>
#include <cmath>

// ---- DragMovable

DragMovable::DragMovable(std::unique_ptr<RenderBox> child, QPoint start, Report report)
    : RenderProxyBox(std::move(child)), report_(std::move(report)), start_(start), last_(start) {
  // Takes the pointer anywhere inside, also where the child draws nothing.
  setHitBehavior(HitBehavior::opaque);
}

void DragMovable::handleEvent(const PointerEvent &e) {
  const bool secondaryOnly = e.buttons == Qt::RightButton;
  if (e.isDown()) {
    if (secondaryOnly) {
      report_(MoveEvent::tap2, 0, 0, e.timeStampUs);
      return;
    }
    pressed_ = true;
    press_ = e.position;
    last_ = start_;
    report_(MoveEvent::tap1, 0, 0, e.timeStampUs);
  } else if (e.kind == PointerKind::move && pressed_ && !secondaryOnly) {
    const QPointF at = QPointF(start_) + (e.position - press_);
    last_ = {int(std::trunc(at.x())), int(std::trunc(at.y()))};
    report_(MoveEvent::move, last_.x(), last_.y(), e.timeStampUs);
  } else if ((e.isUp() || e.kind == PointerKind::cancel) && pressed_) {
    pressed_ = false;
    start_ = last_;
    report_(MoveEvent::end, last_.x(), last_.y(), e.timeStampUs);
  }
}

// ---- Resizable2Widget

/// One edge strip: hover shows both strips, a drag along its axis reports the new extent.
class Resizable2Widget::Strip : public RenderBox {
 public:
  Strip(Resizable2Widget *frame, bool right)
      : frame_(frame),
        right_(right),
        drag_(right ? DragRecognizer::Axis::horizontal : DragRecognizer::Axis::vertical,
              DragRecognizer::StartAt::down) {
    setHitBehavior(HitBehavior::opaque);
    drag_.onStart = [this](const GestureDetails &d) {
      press_ = d.position;
      startExtent_ = right_ ? frame_->size().width() : frame_->size().height();
    };
    drag_.onUpdate = [this](const GestureDetails &d) {
      const qreal moved = right_ ? d.position.x() - press_.x() : d.position.y() - press_.y();
      frame_->report_(right_ ? MoveEvent::width : MoveEvent::height, int(std::trunc(startExtent_ + moved)),
                      -1);
    };
    drag_.onEnd = [this](const GestureDetails &) { frame_->report_(MoveEvent::end, 0, -1); };
  }
  void handleEvent(const PointerEvent &e) override {
    if (e.kind == PointerKind::enter || e.kind == PointerKind::exit)
      frame_->setHovered(e.kind == PointerKind::enter);
    else if (e.isDown())
      drag_.addPointer(e);
  }
  bool tracksHover() const override { return true; }
  std::optional<Qt::CursorShape> cursor() const override {
    return right_ ? Qt::SizeHorCursor : Qt::SizeVerCursor;
  }

 protected:
  void performLayout() override { setSize(constraints().biggest()); }

 private:
  Resizable2Widget *frame_;
  bool right_;
  DragRecognizer drag_;
  QPointF press_;
  qreal startExtent_ = 0;
};

Resizable2Widget::Resizable2Widget(std::unique_ptr<RenderBox> child, Report report)
    : report_(std::move(report)) {
  insertChild(std::move(child));
  insertChild(std::make_unique<Strip>(this, true));
  insertChild(std::make_unique<Strip>(this, false));
}

void Resizable2Widget::setHovered(bool on) {
  if (hovered_ == on) return;
  hovered_ = on;
  markNeedsPaint();
}

void Resizable2Widget::performLayout() {
  RenderBox &child = *children()[0];
  child.layout(constraints());
  child.setOffset({});
  const QSizeF s = child.size();
  setSize(s);
  RenderBox &right = *children()[1], &bottom = *children()[2];
  right.layout(BoxConstraints::tightFor(std::min(kStrip, s.width()), s.height()));
  right.setOffset({s.width() - right.size().width(), 0});
  bottom.layout(BoxConstraints::tightFor(s.width(), std::min(kStrip, s.height())));
  bottom.setOffset({0, s.height() - bottom.size().height()});
}

qreal Resizable2Widget::computeIntrinsic(Intrinsic which, qreal extent) const {
  return children()[0]->intrinsic(which, extent);
}

void Resizable2Widget::paint(QPainter &p, QPointF offset) {
  paintChild(p, *children()[0], offset + children()[0]->offset());
  if (!hovered_) return;
  for (size_t i = 1; i < 3; ++i)
    p.fillRect(QRectF(offset + children()[i]->offset(), children()[i]->size()),
               QColor::fromRgba(kHoverColor));
}
