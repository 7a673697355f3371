#include "coui/co_colored_box.h"

#include <algorithm>

CoColoredBox::CoColoredBox(QColor color, std::optional<QMarginsF> padding, std::unique_ptr<RenderBox> child)
    : RenderProxyBox(std::move(child)), color_(color), padding_(padding) {
  setHitBehavior(HitBehavior::translucent);
}

void CoColoredBox::setColor(QColor c) {
  if (color_ == c) return;
  color_ = c;
  markNeedsPaint();
}

void CoColoredBox::setPadding(const std::optional<QMarginsF> &p) {
  if (padding_ == p) return;
  padding_ = p;
  markNeedsPaint();
}

QRectF CoColoredBox::fillRect(QPointF offset) const {
  if (!padding_) return QRectF(offset, size());
  const QMarginsF &m = *padding_;
  return QRectF(offset.x() + m.left(), offset.y() + m.top(), size().width() - m.right(),
                size().height() - m.bottom());
}

QMarginsF CoColoredBox::overflow() const {
  if (!padding_) return {};
  return QMarginsF(0, 0, std::max<qreal>(0, padding_->left() - padding_->right()),
                   std::max<qreal>(0, padding_->top() - padding_->bottom()));
}

void CoColoredBox::paint(QPainter &p, QPointF offset) {
  if (size().width() > 0 && size().height() > 0) p.fillRect(fillRect(offset), color_);
  RenderProxyBox::paint(p, offset);
}

CustomDraw::CustomDraw(DrawFn onDraw, std::unique_ptr<RenderBox> child)
    : RenderProxyBox(std::move(child)), onDraw_(std::move(onDraw)) {
  setHitBehavior(HitBehavior::opaque);
}

void CustomDraw::paint(QPainter &p, QPointF offset) {
  if (size().width() > 0 && size().height() > 0 && onDraw_) onDraw_(p, offset, *this);
  RenderProxyBox::paint(p, offset);
}
