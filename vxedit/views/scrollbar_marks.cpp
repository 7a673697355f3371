#include "vxedit/views/scrollbar_marks.h"

#include <cmath>
#include <unordered_map>

namespace {
qreal barScale(const ScrollMarkBar &bar) {
  const qreal total = bar.maxExtent + bar.viewHeight;
  return total > 0 ? bar.height / total : 0;
}

/// The opacity of `count` layers of `alpha` painted over each other.
int stackedAlpha(int alpha, int count) {
  const double clear = std::pow(1.0 - alpha / 255.0, count);
  return std::clamp(int(std::lround(255.0 * (1.0 - clear))), 0, 255);
}
}  // namespace

bool scrollMarkShown(MarkingType type, const ScrollMarkHost &host,
                     const std::optional<std::set<MarkingType>> &shown) {
  if (shown && !shown->count(type)) return false;
  switch (type) {
    case MarkingType::modified:
      return host.installed && host.designMode && host.scrollModified;
    case MarkingType::find:
      return true;
    case MarkingType::inprogress:
      return host.installed && host.scrollInprogress;
  }
  return false;
}

std::vector<ScrollMark> scrollbarMarks(const std::vector<ScrollMarkInput> &marks, const ScrollMarkBar &bar,
                                       const ScrollMarkHost &host,
                                       const std::optional<std::set<MarkingType>> &shown) {
  const qreal scale = barScale(bar);
  const qreal s = kScrollMarkSize;
  std::vector<ScrollMark> out;
  std::vector<int> layers;                // per mark of `out`: the markings merged into it
  std::unordered_map<qint64, size_t> at;  // kind and pixel row -> its mark in `out`
  for (const ScrollMarkInput &m : marks) {
    if (!scrollMarkShown(m.type, host, shown)) continue;
    const qint64 row = std::llround(m.docY * scale);
    const qint64 key = row * 3 + qint64(m.type);
    if (auto it = at.find(key); it != at.end()) {
      ++layers[it->second];
      continue;
    }
    const qreal y = qreal(row);
    ScrollMark mark;
    switch (m.type) {
      case MarkingType::modified:
        mark = {QRectF(bar.x, y, s, s), QColor(33, 150, 243, 100)};
        break;
      case MarkingType::find:
        mark = {QRectF(bar.x, y, bar.thickness, s), QColor(76, 175, 80, 100)};
        break;
      case MarkingType::inprogress:
        mark = {QRectF(bar.x + bar.thickness - s, y, s, s), QColor(76, 175, 80, 200)};
        break;
    }
    at.emplace(key, out.size());
    out.push_back(mark);
    layers.push_back(1);
  }
  for (size_t i = 0; i < out.size(); ++i)
    if (layers[i] > 1) out[i].color.setAlpha(stackedAlpha(out[i].color.alpha(), layers[i]));
  return out;
}

ScrollMark scrollbarFocusMark(qreal focusY, const ScrollMarkBar &bar, bool overMarks) {
  return {QRectF(bar.x, focusY * barScale(bar), bar.thickness, kScrollMarkSize),
          QColor(158, 158, 158, overMarks ? 255 : 100)};
}
