#include "render/press_stamp.h"

#include "cobase/clock.h"

namespace {
qint64 lastIssued = 0;
qint64 lastTakenStamp = 0;
}  // namespace

qint64 PressStamp::next() {
  // Events within one millisecond count up in microseconds; a clock set back starts afresh.
  const qint64 base = CoClock::nowMs() * 1000;
  lastIssued = lastIssued >= base && lastIssued < base + 999 ? lastIssued + 1 : base;
  return lastIssued;
}

qint64 PressStamp::lastTaken() {
  return lastTakenStamp;
}

void PressStamp::take(qint64 stampUs) {
  lastTakenStamp = stampUs;
}

bool PressStamp::isTaken(qint64 stampUs) {
  return stampUs / 1000 != 0 && stampUs == lastTakenStamp;
}
