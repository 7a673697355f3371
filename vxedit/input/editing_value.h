#pragma once
// Small edits of a plain editing text, shared by the native mirror and the toolkit input path:
// a deletion takes a whole surrogate pair, never half of one.
#include <QString>

/// Code units Backspace removes before `at`: 2 for a surrogate pair ending there, else 1 (0 at 0).
inline int unitsBefore(const QString &t, int at) {
  if (at <= 0) return 0;
  return at >= 2 && t[at - 2].isHighSurrogate() && t[at - 1].isLowSurrogate() ? 2 : 1;
}

/// Code units Delete removes at `at`: 2 for a surrogate pair starting there, else 1 (0 at the end).
inline int unitsAfter(const QString &t, int at) {
  if (at >= t.size()) return 0;
  return at + 1 < t.size() && t[at].isHighSurrogate() && t[at + 1].isLowSurrogate() ? 2 : 1;
}
