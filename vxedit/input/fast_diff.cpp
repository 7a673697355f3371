#include "vxedit/input/fast_diff.h"

#include <algorithm>

QString DiffResult::toString() const {
  return QString("DiffResult[%1, \"%2\", \"%3\"]").arg(start).arg(removed, inserted);
}

DiffResult fastDiff(const QString &oldText, const QString &newText, int cursor) {
  const int oldLen = int(oldText.size());
  const int newLen = int(newText.size());
  const int diff = newLen - oldLen;
  cursor = std::clamp(cursor, 0, newLen);
  const int floor = std::max(cursor - diff, 0);
  int end = oldLen;
  // The index check guards a caret the platform placed before the start of a shortened text.
  while (end > floor && diff + end - 1 >= 0 && oldText[end - 1] == newText[diff + end - 1]) --end;
  const int limit = std::min({newLen > oldLen ? cursor - diff : cursor, oldLen, newLen});
  int start = 0;
  while (start < limit && oldText[start] == newText[start]) ++start;
  DiffResult r;
  r.start = start;
  if (start < end) r.removed = oldText.mid(start, end - start);
  const int insEnd = diff + end;
  if (insEnd > start) r.inserted = newText.mid(start, insEnd - start);
  return r;
}
