#pragma once
// The hit search: the document position under a point of the window. What lies under the point
// is hit-tested; when that is no line but a painted decoration, a gap or a cell's padding, the
// search steps towards the nearest text and tries again, at most 100 steps deep.
#include <QPointF>
#include <optional>

#include "render/render_host.h"
#include "vxedit/lines/editable.h"

class RenderEditableProxyBox;
class RenderVxeGap;
class CoPadding;

/// What the hit search found under a point: exactly one member is set.
struct VxClickable {
  RenderEditableProxyBox *edit = nullptr;  // a line's (or inline box's) editable proxy
  RenderBox *paint = nullptr;              // an area a custom painter draws (group decorations)
  RenderVxeGap *gap = nullptr;             // a spacing between or beside lines
  CoPadding *padding = nullptr;            // a padded box whose hit area passes its content (cells)
  QString toString() const;
};

/// The first clickable entry of a hit path, innermost first; none when no entry is clickable.
std::optional<VxClickable> _getClickable(const HitTestResult &hit);
/// `_getClickable`'s editable proxy; none when something else (or nothing) is found.
RenderEditableProxyBox *_getEditableBox(const HitTestResult &hit);

/// The document position under global `point`, the search bounded by `bound`'s global rectangle
/// (a point outside it is first moved 10 px inside its left, 30 px inside its right, 15 px inside
/// its top and 10 px inside its bottom edge). Callers pass depth 0 and leave `first` and
/// `firstOffset` alone: the search's own further tries use them. None when nothing clickable lies
/// there or the search ran past its depth bound (which it logs).
std::optional<TextPosition> getTextOffset(const RenderBox *bound, QPointF point, int depth,
                                          bool first = false,
                                          std::optional<QPointF> firstOffset = std::nullopt);
