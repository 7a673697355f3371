#pragma once
// Times on the wire: whole epoch seconds, read as local date-times.
#include <QDateTime>

// The local date-time of `sec` seconds after the epoch. Throws WireRangeError when the instant
// lies beyond 8,640,000,000,000,000 ms either side of the epoch.
QDateTime timeFromEpochSec(qint64 sec);
// Whole seconds since the epoch, truncated toward zero (-0.5 s gives 0). Throws
// std::invalid_argument for an invalid (unset) date-time rather than inventing one.
qint64 timeToEpochSec(const QDateTime &t);
// The epoch instant as local time: the mark of a time not yet known.
const QDateTime &time0();
// 2000-01-01 00:00 local: what a missing chat sync time reads as.
QDateTime time2000Local();
// 1990-01-01 00:00 local: what a post without creation time reads as.
QDateTime time1990Local();
