#include "vxedit/blocks/grid/grid_layout.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <stdexcept>

#include "coui/co_colored_box.h"
#include "render/render_host.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/blocks/grid/grid_boxes.h"
#include "vxedit/blocks/grid/grid_cell.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/views/error_text.h"

namespace {

int span(const VxeLine *cell, const LineAttr &a) {
  return int(std::max<qint64>(1, cell->attrGetInt(a)));
}

void addOnce(std::vector<int> &pts, int p) {
  if (std::find(pts.begin(), pts.end(), p) == pts.end()) pts.push_back(p);
}

/// A split line crosses a merged cell: the run is drawn unmerged.
struct CrossedMerge : std::runtime_error {
  CrossedMerge() : std::runtime_error("crossed merged cells") {}
};

struct Rect {
  int x0, x1, y0, y1;
  bool operator==(const Rect &) const = default;
};

qreal rowHeight(const VxeLine *row) {
  const auto *ui = static_cast<const VxeLineUi *>(row);
  return std::floor(std::max<qreal>(ui->rowMinH, qreal(row->attrGetInt(LineAttr::cellH))));
}

VxeLine *cellAt(const VxeLine *row, int col) {
  const auto &cells = row->children();
  return col >= 0 && size_t(col) < cells.size() ? cells[size_t(col)] : nullptr;
}

/// One run's layout; `built` keeps each merged cell to a single view.
class RunLayout {
 public:
  RunLayout(GridTableSource &src, bool unmerged) : src_(src), rows_(src.rows()), unmerged_(unmerged) {}

  std::unique_ptr<RenderBox> rowsCon(Rect r, bool expandLast) {
    auto col = gridFlex(RenderFlex::Axis::vertical,
                        expandLast ? RenderFlex::MainSize::max : RenderFlex::MainSize::min);
    for (int i = r.y0; i < r.y1; ++i) {
      VxeLine *row = rows_[size_t(i)];
      std::unique_ptr<RenderBox> view = gridRowView(src_, row, r.x0, r.x1, unmerged_);
      if (std::optional<QColor> c = src_.stripe(i, r.x0, r.x1))
        view = std::make_unique<CoColoredBox>(*c, std::nullopt, std::move(view));
      col->addChild(std::move(view), i + 1 == r.y1 && expandLast ? 1 : 0);
      if (i + 1 < r.y1)
        if (auto sep = src_.sepH(row, cellAt(row, r.x0), 1)) col->addChild(std::move(sep));
    }
    return col;
  }

  std::unique_ptr<RenderBox> splitCols(Rect r, const std::vector<GridMergeCell> &m, const Rect *from) {
    const std::vector<int> pts = gridSplitCols(m, r.x0, r.x1, src_.fixedEdges());
    if (from && *from == r && pts.size() == 1) throw CrossedMerge();  // nothing shrinks
    auto box = gridFlex(RenderFlex::Axis::horizontal, RenderFlex::MainSize::min);
    bool anyFlex = false;
    int x0 = r.x0;
    for (int c : pts) {
      const Rect part{x0, c, r.y0, r.y1};
      std::unique_ptr<RenderBox> view = splitRows(part, gridMergeFilter(m, x0, c, r.y0, r.y1), &r);
      if (view) {
        if (std::optional<GridSized> s = src_.columnPart(std::move(view), x0, c, c == pts.back())) {
          anyFlex = anyFlex || s->flex > 0;
          box->addChild(std::move(s->box), s->flex);
        }
      }
      x0 = c;
    }
    if (anyFlex) box->setMainSize(RenderFlex::MainSize::max);
    return box;
  }

  /// None when the part must not be shown (a merged cell whose first column is hidden).
  std::unique_ptr<RenderBox> splitRows(Rect r, const std::vector<GridMergeCell> &m, const Rect *from) {
    const std::vector<int> pts = gridSplitRows(m, r.y0, r.y1);
    auto col = gridFlex(RenderFlex::Axis::vertical, RenderFlex::MainSize::max);
    const int count = int(rows_.size());
    int y0 = r.y0;
    for (int b : pts) {
      const bool last = b == pts.back();
      const std::vector<GridMergeCell> s = gridMergeFilter(m, r.x0, r.x1, y0, b, true);
      const bool sepAllowed = src_.sepUnderLastRow() || b != count;
      if (s.empty()) {
        col->addChild(rowsCon({r.x0, r.x1, y0, b}, last), last ? 1 : 0);
        VxeLine *row = rows_[size_t(b - 1)];
        if (sepAllowed)
          if (auto sep = src_.sepH(row, cellAt(row, r.x0), 1)) col->addChild(std::move(sep));
      } else if (s.size() == 1) {
        const GridMergeCell &c = s.front();
        if (!src_.columnShown(c.col)) return nullptr;
        if (!built_.insert(c.line).second) throw CrossedMerge();
        const int end = std::min(c.row + c.spanV, count);
        qreal h = 0;
        for (int k = c.row; k < end; ++k) h += rowHeight(rows_[size_t(k)]);
        GridSized cell = src_.cellView(c.line, h, false);
        auto row = gridFlex(RenderFlex::Axis::horizontal,
                            cell.flex > 0 ? RenderFlex::MainSize::max : RenderFlex::MainSize::min);
        row->addChild(std::move(cell.box), cell.flex);
        if (auto sep = src_.sepV(rows_[size_t(c.row)], c.col)) row->addChild(std::move(sep));
        col->addChild(std::move(row), last ? 1 : 0);
        if (sepAllowed)
          if (auto sep = src_.sepH(rows_[size_t(end - 1)], c.line, c.spanV)) col->addChild(std::move(sep));
      } else {
        const Rect part{r.x0, r.x1, y0, b};
        if (from && *from == part) throw CrossedMerge();
        col->addChild(splitCols(part, s, &r), last ? 1 : 0);
      }
      y0 = b;
    }
    return col;
  }

 private:
  GridTableSource &src_;
  const std::vector<VxeLine *> &rows_;
  bool unmerged_;
  std::set<const VxeLine *> built_;
};

}  // namespace

std::vector<int> gridSplitCols(const std::vector<GridMergeCell> &cells, int x0, int x1,
                               const std::vector<int> &fixedEdges) {
  std::vector<int> pts;
  for (const GridMergeCell &c : cells) {
    if (c.col != x0) addOnce(pts, c.col);
    if (c.spanH > 1 || c.spanV > 1) addOnce(pts, c.col + c.spanH);
  }
  for (int e : fixedEdges)
    if (e > x0 && e < x1) addOnce(pts, e);
  addOnce(pts, x1);
  // Edges beyond the rectangle (a span past the table) end at its edge.
  for (int &p : pts) p = std::min(p, x1);
  pts.erase(std::remove_if(pts.begin(), pts.end(), [x0](int p) { return p <= x0; }), pts.end());
  std::sort(pts.begin(), pts.end());
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  return pts;
}

std::vector<int> gridSplitRows(const std::vector<GridMergeCell> &cells, int y0, int y1) {
  std::vector<int> pts;
  for (const GridMergeCell &c : cells) {
    if (c.row != y0 && c.row > y0 && c.row < y1) addOnce(pts, c.row);
    if (c.spanV > 1) addOnce(pts, std::min(c.row + c.spanV, y1));
  }
  addOnce(pts, y1);
  pts.erase(std::remove_if(pts.begin(), pts.end(), [y0](int p) { return p <= y0; }), pts.end());
  return pts;
}

std::vector<GridMergeCell> gridMergeFilter(const std::vector<GridMergeCell> &cells, int x0, int x1, int y0,
                                           int y1, bool onlyV) {
  std::vector<GridMergeCell> out;
  for (const GridMergeCell &c : cells) {
    if (!(c.col < x1 && c.row < y1 && x0 < c.col + c.spanH && y0 < c.row + c.spanV)) continue;
    if (c.spanH == 1 && c.spanV == 1) continue;
    if (onlyV && c.spanV == 1) continue;
    out.push_back(c);
  }
  return out;
}

int gridRunEnd(const std::vector<VxeLine *> &rows, int i) {
  const int count = int(rows.size());
  int end = 0;
  for (const VxeLine *c : rows[size_t(i)]->children())
    if (c->attrGetInt(LineAttr::mergeV) > 1) end = std::max(end, i + int(c->attrGetInt(LineAttr::mergeV)));
  if (end == 0) return 0;
  end = std::min(end, count);
  for (int j = i + 1; j < end; ++j)
    for (const VxeLine *c : rows[size_t(j)]->children())
      if (c->attrGetInt(LineAttr::mergeV) > 1)
        end = std::min(count, std::max(end, j + int(c->attrGetInt(LineAttr::mergeV))));
  return end;
}

std::unique_ptr<RenderBox> gridRowView(GridTableSource &src, VxeLine *row, int start, int end,
                                       bool unmerged) {
  try {
    const auto &cells = row->children();
    if (end > int(cells.size())) throw std::runtime_error("a cell index beyond the row");
    auto box = gridFlex(RenderFlex::Axis::horizontal, RenderFlex::MainSize::min);
    bool anyFlex = false, any = false;
    for (int c = start; c < end;) {
      VxeLine *cell = cells[size_t(c)];
      const int w = unmerged ? 1 : span(cell, LineAttr::mergeH);
      if (src.columnShown(c)) {
        GridSized v = src.cellView(cell, std::nullopt, unmerged);
        anyFlex = anyFlex || v.flex > 0;
        box->addChild(std::move(v.box), v.flex);
        if (auto sep = src.sepV(row, c)) box->addChild(std::move(sep));
        any = true;
      }
      c += w;
    }
    if (!any) return std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(0, 0));
    if (anyFlex) box->setMainSize(RenderFlex::MainSize::max);
    auto view = std::make_unique<GridMinHeight>(std::move(box), rowHeight(row));
    // A key typed into a cell repaints its row's layer, not the table's every cell.
    view->setRepaintBoundary(true);
    return view;
  } catch (const std::exception &e) {
    ClLogger(QStringLiteral("vxeGridRow")).ex(QStringLiteral("broken grid row"), e);
    return std::make_unique<ErrorTextWidget>(QStringLiteral("BROKEN GRID ROW"));
  }
}

std::unique_ptr<RenderBox> gridRunView(GridTableSource &src, int y0, int y1, bool expandLast,
                                       bool &crossedLogged) {
  const std::vector<VxeLine *> &rows = src.rows();
  assert(y0 >= 0 && y0 < y1 && size_t(y1) <= rows.size());
  const int columns = int(src.headerRow()->children().size());
  std::vector<GridMergeCell> m;
  for (int k = y0; k < y1; ++k) {
    const auto &cells = rows[size_t(k)]->children();
    for (int j = 0; j < int(cells.size()); ++j) {
      VxeLine *c = cells[size_t(j)];
      const GridMergeCell mc{c, k, j, span(c, LineAttr::mergeH), span(c, LineAttr::mergeV)};
      if (mc.spanH > 1 || mc.spanV > 1) m.push_back(mc);
    }
  }
  std::unique_ptr<RenderBox> run;
  try {
    RunLayout layout(src, false);
    run = layout.splitCols({0, columns, y0, y1}, m, nullptr);
  } catch (const CrossedMerge &) {
    if (!crossedLogged) src.log().w(QStringLiteral("crossed merged cells: the rows are drawn unmerged"));
    crossedLogged = true;
    RunLayout layout(src, true);
    run = layout.rowsCon({0, columns, y0, y1}, expandLast);
  }
  return std::make_unique<GridMinHeight>(std::move(run), 0);
}

bool gridCorrectRowHeights(VxeLine *table, const std::vector<int> &runs) {
  assert(runs.size() % 2 == 0);
  const auto &rows = table->children();
  bool changed = false;
  for (size_t p = 0; p + 1 < runs.size(); p += 2) {
    for (int r = runs[p]; r < runs[p + 1] && size_t(r) < rows.size(); ++r) {
      auto *row = static_cast<VxeLineUi *>(rows[size_t(r)]);
      const qreal previous = row->rowMinH;
      row->rowMinH = 0;
      for (VxeLine *l : row->children()) {
        auto *cell = static_cast<VxeLineUi *>(l);
        if (cell->attrGetInt(LineAttr::mergeV) != 0 || !cell->blockKey->current()) continue;
        qreal h = 0;
        const QString ty = cell->attrGetStr(LineAttr::gridTy);
        auto *view = dynamic_cast<VxeGridCell *>(cell->blockKey->current());
        if ((ty.isEmpty() || ty == u"c") && view) {
          const RenderBox *g = cell->groupBox();
          if (!g || g->needsLayout()) continue;
          h = g->size().height() + view->padV();
        } else if (const RenderBox *b = cell->blockBox(); b && !b->needsLayout()) {
          h = b->size().height();
        }
        row->rowMinH = std::max(row->rowMinH, h);
      }
      changed = changed || row->rowMinH != previous;
    }
  }
  return changed;
}

void GridRowCorrection::schedule(RenderBox *view, VxeLine *table, const std::vector<int> *runs,
                                 std::function<void()> rebuild) {
  if (runs->empty() || queued_ || !view->host()) return;
  queued_ = true;
  view->host()->addPostFrameCallback([this, alive = alive_, table, runs, rebuild = std::move(rebuild)] {
    if (!*alive) return;
    queued_ = false;
    if (gridCorrectRowHeights(table, *runs)) rebuild();
  });
}
