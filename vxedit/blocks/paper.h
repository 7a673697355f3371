#pragma once
// The paper block: a rectangle of a chosen size divided, recursively, into parts. A cell part
// holds ordinary lines; a node part ("h" stacked, "v" side by side) holds two parts with a
// draggable divider between them. The right and bottom edges resize the paper; a quick
// secondary click on an edge or a divider divides the cell that touches it at the click.
//
// Every move of a drag rebuilds the paper, and with it the handle that started the drag: the
// drag is the paper's own (it follows the pointer through the paper, which stays on the
// pointer's path). Hovering a handle changes only how the handles draw, never the tree, so the
// press that follows lands on the handle the pointer is over.
#include <memory>
#include <unordered_map>
#include <vector>

#include "coui/expand_resizer.h"
#include "render/render_proxy.h"
#include "vxedit/blocks/block_view_link.h"
#include "vxedit/blocks/grid/grid_drag.h"
#include "vxedit/floating/widget_view.h"
#include "vxedit/lines/block_states.h"
#include "vxedit/views/group.h"

class PaddingBarCtrl;
class BlockTapArea;

class VxePaper : public GridDragHost,
                 public VxeLineViewState,
                 public VxeBlockHandles,
                 public VxeFloatingBlock {
 public:
  static constexpr int kMinSize = 20;
  static constexpr int kFlexDefault = 10;

  VxePaper(VxeLineUi *line, const VxeGroupEnv &env);
  ~VxePaper() override;

  VxeLineUi *line() const { return line_; }

  // ---- VxeBlockHandles: the paper has no margin handles; the padding handles of its cells
  // are made at their first toggle.
  void marginToggle() override {}
  void paddingToggle() override;
  /// Null before the first toggle.
  PaddingBarCtrl *paddingBarCtrl() const { return paddingBarCtrl_.get(); }

  // ---- VxeLineViewState
  RenderBox *renderBox() const override { return const_cast<VxePaper *>(this); }
  void uiRefresh() override;
  bool isShown() const override { return true; }

  // ---- VxeFloatingBlock: the floating objects stand over the paper's box
  RenderBox *floatingBlockBox() const override { return blockBox_.get(); }
  void floatingRefresh() override { uiRefresh(); }

  /// Rebuilds now and once more after the next frame (the layout after a drag settles).
  void doUpdateTwice() { link_.updateTwice(); }
  /// Divides the cell that touches the clicked edge or divider at `global`, walking down from
  /// `start` (a part line); `alongBottom` for a horizontal edge. Nothing changes on a part of
  /// another type, a node without two parts or a first part not laid out.
  void clickDivide(VxeLineUi *start, bool alongBottom, QPointF global);

  /// The cell (by uid) the floating-object panel points at, drawn on green; 0 for none.
  qint64 hoverCell() const { return hoverCell_; }
  /// Points at another cell and shows it.
  void setHoverCell(qint64 cellUid);
  static constexpr QRgb kHoverCell = 0xC84CAF50;

  /// The empty place right of the paper (none while it scrolls or fills the width).
  BlockTapArea *remain() const { return remain_; }
  /// A press at `global` on the empty place right of the paper: the caret goes to the text
  /// 10 px left of that place, at the press's height.
  void remainTap(QPointF global);

  /// A press at `global` on the bottom (`bottom`) or the right edge starts its drag; the
  /// pointer's moves then go to `dragMove` and its release to `dragFinish`.
  void edgeDragStart(bool bottom, QPointF global);
  /// A press at `global` on the divider of a node line ("h" or "v") starts its drag.
  void dividerDragStart(VxeLineUi *node, QPointF global);

  /// A part's laid-out height (`vertical`) or width; -1 while it has no laid-out view.
  qreal partExtent(const VxeLine *part, bool vertical) const;

 protected:
  void dragRebuild() override { uiRefresh(); }
  void dragEnded() override { doUpdateTwice(); }
  VxeScope *dragScope() const override { return env_.scope; }

 private:
  void build();
  std::unique_ptr<RenderBox> buildFrame();
  std::unique_ptr<RenderBox> partView(VxeLineUi *part);
  std::unique_ptr<RenderBox> cellView(VxeLineUi *cell);
  std::unique_ptr<RenderBox> nodeView(VxeLineUi *node);
  std::unique_ptr<ExpandResizer> handle(bool horizontal, VxeLineUi *hoverLine);
  ShowDivider showFor(const VxeLineUi *owner) const;
  /// The pointer entered or left a handle of `owner`: every handle draws anew, in place.
  void hoverSet(VxeLineUi *owner, bool on);
  int caret() const;

  VxeLineUi *line_;
  VxeGroupEnv env_;
  ClLogger logger_{QStringLiteral("vxePaper")};
  std::unordered_map<const VxeLine *, RenderBox *> partBoxes_;
  struct Handle {
    const VxeLineUi *owner;  // the line whose hover flag the handle sets
    BoxPtr<ExpandResizer> box;
  };
  std::vector<Handle> handles_;  // the handles of the last build
  BlockTapArea *remain_ = nullptr;
  BoxPtr<RenderBox> blockBox_;  // the box the floating objects are placed in
  qreal hScroll_ = 0;           // how far its scroll view is moved
  qint64 hoverCell_ = 0;
  QSizeF viewSize_;  // the whole view's size at its last layout; zero before the first
  std::unique_ptr<PaddingBarCtrl> paddingBarCtrl_;
  BlockViewLink link_{line_, this};  // last: the key lets go of the paper first
};

/// The paper view of a block line whose "blk" is "paper".
std::unique_ptr<RenderBox> vxePaper(VxeLineUi *line, const VxeGroupEnv &env);
