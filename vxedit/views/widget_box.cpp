#include "vxedit/views/widget_box.h"

#include <cmath>

#include "render/render_host.h"

WidgetBox::WidgetBox(QWidget *widget, std::function<qreal(qreal)> heightFor)
    : widget_(widget), heightFor_(std::move(heightFor)) {
  Q_ASSERT(widget_ && heightFor_);
}

WidgetBox::~WidgetBox() {
  if (widget_) widget_->hide();
}

void WidgetBox::performLayout() {
  const BoxConstraints &c = constraints();
  const qreal w = std::isfinite(c.maxWidth) ? c.maxWidth : c.minWidth;
  setSize(c.constrain({w, widget_ ? heightFor_(w) : 0}));
}

QSizeF WidgetBox::computeDryLayout(const BoxConstraints &c) const {
  const qreal w = std::isfinite(c.maxWidth) ? c.maxWidth : c.minWidth;
  return c.constrain({w, widget_ ? heightFor_(w) : 0});
}

qreal WidgetBox::computeIntrinsic(Intrinsic which, qreal extent) const {
  if (isWidth(which) || !widget_) return 0;
  return heightFor_(extent);
}

void WidgetBox::paint(QPainter &, QPointF) {
  RenderHost *h = host();
  if (!widget_ || !h) return;
  if (widget_->parentWidget() != h) widget_->setParent(h);
  const QPointF at = localToHost({});
  const QRect place(at.toPoint(), QSize(int(std::ceil(size().width())), int(std::ceil(size().height()))));
  if (widget_->geometry() != place) widget_->setGeometry(place);
  if (!widget_->isVisible()) widget_->show();
}
