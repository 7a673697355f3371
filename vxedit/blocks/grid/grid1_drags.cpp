// The drags of a version-1 grid's separators. They write raw while the pointer moves and record
// their net change at the end under one undo id (GridAttrRecorder); the grid's sub-document is
// marked changed.
#include <algorithm>

#include "render/render_box.h"
#include "vxdoc/blocks/grid1_edit.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/blocks/grid/grid1_view.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/doc_ui.h"

namespace {

constexpr int kMin = 20;

/// The controller's cell selection when it lies in the grid.
const SelCells *selectionIn(const VxeGrid *grid) {
  VxeController *c = grid->env().scope ? grid->env().scope->controller() : nullptr;
  return c && c->selCells && c->selCells->table == grid->line() ? &*c->selCells : nullptr;
}

class ColumnDrag : public GridDrag {
 public:
  ColumnDrag(VxeGrid *grid, VxeLine *header, QPointF global)
      : grid_(grid),
        header_(header),
        fill_(grid->line()->attrGetBool(LineAttr::fillH)),
        origin_(global),
        recorder_(grid->line()) {
    grid_->correctWidth();
    startW_ = int(header_->attrGetInt(fill_ ? LineAttr::cellFlex : LineAttr::cellW));
  }

  void update(QPointF global) override {
    const int w = std::max(kMin, startW_ + int(global.x() - origin_.x()));
    if (fill_) {
      const qint64 old = header_->attrGetInt(LineAttr::cellFlex);
      header_->attrSetInt(LineAttr::cellFlex, w);
      const int col = header_->parentIndex();
      if (size_t(col + 1) < headers().size()) {
        VxeLine *next = headers()[size_t(col + 1)];
        next->attrSetInt(LineAttr::cellFlex, old + next->attrGetInt(LineAttr::cellFlex) - w);
      }
    } else {
      header_->attrSetInt(LineAttr::cellW, w);
    }
    grid_->uiRefresh();
  }

  void end() override {
    if (const SelCells *sel = selectionIn(grid_)) {
      const qint64 w = header_->attrGetInt(LineAttr::cellW);
      for (VxeLine *h : gridSelectedHeaders(sel->firstCell, sel->lastCell))
        if (w == 0)
          h->attrErase(std::string(LineAttr::cellW.key));
        else
          h->attrSetInt(LineAttr::cellW, w);
    }
    // The rescaled weights and the compensated neighbour are in the same step as the column.
    if (recorder_.record()) header_->subDoc->changeMark();
  }

 private:
  const ChildList &headers() const { return grid_->headerRow()->children(); }

  VxeGrid *grid_;
  VxeLine *header_;
  bool fill_;
  QPointF origin_;
  int startW_ = 0;
  GridAttrRecorder recorder_;
};

class RowDrag : public GridDrag {
 public:
  RowDrag(VxeGrid *grid, VxeLine *row, VxeLine *cell, int mergeV, QPointF global)
      : grid_(grid), row_(row), mergeV_(std::max(1, mergeV)), origin_(global), recorder_(grid->line()) {
    const RenderBox *box = static_cast<VxeLineUi *>(cell)->blockBox();
    startH_ = box && !box->needsLayout() ? int(box->size().height()) : int(row_->attrGetInt(LineAttr::cellH));
    // Under a merged cell the resized (last) row's share: less the rows above it that it covers.
    const auto &rows = grid_->line()->children();
    for (int k = cell->parent()->parentIndex(); k >= 0 && k < row_->parentIndex() && size_t(k) < rows.size();
         ++k)
      startH_ -= int(static_cast<VxeLineUi *>(rows[size_t(k)])->rowMinH);
  }

  void update(QPointF global) override {
    row_->attrSetInt(LineAttr::cellH, std::max(startH_ + int(global.y() - origin_.y()), kMin * mergeV_));
    grid_->uiRefresh();
  }

  void end() override {
    const qint64 h = row_->attrGetInt(LineAttr::cellH);
    for (VxeLine *r : touched())
      if (r != row_) r->attrSetInt(LineAttr::cellH, h);
    if (recorder_.record()) row_->subDoc->changeMark();
  }

 private:
  /// The dragged row and the rows of the cell selection, which take its height at the end.
  std::vector<VxeLine *> touched() const {
    std::vector<VxeLine *> out{row_};
    if (const SelCells *sel = selectionIn(grid_))
      for (VxeLine *r : gridSelectedRows(sel->firstCell, sel->lastCell))
        if (r != row_) out.push_back(r);
    return out;
  }

  VxeGrid *grid_;
  VxeLine *row_;
  int mergeV_;
  QPointF origin_;
  int startH_ = 0;
  GridAttrRecorder recorder_;
};

}  // namespace

std::unique_ptr<GridDrag> grid1ColumnDrag(VxeGrid *grid, VxeLine *header, QPointF global) {
  return std::make_unique<ColumnDrag>(grid, header, global);
}

std::unique_ptr<GridDrag> grid1RowDrag(VxeGrid *grid, VxeLine *row, VxeLine *cell, int mergeV,
                                       QPointF global) {
  return std::make_unique<RowDrag>(grid, row, cell, mergeV, global);
}
