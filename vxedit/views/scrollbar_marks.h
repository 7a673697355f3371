#pragma once
// The marks the editor paints over its scroll bar: modified lines (blue, with a design-mode host
// that asks for them), search hits (green, always) and lines in progress (green at the right
// edge, with a host that asks), then the focus line's grey mark on top.
//
// A bar shows at most a few marks per pixel row, however many lines are marked: marks that fall
// on the same rectangle with the same colour are painted once, with the opacity their stack
// would have had, so a paint costs the marks one can see, not the marked lines.
#include <QColor>
#include <QRectF>
#include <optional>
#include <set>
#include <vector>

#include "vxedit/lines/doc_ui.h"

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
  bool operator==(const ScrollMarkHost &) const = default;
};

/// The bar the marks go on: a document y maps to height / (maxExtent + viewHeight) × y.
struct ScrollMarkBar {
  qreal height = 0;
  qreal maxExtent = 0;
  qreal viewHeight = 0;
  qreal x = 0;
  qreal thickness = 0;
  bool operator==(const ScrollMarkBar &) const = default;
};

struct ScrollMark {
  QRectF rect;
  QColor color;
  bool operator==(const ScrollMark &) const = default;
};

inline constexpr qreal kScrollMarkSize = 5;

/// Whether marks of `type` are painted for `host` with the kinds `shown` (none: every kind).
bool scrollMarkShown(MarkingType type, const ScrollMarkHost &host,
                     const std::optional<std::set<MarkingType>> &shown);
/// The marks of the markings in the bar's coordinates, on whole pixel rows, in the order of their
/// first marking; marks on one rectangle in one colour are merged into one of their stacked
/// opacity. Kinds `scrollMarkShown` refuses are left out.
std::vector<ScrollMark> scrollbarMarks(const std::vector<ScrollMarkInput> &marks, const ScrollMarkBar &bar,
                                       const ScrollMarkHost &host,
                                       const std::optional<std::set<MarkingType>> &shown);
/// The focus line's mark, painted last: solid grey over other marks, faint when it is alone.
ScrollMark scrollbarFocusMark(qreal focusY, const ScrollMarkBar &bar, bool overMarks);
