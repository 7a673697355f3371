#pragma once
// The marks the editor paints over its scroll bar: modified lines (blue, with a design-mode host
// that asks for them), search hits (green, always) and lines in progress (green at the right
// edge, with a host that asks), then the focus line's grey mark on top.
#include <QColor>
#include <QRectF>
#include <optional>
#include <vector>

#include "vxedit/doc_ui.h"

struct ScrollMarkInput {
  MarkingType type;
  qreal docY;  // the line's y in the document
};

/// What the host asks for; the default host asks for none of the optional marks.
struct ScrollMarkHost {
  bool installed = false;  // a host other than the default one
  bool designMode = false;
  bool scrollModified = false;
  bool scrollInprogress = false;
};

struct ScrollMark {
  QRectF rect;
  QColor color;
  bool operator==(const ScrollMark &) const = default;
};

inline constexpr qreal kScrollMarkSize = 5;

/// The marks in the bar's coordinates: a document y maps to barHeight / (maxExtent + viewHeight)
/// × y. `shown` limits the kinds (none: every kind).
std::vector<ScrollMark> scrollbarMarks(const std::vector<ScrollMarkInput> &marks, std::optional<qreal> focusY,
                                       qreal barHeight, qreal maxExtent, qreal viewHeight, qreal barX,
                                       qreal thickness, const ScrollMarkHost &host,
                                       const std::optional<std::set<MarkingType>> &shown);
