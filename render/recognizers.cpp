#include "render/recognizers.h"

#include <QLineF>
#include <cmath>
#include <utility>

#include "cobase/clock.h"
#include "render/pointer_router.h"

namespace {
qreal distance(QPointF a, QPointF b) {
  return QLineF(a, b).length();
}

/// Calls a callback from a copy: the owner may destroy the recogniser, and the callback with it,
/// inside the call.
template <class Fn, class... Args>
void runCallback(const Fn &fn, Args &&...args) {
  if (Fn copy = fn) copy(std::forward<Args>(args)...);
}
}  // namespace

int newPointerId() {
  static int last = 0;
  return ++last;
}

void routePointer(const PointerEvent &e) {
  PointerRouter::g().route(e);
  if (e.isDown()) GestureArena::g().close(e.pointer);
  if (e.isUp()) GestureArena::g().sweep(e.pointer);
}

// ---- GestureRecognizer ----

GestureRecognizer::~GestureRecognizer() {
  PointerRouter::g().removeOwner(this);
  GestureArena::g().removeMember(this);
}

void GestureRecognizer::addPointer(const PointerEvent &down) {
  if (isPointerAllowed(down)) pointerAdded(down);
}

bool GestureRecognizer::isPointerAllowed(const PointerEvent &down) const {
  return down.buttons == Qt::LeftButton;
}

void GestureRecognizer::startTracking(const PointerEvent &down) {
  origins_[down.pointer] = down.position - down.localPosition;
  PointerRouter::g().addRoute(down.pointer, this, [this](const PointerEvent &e) {
    auto it = origins_.find(e.pointer);
    if (it != origins_.end()) handlePointer(e.at(it->second));
  });
  GestureArena::g().add(down.pointer, this);
}

void GestureRecognizer::stopTracking(int pointer) {
  origins_.erase(pointer);
  PointerRouter::g().removeRoute(pointer, this);
}

void GestureRecognizer::resolvePointer(int pointer, bool accepted) {
  GestureArena::g().resolve(pointer, this, accepted);
}

GestureDetails GestureRecognizer::details(const PointerEvent &e) const {
  return {e.position, e.localPosition, {}, e.buttons, e.timeStampUs};
}

// ---- TapRecognizer ----

bool TapRecognizer::isPointerAllowed(const PointerEvent &down) const {
  if (pointer_) return false;
  if (down.buttons == Qt::LeftButton) return onTap || onTapDown || onTapUp || onTapCancel;
  if (down.buttons == Qt::RightButton) return onSecondaryTap || onSecondaryTapDown || onSecondaryTapUp;
  return false;
}

void TapRecognizer::pointerAdded(const PointerEvent &down) {
  reset();
  pointer_ = down.pointer;
  down_ = down;
  startTracking(down);
}

void TapRecognizer::handlePointer(const PointerEvent &e) {
  const bool movedAway = e.kind == PointerKind::move &&
                         (e.buttons != down_.buttons || distance(e.position, down_.position) > kTouchSlop);
  if (movedAway || e.kind == PointerKind::cancel) {
    if (won_)
      rejectGesture(pointer_);  // the arena has already been decided: give up on our own
    else
      resolvePointer(pointer_, false);
  } else if (e.isUp()) {
    up_ = e;
    stopTracking(pointer_);
    checkUp();
  }
}

void TapRecognizer::acceptGesture(int pointer) {
  if (pointer != pointer_ || won_) return;
  won_ = true;
  const auto alive = lifetime();
  const GestureCallback down = down_.buttons == Qt::LeftButton ? onTapDown : onSecondaryTapDown;
  if (down) down(details(down_));
  if (!alive.expired()) checkUp();
}

void TapRecognizer::checkUp() {
  if (!won_ || !up_) return;
  const bool primary = down_.buttons == Qt::LeftButton;
  const GestureDetails d = details(*up_);
  const GestureCallback up = primary ? onTapUp : onSecondaryTapUp;
  const std::function<void()> tap = primary ? onTap : onSecondaryTap;
  reset();
  const auto alive = lifetime();
  if (up) up(d);
  if (tap && !alive.expired()) tap();
}

void TapRecognizer::rejectGesture(int pointer) {
  if (pointer != pointer_) return;
  stopTracking(pointer_);
  reset();
  runCallback(onTapCancel);
}

void TapRecognizer::reset() {
  pointer_ = 0;
  won_ = false;
  up_.reset();
}

// ---- TimedRecognizer ----

TimedRecognizer::TimedRecognizer() : timer_(std::make_unique<CoTimer>()) {
  timer_->setSingleShot(true);
  QObject::connect(timer_.get(), &CoTimer::timeout, [this] { timerFired(); });
}

TimedRecognizer::~TimedRecognizer() = default;

void TimedRecognizer::startTimer(int ms) {
  timer_->start(ms);
}

void TimedRecognizer::stopTimer() {
  timer_->stop();
}

// ---- DoubleTapRecognizer ----

DoubleTapRecognizer::~DoubleTapRecognizer() {
  if (firstTap_) GestureArena::g().release(firstTap_->pointer);
}

bool DoubleTapRecognizer::isPointerAllowed(const PointerEvent &down) const {
  return down.buttons == Qt::LeftButton && onDoubleTap;
}

void DoubleTapRecognizer::pointerAdded(const PointerEvent &down) {
  if (firstTap_ && distance(down.position, firstTap_->position) > kDoubleTapSlop) reset();
  downs_[down.pointer] = down.position;
  startTracking(down);
}

void DoubleTapRecognizer::handlePointer(const PointerEvent &e) {
  const int p = e.pointer;
  if (e.kind == PointerKind::cancel ||
      (e.kind == PointerKind::move && distance(e.position, downs_[p]) > kTouchSlop)) {
    resolvePointer(p, false);
    return;
  }
  if (!e.isUp()) return;
  stopTracking(p);
  downs_.erase(p);
  if (!firstTap_) {
    firstTap_ = e;
    GestureArena::g().hold(p);
    startTimer(kDoubleTapTimeoutMs);
    return;
  }
  const int first = firstTap_->pointer;
  firstTap_.reset();
  stopTimer();
  resolvePointer(p, true);
  resolvePointer(first, true);
  GestureArena::g().release(first);
  runCallback(onDoubleTap);
}

void DoubleTapRecognizer::rejectGesture(int pointer) {
  stopTracking(pointer);
  downs_.erase(pointer);
  if (firstTap_ && (firstTap_->pointer == pointer || downs_.empty())) reset();
}

void DoubleTapRecognizer::reset() {
  stopTimer();
  std::vector<int> pending;
  for (auto &[p, pos] : downs_) pending.push_back(p);
  downs_.clear();
  for (int p : pending) {
    stopTracking(p);
    resolvePointer(p, false);
  }
  if (firstTap_) {
    const int first = firstTap_->pointer;
    firstTap_.reset();
    resolvePointer(first, false);
    GestureArena::g().release(first);
  }
}

// ---- LongPressRecognizer ----

void LongPressRecognizer::pointerAdded(const PointerEvent &down) {
  if (pointer_) return;
  pointer_ = down.pointer;
  down_ = down;
  accepted_ = false;
  startTracking(down);
  startTimer(kLongPressTimeoutMs);
}

void LongPressRecognizer::handlePointer(const PointerEvent &e) {
  const bool movedAway =
      e.kind == PointerKind::move && !accepted_ && distance(e.position, down_.position) > kTouchSlop;
  if (movedAway || e.kind == PointerKind::cancel || (e.isUp() && !accepted_)) {
    giveUp();
  } else if (e.isUp()) {
    giveUp();
    runCallback(onLongPressEnd, details(e));
  }
}

void LongPressRecognizer::giveUp() {
  const int p = pointer_;
  rejectGesture(p);
  resolvePointer(p, false);  // no-op when the arena is already decided
}

void LongPressRecognizer::timerFired() {
  if (!pointer_) return;
  accepted_ = true;
  const auto alive = lifetime();
  resolvePointer(pointer_, true);  // the losers' cancel callbacks may destroy this recogniser
  if (alive.expired() || !accepted_) return;
  runCallback(onLongPress, details(down_));
}

void LongPressRecognizer::rejectGesture(int pointer) {
  if (pointer != pointer_) return;
  stopTimer();
  stopTracking(pointer);
  pointer_ = 0;
  accepted_ = false;
}

// ---- DragRecognizer ----

void DragRecognizer::pointerAdded(const PointerEvent &down) {
  if (pointer_) return;
  pointer_ = down.pointer;
  down_ = last_ = down;
  accepted_ = false;
  startTracking(down);
}

bool DragRecognizer::pastSlop(QPointF moved) const {
  switch (axis_) {
    case Axis::vertical:
      return std::abs(moved.y()) > kMouseDragSlop;
    case Axis::horizontal:
      return std::abs(moved.x()) > kMouseDragSlop;
    case Axis::free:
      return std::hypot(moved.x(), moved.y()) > kMousePanSlop;
  }
  return false;
}

void DragRecognizer::handlePointer(const PointerEvent &e) {
  if (e.kind == PointerKind::move) {
    if (accepted_) {
      GestureDetails d = details(e);
      d.delta = e.position - last_.position;
      if (axis_ == Axis::vertical) d.delta.setX(0);
      if (axis_ == Axis::horizontal) d.delta.setY(0);
      last_ = e;
      runCallback(onUpdate, d);
    } else if (pastSlop(e.position - down_.position)) {
      last_ = e;
      resolvePointer(pointer_, true);
    }
    return;
  }
  if (!e.isUp() && e.kind != PointerKind::cancel) return;
  const bool wasAccepted = accepted_;
  const int p = pointer_;
  stopTracking(p);
  pointer_ = 0;
  accepted_ = false;
  if (!wasAccepted) {
    resolvePointer(p, false);
  } else if (e.isUp()) {
    runCallback(onEnd, details(e));
  } else {
    runCallback(onCancel);
  }
}

void DragRecognizer::acceptGesture(int pointer) {
  if (pointer != pointer_ || accepted_) return;
  accepted_ = true;
  start();
}

void DragRecognizer::start() {
  const PointerEvent &from = startAt_ == StartAt::down ? down_ : last_;
  const GestureDetails d = details(from);
  const auto alive = lifetime();
  runCallback(onStart, d);
  if (alive.expired()) return;
  if (last_.position != from.position) {
    GestureDetails u = details(last_);
    u.delta = last_.position - from.position;
    runCallback(onUpdate, u);
  }
}

void DragRecognizer::rejectGesture(int pointer) {
  if (pointer != pointer_) return;
  stopTracking(pointer);
  pointer_ = 0;
  accepted_ = false;
}
