#include "coui/co_animation.h"

#include <algorithm>
#include <cmath>

namespace {

double bezier(double p1, double p2, double t) {
  const double u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

constexpr int kFrameMs = 16;

}  // namespace

double CoCubic::transform(double t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // x(s) is monotonic on 0..1, so bisection finds the s whose x is t.
  double lo = 0, hi = 1;
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2;
    (bezier(a, c, mid) < t ? lo : hi) = mid;
  }
  return bezier(b, d, (lo + hi) / 2);
}

CoAnimation::CoAnimation(int forwardMs, int reverseMs, QObject *parent)
    : QObject(parent), forwardMs_(forwardMs), reverseMs_(reverseMs) {
  tick_.setSingleShot(true);
  connect(&tick_, &CoTimer::timeout, this, &CoAnimation::onTick);
}

void CoAnimation::forward() {
  run(1, forwardMs_, Status::forward);
}

void CoAnimation::reverse() {
  run(0, reverseMs_, Status::reverse);
}

void CoAnimation::setValue(double v) {
  tick_.stop();
  value_ = std::clamp(v, 0.0, 1.0);
  emit changed();
  setStatus(value_ == 0 ? Status::dismissed : Status::completed);
}

void CoAnimation::run(double target, int fullMs, Status running) {
  from_ = value_;
  target_ = target;
  startMs_ = CoClock::nowMs();
  // A run that starts part way takes the matching share of the full duration.
  spanMs_ = std::llround(std::abs(target - value_) * fullMs);
  setStatus(running);
  if (spanMs_ <= 0) {
    onTick();
    return;
  }
  nextFrame(0);
}

void CoAnimation::nextFrame(qint64 elapsed) {
  // The last frame falls exactly on the end, so a run always finishes on time.
  tick_.start(int(std::min<qint64>(kFrameMs, spanMs_ - elapsed)));
}

void CoAnimation::onTick() {
  const qint64 elapsed = CoClock::nowMs() - startMs_;
  const double t = spanMs_ <= 0 ? 1.0 : std::min(1.0, double(elapsed) / double(spanMs_));
  value_ = from_ + (target_ - from_) * t;
  emit changed();
  if (t < 1) {
    nextFrame(elapsed);
    return;
  }
  tick_.stop();
  setStatus(target_ == 0 ? Status::dismissed : Status::completed);
}

void CoAnimation::setStatus(Status s) {
  if (s == status_) return;
  status_ = s;
  emit statusChanged(s);
}
