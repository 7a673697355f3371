#include "vxedit/blocks/block_place.h"

#include <cmath>

#include "render/pointer_event.h"
#include "render/press_stamp.h"

BlockTapArea::BlockTapArea(OnDown onDown) : onDown_(std::move(onDown)) {
  setHitBehavior(HitBehavior::opaque);
}

void BlockTapArea::handleEvent(const PointerEvent &e) {
  if (e.kind != PointerKind::down && e.kind != PointerKind::up) return;
  // Taken before the handler runs: the caret it moves may rebuild the block and this area (with
  // any guard around it) before the event goes on to the editor, which must leave it alone.
  PressStamp::take(e.timeStampUs);
  if (e.isDown()) press(e.position, e.buttons.testFlag(Qt::RightButton));
}

void BlockTapArea::press(QPointF host, bool secondary) const {
  // The press may rebuild the block, and this area with it: the handler runs from a copy.
  const OnDown onDown = onDown_;
  if (onDown) onDown(*this, host, secondary);
}

BlockPlace::BlockPlace(std::unique_ptr<RenderBox> block, Side left, Side right, bool fills)
    : leftW_(left.width), rightW_(right.width), fills_(fills) {
  left_ = left.area.get();
  right_ = right.area.get();
  if (left.area) insertChild(std::move(left.area));
  block_ = insertChild(std::move(block));
  if (right.area) insertChild(std::move(right.area));
}

void BlockPlace::performLayout() {
  const BoxConstraints &c = constraints();
  const bool bounded = std::isfinite(c.maxWidth);
  auto fixedOf = [](const RenderBox *a, qreal w) { return a && w >= 0 ? w : 0; };
  const qreal fixed = fixedOf(left_, leftW_) + fixedOf(right_, rightW_);
  const qreal room = bounded ? std::max<qreal>(0, c.maxWidth - fixed) : kInfinity;
  // A block that does not fill chooses its own width, as in a row.
  block_->layout(fills_ && bounded ? BoxConstraints{room, room, 0, c.maxHeight}
                                   : BoxConstraints{0, kInfinity, 0, c.maxHeight});
  const QSizeF b = block_->size();
  const int shares = int(left_ && leftW_ < 0) + int(right_ && rightW_ < 0);
  const qreal share = bounded && shares > 0 ? std::max<qreal>(0, room - b.width()) / shares : 0;
  qreal x = 0;
  auto side = [&](RenderBox *a, qreal w) {
    if (!a) return;
    const qreal width = w >= 0 ? w : share;
    a->layout(BoxConstraints::tightFor(width, b.height()));
    a->setOffset({x, 0});
    x += width;
  };
  side(left_, leftW_);
  block_->setOffset({x, 0});
  x += b.width();
  side(right_, rightW_);
  reach_ = x;
  setSize(c.constrain({x, b.height()}));
}

QMarginsF BlockPlace::overflow() const {
  return {0, 0, std::max<qreal>(0, reach_ - size().width()), 0};
}

qreal BlockPlace::computeIntrinsic(Intrinsic which, qreal extent) const {
  const qreal fixed = (left_ && leftW_ > 0 ? leftW_ : 0) + (right_ && rightW_ > 0 ? rightW_ : 0);
  if (isWidth(which)) return block_->intrinsic(which, extent) + fixed;
  return block_->intrinsic(which, std::max<qreal>(0, extent - fixed));
}
