#pragma once
// Time stamps of pointer events, and the one process-wide stamp of the last press that some
// handler took: a handler that takes a press records its stamp, and another handler that sees
// the same press (the event with that stamp) leaves it alone. The divider drag handles and the
// editor's click guards share it.
#include <QtGlobal>

class PressStamp {
 public:
  /// A fresh event stamp in microseconds of CoClock: the clock's milliseconds × 1000, plus one
  /// for each earlier event in the same millisecond, so no two events share one.
  static qint64 next();
  /// The stamp of the press last taken; 0 while none was.
  static qint64 lastTaken();
  /// Records that the press with `stampUs` was taken.
  static void take(qint64 stampUs);
  /// Whether the press with `stampUs` was already taken by a handler. A stamp under one
  /// millisecond never counts as taken (synthetic events carry 0).
  static bool isTaken(qint64 stampUs);
};
