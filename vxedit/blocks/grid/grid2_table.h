#pragma once
// A table node of a version-2 grid ("gridTy" "t"): header rows in the header colour, tinted
// even rows, the display-only sort by a header column, the rows' separators and their drags
// (grid2_drags.h), and the merged runs of rows tied by vertical merges. The display state that
// outlives a rebuild (the sort, the highlighted line) is kept by the block.
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "cobase/cl.h"
#include "render/render_proxy.h"
#include "vxedit/blocks/grid/grid_layout.h"
#include "vxedit/blocks/grid/grid_pinned_header.h"
#include "vxedit/lines/block_states.h"

class VxeGrid2;
class VxeLineUi;

class VxeGridTable : public RenderProxyBox, public VxeGridTableState, public GridTableSource {
 public:
  /// The tint of even rows and the highlight of the row the cell settings point at.
  static constexpr QRgb kStripe = 0x1E9E9E9E;
  static constexpr QRgb kHighlight = 0xFFFFFDE7;

  /// `key`: what the view attaches to (the block's root key when the table is the block line).
  VxeGridTable(VxeGrid2 *block, VxeLineUi *line, bool expandLast, VxeLineKey *key);
  ~VxeGridTable() override;

  VxeLineUi *line() const { return line_; }
  VxeGrid2 *block() const { return block_; }
  int sortCol() const;
  bool sortDesc() const;
  /// The header cell's sort button: descending, then ascending, then unsorted.
  void sortTap(int column);
  /// Pairs of first and end row of the merged runs of the last build.
  const std::vector<int> &complexRows() const { return complexRows_; }
  /// The pinned header of a table with "tblFixedHeader"; none without a scope.
  GridPinnedHeader *pinnedHeader() const { return pinned_.get(); }
  /// The row or cell the cell settings highlight.
  void setHiLine(VxeLineUi *l) override;
  VxeLineUi *hiLine() const;

  /// The cell is inside the controller's cell selection of this table.
  bool isSelected(const VxeLine *cell) const { return selected_.contains(cell); }
  /// Adds a column after the cell's column, as one undo step, and rebuilds the block.
  void colAdd(VxeLine *cell);
  /// Adds a row after the row, as one undo step, and rebuilds the block.
  void rowAdd(VxeLine *row);

  // ---- VxeLineViewState
  RenderBox *renderBox() const override { return const_cast<VxeGridTable *>(this); }
  void uiRefresh() override;

  // ---- GridTableSource
  const std::vector<VxeLine *> &rows() const override { return rows_; }
  VxeLine *headerRow() const override;
  GridSized cellView(VxeLine *cell, std::optional<qreal> minHeight, bool unmerged) override;
  std::unique_ptr<RenderBox> sepV(VxeLine *row, int col) override;
  std::unique_ptr<RenderBox> sepH(VxeLine *row, VxeLine *cell, int mergeV) override;
  bool columnShown(int col) const override;
  std::optional<GridSized> columnPart(std::unique_ptr<RenderBox> part, int x0, int x1, bool last) override;
  std::optional<QColor> stripe(int rowIndex, int x0, int x1) const override;
  bool sepUnderLastRow() const override { return false; }
  std::vector<int> fixedEdges() const override;
  const ClLogger &log() const override { return logger_; }

 protected:
  void attached() override {
    correction_.schedule(this, line_, &complexRows_, [this] { uiRefresh(); });
  }

 private:
  void build();
  std::unique_ptr<RenderBox> sepH(VxeLine *row, VxeLine *cell, int mergeV, bool resizable);
  std::unique_ptr<RenderBox> withSortButton(std::unique_ptr<RenderBox> cell, int column);
  /// The view of the last header row as the overlay pins it; none inside a merged run.
  std::unique_ptr<RenderBox> pinnedRowView();
  /// The view of header row `i` in the table: the row in the header colour, or its empty place
  /// while the overlay shows it.
  std::unique_ptr<RenderBox> headerRowView(int i, bool placeholder);
  /// The header rows change places with the overlay's copy: only their slots are built again
  /// (a whole table is costly to build at a scroll); the table, when a slot is not built.
  void headerSwap();

  VxeGrid2 *block_;
  VxeLineUi *line_;
  bool expandLast_;
  VxeLineKey *key_;
  std::vector<VxeLine *> rows_;  // the display order of the last build
  int headerCount_ = 0;
  std::vector<int> complexRows_;
  std::set<const VxeLine *> selected_;  // the cell selection of the last build
  bool sortable_ = true;                // no merged run: the header offers sorting
  std::vector<std::pair<int, BoxPtr<RenderProxyBox>>> headerSlots_;  // the header rows' places
  GridRowCorrection correction_;
  ClLogger logger_{QStringLiteral("vxeGridTable")};
  // Last: its pinned row reads this table, so it leaves the overlay first.
  std::unique_ptr<GridPinnedHeader> pinned_;
};
