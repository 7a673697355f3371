#include "vxedit/overlay/edit_tool_fade.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QWidget>
#include <algorithm>

VxeEditToolFade::VxeEditToolFade(QWidget *bar, std::function<bool(bool)> inUse)
    : QObject(bar), effect_(new QGraphicsOpacityEffect(bar)), inUse_(std::move(inUse)) {
  bar->setGraphicsEffect(effect_);
  bar->installEventFilter(this);
  connect(&start_, &CoAnimation::changed, this, [this] { apply(); });
  connect(&enter_, &CoAnimation::changed, this, [this] { apply(); });
  start_.setValue(0);
  start_.forward();
}

double VxeEditToolFade::opacity() const {
  const double v = current_->value();
  return current_ == &start_ ? v : kDimmed + (1 - kDimmed) * v;
}

void VxeEditToolFade::apply() {
  effect_->setOpacity(opacity());
}

void VxeEditToolFade::refresh() {
  const double from = std::clamp((opacity() - kDimmed) / (1 - kDimmed), 0.0, 1.0);
  start_.stop();
  current_ = &enter_;
  enter_.setValue(from);
  if (inUse_(hovered_))
    enter_.forward();
  else
    enter_.reverse();
}

bool VxeEditToolFade::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    hovered_ = event->type() == QEvent::Enter;
    // The line under the mouse changes with the move that left the bar: ask after it.
    QMetaObject::invokeMethod(this, &VxeEditToolFade::refresh, Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}
