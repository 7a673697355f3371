#include "cobase/clock.h"

#include <qcoro/qcorosignal.h>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

struct ManualState {
  bool on = false;
  qint64 now = 0;
  quint64 nextOrder = 0;
  std::vector<CoTimer *> armed;  // timers waiting for their deadline
};

ManualState &manual() {
  static ManualState s;
  return s;
}

void disarm(CoTimer *t) {
  auto &a = manual().armed;
  a.erase(std::remove(a.begin(), a.end(), t), a.end());
}

}  // namespace

qint64 CoClock::nowMs() {
  return manual().on ? manual().now : QDateTime::currentMSecsSinceEpoch();
}

void CoClock::setManual(qint64 startMs) {
  manual().on = true;
  manual().now = startMs;
}

void CoClock::setReal() {
  for (CoTimer *t : manual().armed) t->deadline_ = -1;
  manual().armed.clear();
  manual().on = false;
}

bool CoClock::isManual() {
  return manual().on;
}

void CoClock::advance(qint64 ms) {
  auto &s = manual();
  Q_ASSERT(s.on);
  const qint64 target = s.now + ms;
  for (;;) {
    auto due = std::min_element(s.armed.begin(), s.armed.end(), [](CoTimer *a, CoTimer *b) {
      return a->deadline_ != b->deadline_ ? a->deadline_ < b->deadline_ : a->order_ < b->order_;
    });
    if (due == s.armed.end() || (*due)->deadline_ > target) break;
    CoTimer *t = *due;
    s.now = std::max(s.now, t->deadline_);
    t->fire();
  }
  s.now = target;
}

CoTimer::CoTimer(QObject *parent) : QObject(parent) {}

CoTimer::~CoTimer() {
  disarm(this);
}

void CoTimer::start(int ms) {
  stop();
  interval_ = ms;
  if (CoClock::isManual()) {
    deadline_ = CoClock::nowMs() + ms;
    order_ = manual().nextOrder++;
    manual().armed.push_back(this);
    return;
  }
  if (!real_) {
    real_ = new QTimer(this);
    connect(real_, &QTimer::timeout, this, &CoTimer::fire);
  }
  real_->setSingleShot(single_);
  real_->start(ms);
}

void CoTimer::stop() {
  if (real_) real_->stop();
  if (deadline_ >= 0) {
    disarm(this);
    deadline_ = -1;
  }
}

bool CoTimer::isActive() const {
  return deadline_ >= 0 || (real_ && real_->isActive());
}

void CoTimer::fire() {
  if (deadline_ >= 0) {
    disarm(this);
    deadline_ = -1;
    if (!single_) start(interval_);
  }
  emit timeout();
}

void CoTimer::singleShot(int ms, QObject *context, std::function<void()> fn) {
  auto *t = new CoTimer();
  t->setSingleShot(true);
  QPointer<QObject> ctx(context);
  const bool bound = context != nullptr;
  connect(t, &CoTimer::timeout, t, [t, ctx, bound, fn = std::move(fn)] {
    t->deleteLater();
    if (!bound || ctx) fn();
  });
  if (context)
    connect(context, &QObject::destroyed, t, [t] {
      t->stop();
      t->deleteLater();
    });
  t->start(ms);
}

QCoro::Task<> CoTimer::delay(int ms) {
  CoTimer timer;
  timer.setSingleShot(true);
  auto fired = qCoro(&timer, &CoTimer::timeout);
  timer.start(ms);
  co_await fired;
}
