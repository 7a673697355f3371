#pragma once
// The rows of a table, shared by both grid generations: a row of cells side by side with a
// separator after each, and the merged runs, the rows that vertical merges tie together, laid
// out as a whole: the run's rectangle is cut into column parts at the edges of its merged cells,
// each column part into row parts, and so on, until every part is a stack of row fragments or
// one merged cell. Where a split line crosses a merged cell (the rectangle stops shrinking or a
// cell would be built twice) the run's cells are drawn unmerged instead, with one warning.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "cobase/cl.h"
#include "render/render_box.h"

class VxeLine;

/// A box and how its row or column sizes it: a flex share of `flex` when above 0, else its own.
struct GridSized {
  std::unique_ptr<RenderBox> box;
  int flex = 0;
};

/// A merged cell of a run by its place: row (index in the display list), column, spans (at least 1).
struct GridMergeCell {
  VxeLine *line = nullptr;
  int row = 0, col = 0, spanH = 1, spanV = 1;
  bool operator==(const GridMergeCell &o) const = default;
};

/// Column split points of [x0, x1): the cells' left edges (but x0) and right edges, then x1;
/// `fixedEdges` are the further points (version 2: where fixed and flex columns meet). Sorted.
std::vector<int> gridSplitCols(const std::vector<GridMergeCell> &cells, int x0, int x1,
                               const std::vector<int> &fixedEdges = {});
/// Row split points of [y0, y1): the cells' top edges (but y0) and the bottom edges of the cells
/// merged downwards, then y1, in the order found.
std::vector<int> gridSplitRows(const std::vector<GridMergeCell> &cells, int y0, int y1);
/// The merged cells overlapping [x0, x1) x [y0, y1); with `onlyV` those merged downwards only.
std::vector<GridMergeCell> gridMergeFilter(const std::vector<GridMergeCell> &cells, int x0, int x1, int y0,
                                           int y1, bool onlyV = false);
/// The end row (exclusive) of the merged run starting at row `i`, 0 when none starts there.
int gridRunEnd(const std::vector<VxeLine *> &rows, int i);

/// What the row and run layout asks of one table.
class GridTableSource {
 public:
  virtual ~GridTableSource() = default;
  /// The rows in display order (sorted or not).
  virtual const std::vector<VxeLine *> &rows() const = 0;
  /// The table's first row, whose cells carry the column widths.
  virtual VxeLine *headerRow() const = 0;
  /// The cell's view sized to the columns it spans (only its own column when `unmerged`).
  virtual GridSized cellView(VxeLine *cell, std::optional<qreal> minHeight, bool unmerged) = 0;
  /// The separator right of column `col` of `row`; none where the table draws none.
  virtual std::unique_ptr<RenderBox> sepV(VxeLine *row, int col) = 0;
  /// The separator under `row`, starting at `cell` (a merged cell spanning `mergeV` rows).
  virtual std::unique_ptr<RenderBox> sepH(VxeLine *row, VxeLine *cell, int mergeV) = 0;
  /// False for a column the table hides.
  virtual bool columnShown(int col) const = 0;
  /// How a column part [x0, x1) of a run is sized; none: the part is left out.
  virtual std::optional<GridSized> columnPart(std::unique_ptr<RenderBox> part, int x0, int x1, bool last) = 0;
  /// The fill of a row of even index that is not a header row; none: no stripes.
  virtual std::optional<QColor> stripe(int rowIndex, int x0, int x1) const = 0;
  /// Whether a separator is drawn under a run's part that ends at the table's last row.
  virtual bool sepUnderLastRow() const = 0;
  /// Extra column split points (version 2: where fixed and flex header columns meet).
  virtual std::vector<int> fixedEdges() const { return {}; }
  /// The logger of the table, for the broken rows and the crossed merges.
  virtual const ClLogger &log() const = 0;
};

/// Row `row` from cell `start` to `end` (exclusive), the cells as tall as the tallest and at
/// least the row's height (its "cellH" and measured `rowMinH`). A row that fails shows
/// "BROKEN GRID ROW".
std::unique_ptr<RenderBox> gridRowView(GridTableSource &src, VxeLine *row, int start, int end,
                                       bool unmerged = false);

/// The merged run of rows [y0, y1); its last part takes the free height with `expandLast`.
/// `crossedLogged` is set when the run had to be drawn unmerged (the warning is logged once).
std::unique_ptr<RenderBox> gridRunView(GridTableSource &src, int y0, int y1, bool expandLast,
                                       bool &crossedLogged);

/// Runs the row-height correction of a table's merged runs once after the current frame.
class GridRowCorrection {
 public:
  ~GridRowCorrection() { *alive_ = false; }
  /// After the frame of `view` (which must stay while it lives), measures the runs of `table`
  /// (`runs`, read then) and calls `rebuild` when a height changed. Nothing without runs.
  void schedule(RenderBox *view, VxeLine *table, const std::vector<int> *runs, std::function<void()> rebuild);

 private:
  bool queued_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/// Measures the rows of the runs (pairs of first and end row of the table line's children) and
/// writes their heights to `rowMinH`; true when one changed (the table is to build again).
bool gridCorrectRowHeights(VxeLine *table, const std::vector<int> &runs);
