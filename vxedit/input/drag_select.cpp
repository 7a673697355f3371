#include "vxedit/input/drag_select.h"

#include <QLineF>

#include "cobase/clock.h"

DragSelect::DragSelect(Hooks hooks) : hooks_(std::move(hooks)), timer_(std::make_unique<CoTimer>()) {
  timer_->setSingleShot(true);
  QObject::connect(timer_.get(), &CoTimer::timeout, timer_.get(), [this] { apply(); });
}
DragSelect::~DragSelect() = default;

void DragSelect::start(QPointF global, qint64 stampUs) {
  if (hooks_.ignoresStart && hooks_.ignoresStart(stampUs)) return;
  if (hooks_.docGestures && !hooks_.docGestures()) return;
  if (hooks_.focus) hooks_.focus();
  start_ = global;
  last_.reset();
}

void DragSelect::update(QPointF global, qint64 stampUs) {
  if (hooks_.docGestures && !hooks_.docGestures()) return;
  last_ = Update{global, stampUs};
  if (!timer_->isActive()) timer_->start(kThrottleMs);
}

void DragSelect::end() {
  if (timer_->isActive()) flush();
  start_.reset();
}

void DragSelect::flush() {
  timer_->stop();
  apply();
}

bool DragSelect::throttling() const {
  return timer_->isActive();
}

std::optional<QPointF> DragSelect::lastPoint() const {
  if (!last_) return std::nullopt;
  return last_->global;
}

void DragSelect::apply() {
  if (!last_) return;
  const Update u = *last_;
  if (hooks_.docGestures && !hooks_.docGestures()) return;
  if (hooks_.ignoresUpdate && hooks_.ignoresUpdate(u.stampUs)) return;
  try {
    if (start_) {
      if (QLineF(*start_, u.global).length() < kDeadZonePx) return;
      hooks_.selectPositionAt(*start_, std::nullopt);
      start_.reset();
    }
    hooks_.selectPositionAt(std::nullopt, u.global);
  } catch (const std::exception &e) {
    if (hooks_.onError) hooks_.onError(e);
  }
}
