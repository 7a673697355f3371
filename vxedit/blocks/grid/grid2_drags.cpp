#include "vxedit/blocks/grid/grid2_drags.h"

#include <algorithm>
#include <cassert>
#include <optional>

#include "render/render_box.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_width.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/blocks/grid/grid2_block.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/doc_ui.h"

namespace {

VxeLineUi *ui(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

int cellW(const VxeLine *l) {
  return int(l->attrGetInt(LineAttr::cellW));
}

VxeController *controllerOf(const VxeGrid2 *block) {
  return block->env().scope ? block->env().scope->controller() : nullptr;
}

/// The columns or rows [first, last] of the controller's cell selection when it lies in `table`.
std::optional<std::pair<GridPos, GridPos>> selectionIn(const VxeGrid2 *block, const VxeLine *table) {
  VxeController *c = controllerOf(block);
  if (!c || !c->selCells || c->selCells->table != table) return std::nullopt;
  const std::optional<GridPos> a = grid2CellPos(c->selCells->firstCell),
                               b = grid2CellPos(c->selCells->lastCell);
  if (!a || !b) return std::nullopt;
  return std::pair{GridPos{std::min(a->row, b->row), std::min(a->col, b->col)},
                   GridPos{std::max(a->row, b->row), std::max(a->col, b->col)}};
}

class ColumnDrag : public GridDrag {
 public:
  /// `records`: the drag records its change at its end (not when a size drag holds it).
  ColumnDrag(VxeGrid2 *block, VxeLineUi *table, VxeLine *header, QPointF global, bool records = true)
      : block_(block),
        table_(table),
        header_(header),
        origin_(global),
        recorder_(block->line()),
        records_(records) {
    // Flex weights become the columns' pixel widths, so the border follows the pointer.
    flexToPixels();
    // The start width is the pixel width for a flex column too, so its border follows the
    // pointer.
    startW_ = cellW(header_);
    startTableW_ = cellW(table_);
    tableSetWidthR(table_, startTableW_, {});
  }

  void update(QPointF global) override {
    const int dx = int(global.x() - origin_.x());
    const int flexCount = grid2TableFlexCount(table_);
    VxeController *c = controllerOf(block_);
    const bool alt = c && c->keyStatus.alt, ctrl = c && c->keyStatus.ctrl;
    if (header_ == headers().back()) {
      if (startW_ > 0 && (flexCount == 0 || alt))
        header_->attrSetInt(LineAttr::cellW, std::max(kGrid2MinWidth, startW_ + dx));
      if (startW_ <= 0 && alt) flexResize(std::min(startW_ - dx, -kGrid2MinWidth));
      if (!ctrl) tableWidthStep(dx);
    } else if (startW_ <= 0) {
      flexResize(std::min(startW_ - dx, -kGrid2MinWidth));
    } else {
      header_->attrSetInt(LineAttr::cellW, std::max(kGrid2MinWidth, startW_ + dx));
      if (flexCount == 0 || alt) tableWidthStep(dx);
    }
    block_->uiRefresh();
  }

  void end() override {
    flexToPixels();
    int width = cellW(table_);
    if (const auto sel = selectionIn(block_, table_)) {
      // Every selected column takes the dragged width; the table grows by all their changes.
      const int w = cellW(header_);
      int sum = 0;
      for (int k = sel->first.col; k <= sel->second.col; ++k) {
        VxeLine *h = grid2HeaderCell(table_, k);
        if (!h) continue;
        sum += w - (h == header_ ? startW_ : cellW(h));
        if (h != header_) h->attrSetInt(LineAttr::cellW, w);
      }
      width = sum + startTableW_;
    }
    tableSetWidthR(table_, width, {});
    if (records_ && recorder_.record()) header_->subDoc->changeMark();
  }

 private:
  const ChildList &headers() const { return table_->children().front()->children(); }

  /// Every flex column ("cellW" below 1) takes minus its laid-out width.
  void flexToPixels() {
    for (VxeLine *h : headers()) {
      if (cellW(h) >= 1) continue;
      const RenderBox *b = ui(h)->blockBox();
      if (b && !b->needsLayout() && b->size().width() >= 1)
        h->attrSetInt(LineAttr::cellW, -qint64(b->size().width()));
    }
  }

  void tableWidthStep(int dx) {
    tableSetWidthR(table_, startTableW_ <= 0 ? startTableW_ - dx : startTableW_ + dx, {});
  }

  /// The dragged flex column takes `width`; the other flex columns share what is left in
  /// proportion. Without room for them before or after, they keep their weights.
  void flexResize(int width) {
    const int fixed = grid2TableWidthFixedSumOnly(table_);
    const int old = cellW(header_);
    header_->attrSetInt(LineAttr::cellW, width);
    const qint64 table = cellW(table_);
    const qint64 before = table + old - fixed, after = table + width - fixed;
    if (before <= 0 || after <= 0) return;
    for (VxeLine *h : headers()) {
      const int e = cellW(h);
      if (h == header_ || e >= 1) continue;
      const int f = int(double(-e) / double(before) * double(after));
      if (f == 0)
        h->attrErase(std::string(LineAttr::cellW.key));
      else
        h->attrSetInt(LineAttr::cellW, -f);
    }
  }

  VxeGrid2 *block_;
  VxeLineUi *table_;
  VxeLine *header_;
  QPointF origin_;
  int startW_ = 0, startTableW_ = 0;
  GridAttrRecorder recorder_;
  bool records_;
};

class RowDrag : public GridDrag {
 public:
  RowDrag(VxeGrid2 *block, VxeLineUi *table, VxeLine *cell, int mergeV, QPointF global, bool records = true)
      : block_(block),
        table_(table),
        mergeV_(std::max(1, mergeV)),
        origin_(global),
        recorder_(block->line()),
        records_(records) {
    VxeLine *m = grid2MergedGet(cell);
    row_ = m->parent();
    const RenderBox *box = ui(m)->blockBox();
    startH_ = box && !box->needsLayout() ? int(box->size().height()) : int(row_->attrGetInt(LineAttr::cellH));
    // Under a merged cell the row's share is its height less the rows below it that it covers.
    const auto &rows = table_->children();
    const auto at = std::find(rows.begin(), rows.end(), row_);
    for (int k = 1; k < mergeV_ && at + k < rows.end(); ++k) startH_ -= int(ui(*(at + k))->rowMinH);
  }

  void update(QPointF global) override {
    const int dy = int(global.y() - origin_.y());
    row_->attrSetInt(LineAttr::cellH, std::max(startH_ + dy, kGrid2MinWidth * mergeV_));
    block_->uiRefresh();
  }

  void end() override {
    const qint64 h = row_->attrGetInt(LineAttr::cellH);
    forSelectedRows([h](VxeLine *r) { r->attrSetInt(LineAttr::cellH, h); });
    if (records_ && recorder_.record()) row_->subDoc->changeMark();
  }

 private:
  void forSelectedRows(const std::function<void(VxeLine *)> &fn) {
    if (const auto sel = selectionIn(block_, table_))
      for (int k = sel->first.row; k <= sel->second.row; ++k)
        if (VxeLine *r = grid2TableRow(table_, k); r && r != row_) fn(r);
  }

  VxeGrid2 *block_;
  VxeLineUi *table_;
  VxeLine *row_ = nullptr;
  int mergeV_;
  QPointF origin_;
  int startH_ = 0;
  GridAttrRecorder recorder_;
  bool records_;
};

qreal extentOf(VxeLine *l, bool vertical) {
  const RenderBox *b = ui(l)->cellBox();
  if (!b || b->needsLayout()) return 0;
  return vertical ? b->size().height() : b->size().width();
}

class DividerDrag : public GridDrag {
 public:
  DividerDrag(VxeGrid2 *block, VxeLineUi *division, QPointF global)
      : block_(block),
        div_(division),
        stacked_(division->attrGetStr(LineAttr::gridTy) == u"h"),
        origin_(global),
        recorder_(block->line()) {
    assert(division->children().size() >= 2);
    first_ = div_->children()[0];
    second_ = div_->children()[1];
    s1_ = grid2DivSize(first_);
    s2_ = grid2DivSize(second_);
    startSize_ = s1_ < 0 && s2_ < 0 ? qint64(extentOf(first_, stacked_)) : s1_ > 0 ? s1_ : s2_;
    min_ = stacked_ ? ui(first_)->gridCellMinSize().height() + 7 : kGrid2MinWidth;
    // A division that is its block's root takes the block's size; another one is fixed to its
    // rendered extent for the drag, so its parts share a known total.
    const LineAttr &own = stacked_ ? LineAttr::cellH : LineAttr::cellW;
    const qint64 rendered = qint64(extentOf(div_, stacked_));
    if (div_->attrGetStr(LineAttr::blk).isEmpty() && rendered > 0) div_->attrSetInt(own, rendered);
  }

  void update(QPointF global) override {
    const qint64 delta = qint64(stacked_ ? global.y() - origin_.y() : global.x() - origin_.x());
    if (s1_ < 0 && s2_ < 0) {
      const qint64 total = qint64(extentOf(div_, stacked_));
      qint64 a = std::max<qint64>({startSize_ + delta, kGrid2MinWidth, qint64(min_)});
      a = std::min(a, total - 30);
      grid2DivSizeSet(first_, int(-a), {});
      grid2DivSizeSet(second_, int(-(total - a)), {});
    } else {
      const qint64 size = std::max<qint64>(kGrid2MinWidth, s1_ > 0 ? startSize_ + delta : startSize_ - delta);
      grid2DivSizeSet(s1_ < 0 && s2_ > 0 ? second_ : first_, int(size), {});
    }
    block_->uiRefresh();
  }

  void end() override {
    if (recorder_.record()) first_->subDoc->changeMark();
  }

 private:
  VxeGrid2 *block_;
  VxeLineUi *div_;
  bool stacked_;
  QPointF origin_;
  VxeLine *first_ = nullptr, *second_ = nullptr;
  int s1_ = 0, s2_ = 0;
  qint64 startSize_ = 0;
  qreal min_ = 0;
  GridAttrRecorder recorder_;
};

/// The block's right or bottom handle, or both from the corner. A table root hands the right
/// drag to its last column's border as well and the bottom drag to its last row instead.
class SizeDrag : public GridDrag {
 public:
  SizeDrag(VxeGrid2 *block, bool right, QPointF global)
      : block_(block), line_(block->line()), origin_(global), recorder_(block->line()) {
    right_ = right;
    bottom_ = !right;
    if (const RenderBox *root = block_->rootBox(); root && !root->needsLayout()) {
      const QPointF local = root->hostToLocal(global);
      if (right && local.y() > root->size().height() - VxeGrid2::kCorner) bottom_ = true;
      if (!right && local.x() > root->size().width() - VxeGrid2::kCorner) right_ = true;
    }
    const bool tableRoot = line_->attrGetStr(LineAttr::gridTy) == u"t" && !line_->children().empty() &&
                           !line_->children().front()->children().empty();
    if (right_) {
      if (tableRoot)
        column_ = std::make_unique<ColumnDrag>(block_, line_, line_->children().front()->children().back(),
                                               global, false);
      startW_ = line_->attrGetInt(LineAttr::cellW);
      minW_ = grid2BlockMinWidth(line_);
    }
    if (bottom_) {
      VxeLine *lastRow = tableRoot ? line_->children().back() : nullptr;
      if (lastRow && !lastRow->children().empty()) {
        row_ = std::make_unique<RowDrag>(block_, line_, lastRow->children().front(), 1, global, false);
      } else {
        startH_ = line_->attrGetInt(LineAttr::cellH);
      }
    }
  }

  void update(QPointF global) override {
    if (right_) {
      if (column_) column_->update(global);
      const qint64 w = std::max(minW_, startW_ + qint64(global.x() - origin_.x()));
      grid2BlockSetWidthR(line_, int(w), {});
    }
    if (bottom_) {
      if (row_)
        row_->update(global);
      else
        line_->attrSetInt(LineAttr::cellH,
                          std::max<qint64>(kGrid2MinWidth, startH_ + qint64(global.y() - origin_.y())));
    }
    block_->uiRefresh();
  }

  void end() override {
    if (column_) column_->end();
    if (row_) row_->end();
    if (recorder_.record()) line_->subDoc->changeMark();
  }

 private:
  VxeGrid2 *block_;
  VxeLineUi *line_;
  QPointF origin_;
  bool right_ = false, bottom_ = false;
  std::unique_ptr<ColumnDrag> column_;
  std::unique_ptr<RowDrag> row_;
  qint64 startW_ = 0, minW_ = 0, startH_ = 0;
  GridAttrRecorder recorder_;
};

}  // namespace

std::unique_ptr<GridDrag> grid2ColumnDrag(VxeGrid2 *block, VxeLineUi *table, VxeLine *header,
                                          QPointF global) {
  return std::make_unique<ColumnDrag>(block, table, header, global);
}

std::unique_ptr<GridDrag> grid2RowDrag(VxeGrid2 *block, VxeLineUi *table, VxeLine *cell, int mergeV,
                                       QPointF global) {
  return std::make_unique<RowDrag>(block, table, cell, mergeV, global);
}

std::unique_ptr<GridDrag> grid2DividerDrag(VxeGrid2 *block, VxeLineUi *division, QPointF global) {
  return std::make_unique<DividerDrag>(block, division, global);
}

std::unique_ptr<GridDrag> grid2SizeDrag(VxeGrid2 *block, bool right, QPointF global) {
  return std::make_unique<SizeDrag>(block, right, global);
}
