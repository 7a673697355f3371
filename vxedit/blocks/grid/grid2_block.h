#pragma once
// The version-2 grid block ("blk" "grid2"): a framed block holding a tree of nodes typed by
// "gridTy" (cells, divisions, tables), with its title above and caption below, its placement,
// and the right and bottom size handles. It is the hub its nodes reach through the block line's
// block key: the scope, the shared drag flag, the rebuilds.
//
// Drags write raw while the pointer moves and record their net change at the end under one undo
// id, so one undo returns the block to its start and peers receive the final values.
#include <memory>
#include <unordered_map>

#include "cobase/cl.h"
#include "coui/expand_resizer.h"
#include "render/render_proxy.h"
#include "vxedit/blocks/block_view_link.h"
#include "vxedit/blocks/grid/grid2_drags.h"
#include "vxedit/blocks/handles/block_handles.h"
#include "vxedit/floating/widget_view.h"
#include "vxedit/lines/block_states.h"
#include "vxedit/views/group.h"

class VxeGridTable;

/// The display-only state of a table: the sort by a header column and the highlighted line.
struct GridTableMemo {
  int sortCol = -1;  // unsorted
  bool sortDesc = true;
  VxeLineUi *hiLine = nullptr;
  bool crossedLogged = false;  // its crossed merged cells were reported
};

class VxeGrid2 : public GridDragHost, public VxeGrid2State, public VxeBlockHandles, public VxeFloatingBlock {
 public:
  /// Corner of the root view within which a handle drag moves both handles.
  static constexpr qreal kCorner = 20;

  VxeGrid2(VxeLineUi *line, const VxeGroupEnv &env);
  ~VxeGrid2() override;

  VxeLineUi *line() const { return line_; }
  const VxeGroupEnv &env() const { return env_; }
  /// What a table of this block keeps across the block's rebuilds.
  GridTableMemo &tableMemo(const VxeLine *table) { return memos_[table]; }
  bool canEdit() const;
  /// The caret's document position (the selection's extent).
  int caret() const;
  /// The key of the root node's view.
  VxeLineKey *rootKey() { return &rootKey_; }
  /// How a handle of this block draws its line; `sepOn` is the node's own separator flag.
  ShowDivider showFor(bool sepOn) const;
  /// A resize handle of this block: horizontal (dragged up and down) or vertical.
  std::unique_ptr<ExpandResizer> handle(bool horizontal, ShowDivider show) const;

  /// The view of one node: a cell, a division or a table (`expand`: a table's last row takes
  /// the free height); `table` holds the node when it is a table cell. An unknown kind shows
  /// its name in red.
  std::unique_ptr<RenderBox> nodeWidget(VxeLineUi *node, bool expand, VxeGridTable *table,
                                        std::optional<qreal> minHeight = {});

  /// False once the block is destroyed (an edit may rebuild its group, and the block with it).
  std::shared_ptr<bool> aliveFlag() const { return link_.alive(); }
  /// Rebuilds now and once more after the next frame (the layout after a drag settles).
  void doUpdateTwice() { link_.updateTwice(); }

  /// Walks from `start` to the node along the clicked edge (`horizontal`: the bottom edge) at
  /// `global` and splits that cell, or adds a row or column to the table met; then rebuilds.
  void clickDivide(VxeLineUi *start, bool horizontal, QPointF global);

  /// The block is wider than its room and scrolls sideways (at its last layout; true before the
  /// first). A block with "fillH" keeps the value it had.
  bool hScrollOn() const { return hScrollOn_; }

  // ---- VxeFloatingBlock: the objects stand over the framed block with its title and caption
  RenderBox *floatingBlockBox() const override { return box_.get(); }
  void floatingRefresh() override { uiRefresh(); }

  // ---- VxeBlockHandles
  void marginToggle() override { marginBarCtrl_.toggle(); }
  void paddingToggle() override { paddingBarCtrl_.toggle(); }
  MarginBarCtrl &marginBarCtrl() { return marginBarCtrl_; }
  PaddingBarCtrl &paddingBarCtrl() { return paddingBarCtrl_; }

  // ---- VxeGrid2State
  RenderBox *renderBox() const override { return const_cast<VxeGrid2 *>(this); }
  void uiRefresh() override;
  RenderBox *rootBox() const override;
  VxeGridTableState *rootState() const override;
  void setHiPart(const VxeLine *part) override;

 protected:
  void dragRebuild() override { uiRefresh(); }
  void dragEnded() override { doUpdateTwice(); }
  VxeScope *dragScope() const override { return env_.scope; }

 private:
  void build();
  std::unique_ptr<RenderBox> frame();
  int blockWidth() const;
  std::unique_ptr<ExpandResizer> sizeHandle(bool right);

  VxeLineUi *line_;
  VxeGroupEnv env_;
  VxeLineKey rootKey_{QStringLiteral("grid2/root")};
  ClLogger logger_{QStringLiteral("vxeGrid2")};
  std::unordered_map<const VxeLine *, GridTableMemo> memos_;
  const VxeLine *hiPart_ = nullptr;  // the division part the cell settings point at
  QSizeF viewSize_;                  // the last size the block was measured at
  bool hScrollOn_ = true;
  qreal hScroll_ = 0;      // how far its scroll view is moved
  BoxPtr<RenderBox> box_;  // the framed block with its title and caption: the margin handles' box
  MarginBarCtrl marginBarCtrl_;
  PaddingBarCtrl paddingBarCtrl_;
  BlockViewLink link_{line_, this};  // last: the key lets go of the block first
};

/// The grid view of a block line whose "blk" is "grid2".
std::unique_ptr<RenderBox> vxeGrid2(VxeLineUi *line, const VxeGroupEnv &env);
