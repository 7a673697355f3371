#include "coui/wheel_accel.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>

#include "cobase/clock.h"
#include "cobase/utils.h"
#include "coui/co_animation.h"
#include "render/press_stamp.h"
#include "render/render_host.h"

namespace {

struct Shared {
  std::optional<qint64> lastTs;  // CoClock ms of the last accelerated scroll; first use sets it
  qreal lastTarget = 0;
  const WheelScrollTarget *lastController = nullptr;
  bool userScrollAllowed = false;
};

Shared &shared() {
  static Shared s;
  return s;
}

// Sets userScrollAllowed for the duration of one handler, also when the step throws.
struct AllowUserScroll {
  AllowUserScroll() { shared().userScrollAllowed = true; }
  ~AllowUserScroll() { shared().userScrollAllowed = false; }
};

}  // namespace

bool WheelAccel::userScrollAllowed() {
  return shared().userScrollAllowed;
}

void WheelAccel::pointerDown(bool down) {
  shared().userScrollAllowed = down;
}

qreal WheelAccel::lastTarget() {
  return shared().lastTarget;
}

void WheelAccel::reset() {
  shared() = Shared{};
}

void WheelAccel::wheel(WheelScrollTarget &t, qreal delta, qint64 stampUs, int multiplier,
                       const IgnoreTsFn &ignore) {
  AllowUserScroll allow;
  step(t, delta, stampUs, true, multiplier, ignore);
}

void WheelAccel::trackpad(WheelScrollTarget &t, qreal panDeltaY, qint64 stampUs, int multiplier,
                          const IgnoreTsFn &ignore) {
  const qreal d = panDeltaY * 2;
  std::printf("track update - %s\n", qPrintable(realText(d)));
  std::fflush(stdout);
  AllowUserScroll allow;
  step(t, -d, stampUs, false, multiplier, ignore);
}

void WheelAccel::step(WheelScrollTarget &t, qreal delta, qint64 stampUs, bool animate, int multiplier,
                      const IgnoreTsFn &ignore) {
  if (ignore) {
    if (const std::optional<qint64> since = ignore(); since && stampUs < *since) return;
  }
  Shared &s = shared();
  const qint64 now = CoClock::nowMs();
  if (!s.lastTs) s.lastTs = now;
  const bool follows = now - *s.lastTs < kWindowMs && s.lastController == &t;
  const qreal base = follows ? s.lastTarget : t.position();
  qreal target = base + delta * multiplier;
  target = delta > 0 ? std::min(target, t.maxExtent()) : std::max<qreal>(target, 0);
  if (animate)
    t.animateTo(target, kWindowMs);
  else
    t.jumpTo(target);
  s.lastTarget = target;
  s.lastController = &t;
  s.lastTs = now;
}

namespace {

/// The vertical scroll bar of a Qt scroll area as a target, with its animation.
class ScrollBarTarget : public QObject, public WheelScrollTarget {
 public:
  ScrollBarTarget(QAbstractScrollArea *area, int multiplier, IgnoreTsFn ignore)
      : QObject(area), area_(area), multiplier_(multiplier), ignore_(std::move(ignore)) {
    area->viewport()->installEventFilter(this);
  }
  qreal position() const override { return area_->verticalScrollBar()->value(); }
  qreal maxExtent() const override { return area_->verticalScrollBar()->maximum(); }
  void animateTo(qreal target, int ms) override {
    // On the project clock, so the scroll follows CoClock like every other animation.
    anim_ = std::make_unique<CoAnimation>(ms, ms);
    connect(anim_.get(), &CoAnimation::changed, this, [this, from = position(), target, a = anim_.get()] {
      setBar(from + (target - from) * a->value());
    });
    anim_->forward();
  }
  void jumpTo(qreal target) override {
    anim_.reset();
    setBar(target);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        WheelAccel::pointerDown(true);
        break;
      case QEvent::MouseButtonRelease:
        WheelAccel::pointerDown(false);
        break;
      case QEvent::Wheel: {
        auto *w = static_cast<QWheelEvent *>(e);
        const qint64 stamp = PressStamp::next();
        if (w->phase() != Qt::NoScrollPhase && !w->pixelDelta().isNull())
          WheelAccel::trackpad(*this, w->pixelDelta().y(), stamp, multiplier_, ignore_);
        else
          WheelAccel::wheel(*this, -w->angleDelta().y() / 120.0 * RenderHost::kWheelNotchPx, stamp,
                            multiplier_, ignore_);
        return true;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  QAbstractScrollArea *area_;
  int multiplier_;
  IgnoreTsFn ignore_;
  void setBar(qreal v) { area_->verticalScrollBar()->setValue(qRound(v)); }

  std::unique_ptr<CoAnimation> anim_;
};

}  // namespace

void wheelAccel(QAbstractScrollArea *area, int multiplier, IgnoreTsFn ignoreTsCb) {
  new ScrollBarTarget(area, multiplier, std::move(ignoreTsCb));
}

WheelAccelBox::WheelAccelBox(WheelScrollTarget *target, int multiplier, IgnoreTsFn ignoreTsCb,
                             std::unique_ptr<RenderBox> child)
    : RenderProxyBox(std::move(child)),
      target_(target),
      multiplier_(multiplier),
      ignore_(std::move(ignoreTsCb)) {
  setHitBehavior(HitBehavior::opaque);
}

void WheelAccelBox::handleEvent(const PointerEvent &e) {
  switch (e.kind) {
    case PointerKind::down:
      WheelAccel::pointerDown(true);
      break;
    case PointerKind::up:
    case PointerKind::cancel:
      WheelAccel::pointerDown(false);
      break;
    case PointerKind::scroll:
      WheelAccel::wheel(*target_, e.scrollDelta.y(), e.timeStampUs, multiplier_, ignore_);
      e.handled = true;
      break;
    case PointerKind::panZoom:
      WheelAccel::trackpad(*target_, e.panDelta.y(), e.timeStampUs, multiplier_, ignore_);
      e.handled = true;
      break;
    default:
      break;
  }
}
