#include "vxdoc/records/restore_window.h"

#include <algorithm>

#include "vxdoc/core/char_cursor.h"

namespace {

// Appends the text of the positions [from, to) of `c`, which all stand in runs.
void appendText(QString &out, const Content &c, int from, int to) {
  int p = 0;
  for (const CNode &n : c) {
    if (p >= to) break;
    int w = n.width();
    if (n.isText() && p + w > from) {
      int a = std::max(from - p, 0), b = std::min(to - p, w);
      n.textParts(a, b, [&](QStringView v) { out += v; });
    }
    p += w;
  }
}

}  // namespace

bool cnodeSameCharsAs(const Content &items, std::span<const ContentStretch> parts) {
  CharCursor y{items};
  for (const ContentStretch &s : parts) {
    int p = 0;
    for (const CNode &n : *s.content) {
      if (p >= s.to) break;
      const int w = n.width();
      if (w > 0 && p + w > s.from) {
        if (n.isText()) {
          int a = std::max(s.from - p, 0), b = std::min(s.to - p, w);
          while (a < b) {
            if (!y.settle() || !items[y.i].isText()) return false;
            int k = std::min(items[y.i].width() - y.off, b - a);
            if (!cnodeTextEqual(items[y.i], y.off, n, a, k)) return false;
            y.off += k;
            a += k;
          }
        } else {
          if (!y.settle() || !(items[y.i] == n)) return false;
          ++y.i, y.off = 0;
        }
      }
      p += w;
    }
  }
  return !y.settle();
}

LineBefore &LineBefore::scratch() {
  thread_local LineBefore noted;
  return noted;
}

void LineBefore::take(const Content &c) {
  els_.clear();
  length_ = 0;
  for (const CNode &n : c) {
    els_.push_back({n.isText() ? CNode(QString()) : n, n.identity(), n.width(), n.isText()});
    length_ += n.width();
  }
}

QString LineBefore::textOf(const Content &after, int from, int to, int changeFrom, const QString &removed,
                           int inserted) const {
  const int changeEnd = changeFrom + int(removed.size()), shift = inserted - int(removed.size());
  QString t;
  t.reserve(to - from);
  if (from < changeFrom) appendText(t, after, from, std::min(to, changeFrom));
  if (to > changeFrom && from < changeEnd) {
    int a = std::max(from, changeFrom);
    t += QStringView(removed).mid(a - changeFrom, std::min(to, changeEnd) - a);
  }
  if (to > changeEnd) appendText(t, after, std::max(from, changeEnd) + shift, to + shift);
  return t;
}

RestoreWindow LineBefore::window(const Content &after, int from, const QString &removed, int inserted) const {
  const int changeEnd = from + int(removed.size()), shift = inserted - int(removed.size());
  const int nb = int(els_.size()), na = int(after.size());
  auto same = [&](const Element &e, const CNode &n) {
    return n.identity() == e.identity && n.width() == e.width && n.isText() == e.text;
  };
  // From the front: the elements still the same that end before the change. Their runs were
  // not written (only those the change meets are written in place).
  int i = 0, p = 0;
  while (i < nb && i < na && same(els_[i], after[i]) && p + els_[i].width <= from) p += els_[i++].width;
  int start = p;
  // Two runs that begin at the same place hold the same characters up to the change.
  if (i < nb && i < na && els_[i].text && after[i].isText()) {
    int common = std::min({els_[i].width, after[i].width(), from - p});
    if (common > 1) start = p + common - 1;
  }
  start = std::max(0, std::min(start, from - 1));
  if (start > 0 && cnodeSplitsPair(after, start)) --start;

  // From the back, the same for the elements that begin after the change.
  int j = 0, q = 0;
  while (j < nb - i && j < na - i && same(els_[nb - 1 - j], after[na - 1 - j]) &&
         length_ - q - els_[nb - 1 - j].width >= changeEnd)
    q += els_[nb - 1 - j++].width;
  int end = length_ - q;
  if (j < nb - i && j < na - i && els_[nb - 1 - j].text && after[na - 1 - j].isText()) {
    int common = std::min({els_[nb - 1 - j].width, after[na - 1 - j].width(), length_ - q - changeEnd});
    if (common > 1) end = length_ - q - (common - 1);
  }
  end = std::min(length_, std::max(end, changeEnd + 1));
  if (end < length_ && cnodeSplitsPair(after, end + shift)) ++end;

  RestoreWindow w;
  w.lead = from - start;
  int pos = 0;
  for (const Element &e : els_) {
    const int s = pos, t = pos + e.width;
    pos = t;
    if (s > end) break;
    if (e.width == 0) {
      if (s >= start) w.items.push_back(e.map);
    } else if (!e.text) {
      if (s >= start && t <= end) w.items.push_back(e.map);
    } else {
      int a = std::max(s, start), b = std::min(t, end);
      if (a < b) w.items.emplace_back(textOf(after, a, b, from, removed, inserted));
      w.joinLeft = w.joinLeft || (s < start && start < t);
      w.joinRight = w.joinRight || (s < end && end < t);
    }
  }
  return w;
}
