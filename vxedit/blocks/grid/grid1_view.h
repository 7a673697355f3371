#pragma once
// The version-1 grid ("blk" "grid"): the block line's children are rows, a row's children are
// cells, and a last child without children is the description under the grid. Header rows in
// the header colour, tinted even rows, the display-only sort by a header column, merged runs,
// and the separators' drags: a column's width ("cellW", or its flex weight "cellFlex" when the
// grid fills the width) and a row's height ("cellH").
//
// A drag writes raw while the pointer moves and records its net change under one undo id at
// the end: one undo restores every width it changed, and peers receive the final values.
#include <QPointer>
#include <memory>
#include <set>
#include <vector>

#include "cobase/cl.h"
#include "coui/expand_resizer.h"
#include "vxedit/blocks/block_view_link.h"
#include "vxedit/blocks/grid/grid_drag.h"
#include "vxedit/blocks/grid/grid_layout.h"
#include "vxedit/blocks/grid/grid_pinned_header.h"
#include "vxedit/blocks/handles/block_handles.h"
#include "vxedit/floating/widget_view.h"
#include "vxedit/lines/block_states.h"
#include "vxedit/views/group.h"

class CoTimer;
class FocusNode;
class VxeField;
class VxeTextController;

class VxeGrid : public GridDragHost,
                public VxeLineViewState,
                public GridTableSource,
                public VxeBlockHandles,
                public VxeFloatingBlock {
 public:
  /// The tint of even rows: grey at alpha 10.
  static constexpr QRgb kStripe = 0x0A9E9E9E;

  VxeGrid(VxeLineUi *line, const VxeGroupEnv &env);
  ~VxeGrid() override;

  VxeLineUi *line() const { return line_; }
  const VxeGroupEnv &env() const { return env_; }
  int sortCol() const { return sortCol_; }
  bool sortDesc() const { return sortDesc_; }
  void sortTap(int column);
  const std::vector<int> &complexRows() const { return complexRows_; }
  /// The sum of the first row's "cellFlex" (with "fillH") or "cellW", as stored.
  int getRowWidth() const;
  /// With "fillH": every header cell's "cellFlex" becomes its share of the grid's rendered
  /// width, so a drag of dx pixels moves the border by about dx; without weights nothing changes.
  void correctWidth();
  /// The caret's document position (the selection's extent).
  int caret() const;
  /// The pinned header of a grid with "tblFixedHeader"; none without a scope.
  GridPinnedHeader *pinnedHeader() const { return pinned_.get(); }

  // ---- the row filter, offered when the grid has a header row as its view is made: the rows
  // below the first that have no line containing the filter text (ignoring case) are left out,
  // 200 ms after the text last changed.
  static constexpr int kFilterDelayMs = 200;
  bool filterUse() const { return filterCtrl_ != nullptr; }
  bool filterShow() const { return filterShow_; }
  /// The filter icon's press: the field shows or goes, and the grid is built again.
  void filterToggle();
  /// The filter's field controller; null without a filter.
  VxeTextController *filterCtrl() const { return filterCtrl_.get(); }
  /// The field while it was made (at the first show).
  VxeField *filterField() const;

  /// The filter icon's tooltip, as is in every language.
  static constexpr const char *kFilterTip = "Show Filter";

  /// The grid is wider than its room and scrolls sideways (at its last layout; true before the
  /// first). A grid with "fillH" keeps the value it had.
  bool hScrollOn() const { return hScrollOn_; }

  // ---- VxeFloatingBlock: the objects stand over the grid with its title and description
  RenderBox *floatingBlockBox() const override { return floatBox_.get(); }
  void floatingRefresh() override { uiRefresh(); }

  // ---- VxeBlockHandles
  void marginToggle() override { marginBarCtrl_.toggle(); }
  void paddingToggle() override { paddingBarCtrl_.toggle(); }
  MarginBarCtrl &marginBarCtrl() { return marginBarCtrl_; }
  PaddingBarCtrl &paddingBarCtrl() { return paddingBarCtrl_; }

  // ---- VxeLineViewState
  RenderBox *renderBox() const override { return const_cast<VxeGrid *>(this); }
  void uiRefresh() override;
  void complexCorrectRowH() override;

  // ---- GridTableSource
  const std::vector<VxeLine *> &rows() const override { return rows_; }
  VxeLine *headerRow() const override;
  GridSized cellView(VxeLine *cell, std::optional<qreal> minHeight, bool unmerged) override;
  std::unique_ptr<RenderBox> sepV(VxeLine *row, int col) override;
  std::unique_ptr<RenderBox> sepH(VxeLine *row, VxeLine *cell, int mergeV) override;
  bool columnShown(int) const override { return true; }
  std::optional<GridSized> columnPart(std::unique_ptr<RenderBox> part, int x0, int x1, bool last) override;
  std::optional<QColor> stripe(int rowIndex, int x0, int x1) const override;
  bool sepUnderLastRow() const override { return true; }
  const ClLogger &log() const override { return logger_; }

 protected:
  void attached() override { complexCorrectRowH(); }
  void dragRebuild() override { uiRefresh(); }
  void dragEnded() override { uiRefresh(); }
  VxeScope *dragScope() const override { return env_.scope; }

 private:
  void build();
  std::unique_ptr<RenderBox> frame();
  /// The title, with the filter icon (and the field while shown) right of it.
  std::unique_ptr<RenderBox> titleRow(std::unique_ptr<RenderBox> title);
  /// Whether a row stays under the lower-cased filter text `filter` (not empty).
  static bool rowMatches(VxeLine *row, const QString &filter);
  std::unique_ptr<ExpandResizer> separator(bool horizontal, bool lineOn) const;
  /// Rebuilds the group of the grid's block line after an edit of rows or columns.
  void afterEdit(const std::shared_ptr<bool> &alive);
  /// The view of the header row as the overlay pins it; none inside a merged run.
  std::unique_ptr<RenderBox> pinnedRowView();

  VxeLineUi *line_;
  VxeGroupEnv env_;
  std::vector<VxeLine *> rows_;  // the display order of the last build
  VxeLine *desc_ = nullptr;
  int headerCount_ = 0;
  int sortCol_ = -1;
  bool sortDesc_ = true;
  bool sortable_ = true;
  std::vector<int> complexRows_;
  std::set<const VxeLine *> selected_;
  bool crossedLogged_ = false;
  GridRowCorrection correction_;
  ClLogger logger_{QStringLiteral("vxeGrid")};
  std::unique_ptr<VxeTextController> filterCtrl_;
  std::unique_ptr<FocusNode> filterFocus_;
  std::unique_ptr<CoTimer> filterTimer_;  // stopped with the view: it never fires after it
  QPointer<VxeField> field_;              // the host may delete it first, at its own end
  QString filterSeen_;                    // the text the timer last started for
  bool filterShow_ = false;
  BoxPtr<RenderBox> box_;  // the row of the grid's body, where the margin handles stand
  MarginBarCtrl marginBarCtrl_;
  PaddingBarCtrl paddingBarCtrl_;
  BoxPtr<RenderBox> rowsBox_;   // the rows in their frame, below the title
  BoxPtr<RenderBox> floatBox_;  // the grid with its title and description: the objects' box
  bool hScrollOn_ = true;
  qreal hScroll_ = 0;  // how far its scroll view is moved
  // Last: its pinned row reads this grid, so it leaves the overlay first.
  std::unique_ptr<GridPinnedHeader> pinned_;
  BlockViewLink link_{line_, this};  // last of all: the key lets go of the grid first
};

/// The drags of a version-1 grid's separators: the border right of `header`'s column, and the
/// separator under `row` (under a merged cell `cell` spanning `mergeV` rows, `row` its last).
std::unique_ptr<GridDrag> grid1ColumnDrag(VxeGrid *grid, VxeLine *header, QPointF global);
std::unique_ptr<GridDrag> grid1RowDrag(VxeGrid *grid, VxeLine *row, VxeLine *cell, int mergeV,
                                       QPointF global);

/// The grid view of a block line whose "blk" is "grid".
std::unique_ptr<RenderBox> vxeGrid(VxeLineUi *line, const VxeGroupEnv &env);
