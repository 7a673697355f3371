#include "coui/measure_size.h"

#include "render/render_host.h"

MeasureSize::MeasureSize(std::function<void(QSizeF)> onChange, std::unique_ptr<RenderBox> child)
    : RenderProxyBox(std::move(child)), onChange_(std::move(onChange)) {
  Q_ASSERT(this->child());
}

void MeasureSize::performLayout() {
  RenderProxyBox::performLayout();
  const QSizeF now = size();
  // Outside a host there is no frame to report after: the first layout in one reports.
  if (reported_ == now || !host()) return;
  reported_ = now;
  host()->addPostFrameCallback([self = BoxPtr<MeasureSize>(this), now] {
    if (self && self->onChange_) self->onChange_(now);
  });
}

MeasurePos::MeasurePos(std::function<void(QPointF)> onPosition, std::unique_ptr<RenderBox> child)
    : RenderProxyBox(std::move(child)), onPosition_(std::move(onPosition)) {}

void MeasurePos::paint(QPainter &p, QPointF offset) {
  if (onPosition_) onPosition_(offset);
  RenderProxyBox::paint(p, offset);
}
