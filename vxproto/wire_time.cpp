#include "vxproto/wire_time.h"

#include "vxproto/wire_error.h"

#include <stdexcept>

namespace {
constexpr qint64 kMaxMs = 8'640'000'000'000'000;
}

QDateTime timeFromEpochSec(qint64 sec) {
  if (sec > kMaxMs / 1000 || sec < -kMaxMs / 1000)
    throw WireRangeError("time " + std::to_string(sec) + " s is out of range");
  return QDateTime::fromMSecsSinceEpoch(sec * 1000);
}

qint64 timeToEpochSec(const QDateTime &t) {
  if (!t.isValid()) throw std::invalid_argument("a date-time to send is not set");
  // Microseconds divided by 1000 twice, each truncating toward zero, is milliseconds / 1000.
  return t.toMSecsSinceEpoch() / 1000;
}

const QDateTime &time0() {
  static const QDateTime t = QDateTime::fromMSecsSinceEpoch(0);
  return t;
}

QDateTime time2000Local() {
  return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

QDateTime time1990Local() {
  return QDateTime(QDate(1990, 1, 1), QTime(0, 0));
}
