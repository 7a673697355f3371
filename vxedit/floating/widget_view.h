#pragma once
// The view of one floating-object line (`VxeWidget`): a rectangle, a box with round corners, a
// vector drawing, an image or a placeholder that stands over a block instead of flowing with
// the text. The block views build one per line of the block line's `widgets` and stack them
// over the block's content box (vxedit/floating/widget_stack.h); the edit overlay builds an
// editable copy of the same line, wrapped in the move and edge frames for rectangles and
// circles, at exactly the place of the hidden original.
//
// The view reads its line's attributes at every layout, so a drag that writes them raw only
// lays the object out again: the frames under the pointer live on through the drag. Each drag
// ends in one recorded step (FloatingDragRecord).
#include <memory>
#include <optional>

#include "cobase/cl.h"
#include "render/render_proxy.h"
#include "vxedit/controller/widget_state.h"
#include "vxedit/floating/widget_geometry.h"
#include "vxedit/floating/widget_record.h"
#include "vxedit/items/resizable.h"
#include "vxedit/lines/doc_ui.h"

class VxeController;
class VxeLineUi;
class VxeVxvObject;
class VxePaperCellState;

/// A block view that shows floating objects: the box that wraps its content (the objects'
/// coordinates are that box's) and its rebuild.
class VxeFloatingBlock {
 public:
  virtual ~VxeFloatingBlock() = default;
  /// The laid-out content box; null while it has none.
  virtual RenderBox *floatingBlockBox() const = 0;
  virtual void floatingRefresh() = 0;
};

/// Where the edit overlay's copy stands: the overlay's offsets of the block box from its own
/// top-left (lead) and bottom-right (trail) corners.
class VxeFloatingEditor {
 public:
  virtual ~VxeFloatingEditor() = default;
  virtual QPointF blockLead() const = 0;
  virtual QPointF blockTrail() const = 0;
};

class VxeWidget : public RenderProxyBox, public VxeLineViewState, public VxeWidgetState {
 public:
  /// `editor` null: the in-document view; else the overlay's copy.
  VxeWidget(VxeLineUi *line, VxeController *controller, VxeFloatingBlock *block,
            VxeFloatingEditor *editor = nullptr);
  ~VxeWidget() override;

  VxeLineUi *line() const { return line_; }
  VxeFloatingBlock *block() const { return block_; }
  bool isCopy() const { return editor_ != nullptr; }
  QString kind() const;

  // ---- VxeLineViewState (the line's block key finds the in-document view) and VxeWidgetState
  RenderBox *renderBox() const override { return const_cast<VxeWidget *>(this); }
  void uiRefresh() override;

  /// Builds the content from the line as it is now.
  void rebuild();
  /// The object's rectangle in a stack of `stackSize` (the block, or the overlay for the copy).
  QRectF place(QSizeF stackSize) const;

  // ---- edge distances ("ptX", "ptY", "ptX2", "ptY2"), written raw
  qreal attrL() const;
  qreal attrT() const;
  qreal attrR() const;
  qreal attrB() const;
  void setAttrL(qreal v);
  void setAttrT(qreal v);
  void setAttrR(qreal v);
  void setAttrB(qreal v);
  /// Left and top of the object inside the block box.
  qreal getX() const;
  qreal getY() const;
  /// The content box of the block that holds the object; throws "unknown block type" without
  /// a block.
  RenderBox *getBlockBox() const;
  /// Stores all four edge distances for a box at `offset` of `size` (the rendered size when
  /// none) in the block box.
  void updatePos(QPointF offset, std::optional<QSizeF> size = std::nullopt);
  /// Stores all four edge distances of where the object is rendered now (after an anchor change
  /// it stays where it is).
  void hookUpdatePt();
  /// Shows or hides the view; showing a vector object reads its shapes from "widgetSvg" again.
  void showSet(bool show);
  bool visible() const { return editor_ || !line_->widgetHidden; }
  /// The overlay copy of a vector object: the shapes are moved so their common box starts at the
  /// object's 0, 0, the object takes that box's place and size, and "widgetSvg" gets the shapes;
  /// recorded as one step. Nothing for another kind, the in-document view or no shapes.
  void saveWidget();
  /// The line's parsed shapes (read from "widgetSvg" when not yet, or after the attribute
  /// changed under them: an undo, a peer). Throws VxvTypeError on a malformed map.
  VxeVxvObject &vxvObj() const;

  // ---- the copy's frame reports (public for the tests, which drive them as the frames do)
  void onMove(MoveEvent e, int x, int y, qint64 timeStampUs);
  void onResize(MoveEvent e, int value);

 protected:
  void performLayout() override;

 private:
  /// The paper cell "hookCell" pins the object to; null while the cell is not built. Throws when
  /// it names no line or a line that is no paper cell.
  VxePaperCellState *pinnedCell() const;
  std::unique_ptr<RenderBox> buildContent(const QString &kind);
  std::unique_ptr<RenderBox> frameForCopy(const QString &kind, std::unique_ptr<RenderBox> content);
  /// Re-lays out the object where it stands (its stack places it again).
  void relayout();
  void dragStart();
  void dragEnd();
  OptInt caret() const;

  VxeLineUi *line_;
  VxeController *controller_;
  VxeFloatingBlock *block_;
  VxeFloatingEditor *editor_;
  std::optional<FloatingDragRecord> drag_;
  QPoint pinShift_;  // from the distances a pin overrode to the drawn place, while a move runs
  ClLogger logger_{QStringLiteral("vxeWidget")};
};

/// The fit of an image object's "fit" text: "fill", "cover", "fitWidth", "fitHeight",
/// "contain"; every other text is none (natural size, centred).
enum class ImageFit { none, fill, cover, fitWidth, fitHeight, contain };
ImageFit str2fit(const QString &fit);
