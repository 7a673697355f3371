#include "vxedit/scrollbar_marks.h"

std::vector<ScrollMark> scrollbarMarks(const std::vector<ScrollMarkInput> &marks, std::optional<qreal> focusY,
                                       qreal barHeight, qreal maxExtent, qreal viewHeight, qreal barX,
                                       qreal thickness, const ScrollMarkHost &host,
                                       const std::optional<std::set<MarkingType>> &shown) {
  const qreal total = maxExtent + viewHeight;
  const qreal scale = total > 0 ? barHeight / total : 0;
  const qreal s = kScrollMarkSize;
  std::vector<ScrollMark> out;
  for (const ScrollMarkInput &m : marks) {
    if (shown && !shown->count(m.type)) continue;
    const qreal y = m.docY * scale;
    switch (m.type) {
      case MarkingType::modified:
        if (host.installed && host.designMode && host.scrollModified)
          out.push_back({QRectF(barX, y, s, s), QColor(33, 150, 243, 100)});
        break;
      case MarkingType::find:
        out.push_back({QRectF(barX, y, thickness, s), QColor(76, 175, 80, 100)});
        break;
      case MarkingType::inprogress:
        if (host.installed && host.scrollInprogress)
          out.push_back({QRectF(barX + thickness - s, y, s, s), QColor(76, 175, 80, 200)});
        break;
    }
  }
  if (focusY) out.push_back({QRectF(barX, *focusY * scale, thickness, s), QColor(158, 158, 158, out.empty() ? 100 : 255)});
  return out;
}
