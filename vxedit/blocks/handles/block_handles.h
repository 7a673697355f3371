#pragma once
// The margin and padding handles of grid blocks: two arrow buttons over the editor, at the outer
// corners of a block's box (dragging one changes the block's left or right margin, "gMarginL" or
// "gMarginR") or at the inner corners of a cell's padding (dragging one changes "cellPadL" and
// "cellPadT", or "cellPadR" and "cellPadB"). The settings command toggles them; they go away on a
// second toggle, when the editor scrolls, after a text edit, when the caret leaves their line
// (margins) or cell (paddings), and with the block view that owns them.
//
// The handles stand in an overlay entry of the editor's render host, above the document, and
// read where their box is at every paint and hit test, so they follow the block through its
// rebuilds. A drag writes raw while the pointer moves and records its net change when the
// pointer goes up (or is cancelled) under one undo id: one undo restores the start, peers get
// the final values, and the note is marked changed. A drag whose handle goes away before that
// puts the start values back.
#include <QColor>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>

#include "render/render_box.h"

class BlockHandleLayer;
class LineAttr;
class RenderHost;
class VxeLine;
class VxeLineUi;
class VxeLineViewState;
class VxeScope;

/// The handle at the left-top corner, or the one at the right-bottom corner.
enum class MoveBarType { leftTop, rightDown };

/// A handle drag's pointer delta in whole steps of 2 px, truncated toward zero at each stage
/// (5 gives 4, -3 gives -2, 1 gives 0).
int handleStep(qreal delta);

/// The handles of one block view (its owner, which outlives it): hidden (no line, no overlay
/// entry, no listeners) or shown for one line.
class BlockHandleCtrl : public QObject {
 public:
  ~BlockHandleCtrl() override;

  /// The line whose handles are shown; none while hidden.
  VxeLineUi *line() const { return line_; }
  /// Shows the handles while hidden, hides them while shown.
  void toggle() { show(line_ == nullptr); }
  /// Shows the handles that belong to the focus line, or hides them with false.
  virtual void show(bool on) = 0;
  /// Hides the handles; true when they were shown.
  bool clear();
  /// The overlay entry of the handles while they are shown.
  BlockHandleLayer *layer() const;

  // ---- what a handle asks of its controller
  /// Where the handle of `type` stands (its top-left corner, host coordinates); none while its
  /// box is not laid out.
  virtual std::optional<QPointF> handleOrigin(MoveBarType type) const = 0;
  /// The attributes a drag of `type` starts from: horizontal and vertical.
  virtual std::pair<const LineAttr *, const LineAttr *> attrs(MoveBarType type) const = 0;
  /// The values after a drag by (dx, dy) from (valH, valV), written raw (0 removes a key).
  virtual void setVal(MoveBarType type, qint64 valH, qint64 valV, int dx, int dy) const = 0;
  /// The icon's colour.
  virtual QColor iconColor() const = 0;
  /// After a raw write: the block's view is built again and the handles follow it.
  void update();
  VxeScope *scope() const { return scope_; }

 protected:
  BlockHandleCtrl(VxeScope *scope, VxeLineViewState *owner);
  /// The focus line of the scope's controller; none without one.
  VxeLine *focusLine() const;
  /// Shows the handles of `types` for `line` and starts listening to the editor.
  void showFor(VxeLineUi *line, const std::vector<MoveBarType> &types);
  /// Whether the handles stay while the focus line is `focus`.
  virtual bool keeps(VxeLine *focus) const = 0;
  VxeLineViewState *owner() const { return owner_; }

 private:
  VxeScope *scope_;
  VxeLineViewState *owner_;
  VxeLineUi *line_ = nullptr;
  QPointer<RenderHost> host_;
  BoxPtr<BlockHandleLayer> layer_;
  std::vector<QMetaObject::Connection> listeners_;
};

/// The margin handles of a block: the left-top one unless the block is aligned right ("blkHa"
/// "r"), the right-bottom one unless it is aligned left ("l", the default); with "fillH" both,
/// and none for a centred block, as the margins the grids apply.
class MarginBarCtrl : public BlockHandleCtrl {
 public:
  /// `box` answers the block's box (without its margins); null while it has none.
  MarginBarCtrl(VxeScope *scope, VxeLineViewState *owner, std::function<RenderBox *()> box);
  /// With true: the handles of the focus line (the block line), replacing those of another line.
  void show(bool on) override;
  std::optional<QPointF> handleOrigin(MoveBarType type) const override;
  std::pair<const LineAttr *, const LineAttr *> attrs(MoveBarType type) const override;
  void setVal(MoveBarType type, qint64 valH, qint64 valV, int dx, int dy) const override;
  QColor iconColor() const override;

 protected:
  bool keeps(VxeLine *focus) const override;

 private:
  std::function<RenderBox *()> box_;
};

/// The padding handles of the cell that holds the caret.
class PaddingBarCtrl : public BlockHandleCtrl {
 public:
  using CellBox = std::function<RenderBox *(VxeLine *)>;
  /// `cellOf` answers the block's cell holding a line (none outside every cell), `cellBox` a
  /// cell's box (none: the one its line's keys find, `cellBox`).
  PaddingBarCtrl(VxeScope *scope, VxeLineViewState *owner, std::function<VxeLine *(VxeLine *)> cellOf,
                 CellBox cellBox = {});
  /// With true: the handles of the focus line's cell; nothing outside every cell.
  void show(bool on) override;
  std::optional<QPointF> handleOrigin(MoveBarType type) const override;
  std::pair<const LineAttr *, const LineAttr *> attrs(MoveBarType type) const override;
  void setVal(MoveBarType type, qint64 valH, qint64 valV, int dx, int dy) const override;
  QColor iconColor() const override;

 protected:
  bool keeps(VxeLine *focus) const override;

 private:
  VxeLine *cellOf(VxeLine *line) const;
  std::function<VxeLine *(VxeLine *)> cellOf_;
  CellBox cellBox_;
};
