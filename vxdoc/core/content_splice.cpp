// Putting back a stretch of a content list as it was: the markers and runs of a window of
// positions, the rest of the line left as it stands.
#include <algorithm>

#include "vxdoc/core/content.h"

bool cnodeInsideRun(const Content &c, int pos, int to) {
  int p = 0;
  for (const CNode &n : c) {
    if (p >= pos) return false;
    int w = n.width();
    if (n.isText() && pos < p + w) return to < p + w;
    p += w;
  }
  return false;
}

namespace {

// Where the elements that meet a window of positions stand in a list.
struct WindowSpan {
  size_t first = 0, end = 0;                   // the elements [first, end)
  int firstAt = 0, lastAt = 0;                 // positions where the first and the last of them begin
  bool crossLeft = false, crossRight = false;  // a run crosses the window's start, its end
};

// The elements of `c` that meet [from, to]: those that take positions inside it and the
// zero-width ones standing at either end. False when `c` ends before `to`.
bool windowSpan(const Content &c, int from, int to, WindowSpan &s) {
  int p = 0;
  size_t i = 0;
  for (; i < c.size(); ++i) {
    int w = c[i].width();
    if (w > 0 ? p + w > from : p >= from) break;
    p += w;
  }
  s.first = i;
  s.firstAt = s.lastAt = p;
  for (; i < c.size(); ++i) {
    int w = c[i].width();
    if (w > 0 ? p >= to : p > to) break;
    s.lastAt = p;
    p += w;
  }
  if (p < to) return false;
  s.end = i;
  if (s.first == s.end) return true;
  const CNode &head = c[s.first], &tail = c[s.end - 1];
  s.crossLeft = head.isText() && s.firstAt < from;
  s.crossRight = tail.isText() && s.lastAt < to && s.lastAt + tail.width() > to;
  return true;
}

}  // namespace

bool cnodeSplice(Content &c, int from, const Content &items, bool joinLeft, bool joinRight) {
  const int to = from + cnodeLength(items);
  WindowSpan s;
  if (from < 0 || !windowSpan(c, from, to, s)) return false;
  if ((joinLeft && !items.empty() && !items.front().isText()) ||
      (joinRight && !items.empty() && !items.back().isText()))
    return false;
  if (s.crossLeft != joinLeft || s.crossRight != joinRight) return false;
  // What stands in the window now, the crossing runs cut at its ends (copies of the window's
  // part of them only).
  Content now(c.begin() + s.first, c.begin() + s.end);
  const bool oneRun = s.crossLeft && s.crossRight && s.end - 1 == s.first;
  if (oneRun) {
    now.front() = CNode(c[s.first].textMid(from - s.firstAt, to - from));
  } else {
    if (s.crossLeft) now.front() = CNode(c[s.first].textMid(from - s.firstAt, -1));
    if (s.crossRight) now.back() = CNode(c[s.end - 1].textMid(0, to - s.lastAt));
  }
  if (!cnodeSameChars(now, items)) return false;
  if (std::equal(now.begin(), now.end(), items.begin(), items.end())) return true;

  // The crossing runs' parts outside the window join the first and the last item. A run that
  // crosses one end only keeps its buffer: the part in the window is overwritten in place. The
  // parts outside are never copied, so a long run costs what the window holds.
  Content repl(items);
  CNode rightPart{QString()};
  bool appendRight = false;
  if (s.crossRight) {
    CNode &run = c[s.end - 1];
    int at = oneRun ? s.firstAt : s.lastAt;
    if (oneRun || repl.empty() || (s.crossLeft && repl.size() < 2)) {
      rightPart = run.textTakeFrom(to - at);
      appendRight = true;
    } else {
      CNode kept = std::move(run);
      kept.textRemove(0, to - at);
      kept.textInsertRun(0, repl.back());
      repl.back() = std::move(kept);
    }
  }
  if (s.crossLeft) {
    CNode kept = std::move(c[s.first]);
    kept.textTruncate(from - s.firstAt);
    if (repl.empty()) repl.emplace_back(QString());
    kept.textAppend(repl.front());
    repl.front() = std::move(kept);
  }
  if (appendRight) {
    if (repl.empty()) repl.emplace_back(QString());
    repl.back().textAppend(rightPart);
  }
  c.erase(c.begin() + s.first, c.begin() + s.end);
  c.insert(c.begin() + s.first, std::make_move_iterator(repl.begin()), std::make_move_iterator(repl.end()));
  return true;
}
