#pragma once
// The geometry questions the caret, the selection overlay, the handles and the controller ask of
// an editable line's render objects, in document offsets. The paragraph and the line's editable
// proxy answer them.
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <vector>

#include "vxedit/controller/selection.h"

/// A text position in document offsets (or line offsets where a question says so).
struct TextPosition {
  int offset = 0;
  TextAffinity affinity = TextAffinity::downstream;
  bool operator==(const TextPosition &) const = default;
};

/// One box of a selection in a box's coordinates; a caret is a box of width 0.
struct TextBox {
  QRectF rect;
  bool operator==(const TextBox &) const = default;
};

/// Whether the selection is painted before (under) or after (over) the text.
enum class SelectionOrder { background, foreground };

class RenderEditableBox {
 public:
  virtual ~RenderEditableBox() = default;
  /// The text position under `point` (the box's coordinates), in document offsets.
  virtual TextPosition getPositionForOffset(QPointF point) = 0;
  /// The top-left of the caret before `pos` (document offset), for a caret shaped `prototype`.
  virtual QPointF getOffsetForCaret(TextPosition pos, QRectF prototype) = 0;
  /// The caret's height at `pos` (a line offset); 16 when nothing is laid out.
  virtual qreal getFullHeightForCaret(TextPosition pos) = 0;
  /// The word around `pos`, in document offsets.
  virtual TextRange getWordBoundary(TextPosition pos) = 0;
  /// The boxes of `sel` (document offsets) in this box; empty when it misses the box.
  virtual std::vector<TextBox> getEndpointsForSelection(const TextSelection &sel) = 0;
  /// Paints the decorations and `sel` (unless `suppressed`, as while grid cells are selected).
  virtual void paintSelection(QPainter &p, QPointF offset, const TextSelection &sel, QColor color,
                              bool suppressed) = 0;
  virtual SelectionOrder selectionOrder() const = 0;
};
