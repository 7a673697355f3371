#include "vxedit/blocks/grid/grid2_table.h"

#include <cassert>
#include <cmath>

#include "coui/co_colored_box.h"
#include "render/render_host.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/blocks/grid2_width.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/blocks/block_box.h"
#include "vxedit/blocks/grid/grid2_block.h"
#include "vxedit/blocks/grid/grid2_drags.h"
#include "vxedit/blocks/grid/grid_boxes.h"
#include "vxedit/blocks/grid/grid_sort_button.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/color.h"
#include "vxedit/lines/doc_ui.h"

namespace {

VxeLineUi *tableUi(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

int tableCellW(const VxeLine *l) {
  return int(l->attrGetInt(LineAttr::cellW));
}

}  // namespace

VxeGridTable::VxeGridTable(VxeGrid2 *block, VxeLineUi *line, bool expandLast, VxeLineKey *key)
    : block_(block), line_(line), expandLast_(expandLast), key_(key) {
  assert(block_ && line_ && key_);
  if (VxeScope *scope = block_->env().scope)
    pinned_ = std::make_unique<GridPinnedHeader>(
        GridPinnedHeader::Table{.scope = scope,
                                .line = line_,
                                .box = [this] { return renderBox(); },
                                .headerView = [this] { return pinnedRowView(); },
                                .rebuild = [this] { headerSwap(); },
                                .scrolls = [this] { return block_->hScrollOn(); }});
  build();  // a table without rows throws: the key must not keep a view never made
  key_->attach(this);
}

VxeGridTable::~VxeGridTable() {
  key_->detach(this);
}

void VxeGridTable::uiRefresh() {
  build();
  markNeedsLayout();
}

VxeLine *VxeGridTable::headerRow() const {
  return line_->children().front();
}

int VxeGridTable::sortCol() const {
  return block_->tableMemo(line_).sortCol;
}

bool VxeGridTable::sortDesc() const {
  return block_->tableMemo(line_).sortDesc;
}

VxeLineUi *VxeGridTable::hiLine() const {
  return block_->tableMemo(line_).hiLine;
}

void VxeGridTable::sortTap(int column) {
  GridTableMemo &m = block_->tableMemo(line_);
  gridSortTap(m.sortCol, m.sortDesc, column);
  block_->uiRefresh();
}

void VxeGridTable::setHiLine(VxeLineUi *l) {
  block_->tableMemo(line_).hiLine = l;
  uiRefresh();
}

void VxeGridTable::build() {
  const auto &children = line_->children();
  if (children.empty() || children.front()->children().empty())
    throw std::runtime_error("a table without rows or cells");
  headerCount_ = int(line_->attrGetInt(LineAttr::gridHeader));
  const bool even = line_->attrGetBool(LineAttr::gridEvenRow);
  rows_.assign(children.begin(), children.end());
  complexRows_.clear();
  selected_.clear();
  headerSlots_.clear();
  if (VxeController *c = block_->env().scope ? block_->env().scope->controller() : nullptr;
      c && c->selCells && c->selCells->table == line_)
    for (VxeLine *cell : grid2SelectedCells(c->selCells->firstCell, c->selCells->lastCell))
      selected_.insert(cell);
  if (headerCount_ >= 1) {
    const GridTableMemo &m = block_->tableMemo(line_);
    // Merged runs keep the stored order: a sort would tear them apart.
    bool merged = false;
    for (int i = 0; i < int(rows_.size()) && !merged; ++i) merged = gridRunEnd(rows_, i) >= 1;
    sortable_ = !merged;
    if (m.sortCol != -1 && sortable_) rows_ = childrenSort(rows_, m.sortCol, m.sortDesc);
  }
  const int count = int(rows_.size());
  const bool pinned = pinned_ && pinned_->pinned();
  auto col = gridFlex(RenderFlex::Axis::vertical,
                      expandLast_ ? RenderFlex::MainSize::max : RenderFlex::MainSize::min);
  for (int i = 0; i < count;) {
    const bool last = i + 1 == count;
    if (const int end = gridRunEnd(rows_, i); end >= 1) {
      complexRows_.push_back(i);
      complexRows_.push_back(end);
      col->addChild(
          gridRunView(*this, i, end, expandLast_ && end == count, block_->tableMemo(line_).crossedLogged),
          expandLast_ && end == count ? 1 : 0);
      i = end;
      continue;
    }
    VxeLine *row = rows_[size_t(i)];
    std::unique_ptr<RenderBox> view;
    if (i < headerCount_) {
      auto slot = std::make_unique<RenderProxyBox>(headerRowView(i, pinned));
      headerSlots_.emplace_back(i, BoxPtr<RenderProxyBox>(slot.get()));
      view = std::move(slot);
    } else {
      view = gridRowView(*this, row, 0, int(row->children().size()));
      if (even && i % 2 == 0)
        view = std::make_unique<CoColoredBox>(QColor::fromRgba(kStripe), std::nullopt, std::move(view));
      if (row == hiLine())
        view = std::make_unique<CoColoredBox>(QColor::fromRgba(kHighlight), std::nullopt, std::move(view));
    }
    col->addChild(std::move(view), last && expandLast_ ? 1 : 0);
    // An edit builds its rows and cells one record at a time: a row may have none yet.
    VxeLine *first = row->children().empty() ? nullptr : row->children().front();
    if (!last)
      col->addChild(sepH(row, first, 1, true));
    else if (line_->attrGetBool(LineAttr::gridSepLastH))
      col->addChild(sepH(row, first, 1, false));
    ++i;
  }
  // The first content line sits 10 px below the table's top.
  if (VxeLine *c = children.front()->children().front(); !c->children().empty())
    tableUi(c->children().front())->gapTop = 10;
  setChild(blockWrapBox(std::move(col), *line_, block_->env().scope));
  correction_.schedule(this, line_, &complexRows_, [this] { uiRefresh(); });
  if (pinned) pinned_->headerRebuilt();
}

std::unique_ptr<RenderBox> VxeGridTable::headerRowView(int i, bool placeholder) {
  VxeLine *row = rows_[size_t(i)];
  // While pinned the overlay shows the header row, in its colour; the table keeps its place,
  // empty, without the header colour.
  std::unique_ptr<RenderBox> view =
      placeholder ? gridHeaderPlaceholder(row)
                  : std::make_unique<CoColoredBox>(gridHeaderColor(*line_), std::nullopt,
                                                   gridRowView(*this, row, 0, int(row->children().size())));
  if (row == hiLine())
    view = std::make_unique<CoColoredBox>(QColor::fromRgba(kHighlight), std::nullopt, std::move(view));
  return view;
}

void VxeGridTable::headerSwap() {
  const bool pinned = pinned_ && pinned_->pinned();
  for (const auto &[i, slot] : headerSlots_) {
    if (!slot || i >= int(rows_.size())) return uiRefresh();
  }
  for (const auto &[i, slot] : headerSlots_) slot.get()->setChild(headerRowView(i, pinned));
}

std::unique_ptr<RenderBox> VxeGridTable::pinnedRowView() {
  const int at = headerCount_ - 1;
  if (at < 0 || at >= int(rows_.size())) return nullptr;
  for (size_t k = 0; k + 1 < complexRows_.size(); k += 2)
    if (at >= complexRows_[k] && at < complexRows_[k + 1]) return nullptr;
  VxeLine *row = rows_[size_t(at)];
  return std::make_unique<CoColoredBox>(gridHeaderColor(*line_), std::nullopt,
                                        gridRowView(*this, row, 0, int(row->children().size())));
}

GridSized VxeGridTable::cellView(VxeLine *cell, std::optional<qreal> minHeight, bool unmerged) {
  std::unique_ptr<RenderBox> view = block_->nodeWidget(tableUi(cell), true, this, minHeight);
  const std::optional<GridPos> pos = grid2CellPos(cell);
  if (pos && pos->row == 0 && headerCount_ >= 1 && sortable_ && grid2IsCell(cell))
    view = withSortButton(std::move(view), pos->col);
  int w = 0;
  if (unmerged && pos) {
    VxeLine *h = grid2HeaderCell(line_, pos->col);
    w = h ? tableCellW(h) : 0;
    w = w >= 1 ? std::max(w, kGrid2MinWidth) : -std::max(-w, kGrid2MinWidth);
  } else {
    w = grid2TableCellWidth(cell);
  }
  if (w < 0) return {std::move(view), std::max(1, -w)};
  return {gridFixedWidth(std::move(view), qreal(w)), 0};
}

std::unique_ptr<RenderBox> VxeGridTable::withSortButton(std::unique_ptr<RenderBox> cell, int column) {
  const GridTableMemo &m = block_->tableMemo(line_);
  return std::make_unique<GridSortButton>(std::move(cell), gridSortState(m.sortCol, m.sortDesc, column),
                                          [this, column] { sortTap(column); });
}

std::unique_ptr<RenderBox> VxeGridTable::sepV(VxeLine *row, int col) {
  const auto &cells = row->children();
  VxeLine *cell = cells[size_t(col)];
  const int spanned = int(std::max<qint64>(1, cell->attrGetInt(LineAttr::mergeH)));
  const bool lastCell = col + spanned >= int(cells.size());
  if (lastCell) return nullptr;
  const bool sep = VxeTunnel::g().isDesignMode() || line_->attrGetBool(LineAttr::gridSepV);
  auto h = block_->handle(false, block_->showFor(sep));
  // The separator drags the border right of the last column the cell spans.
  const int edge = col + spanned - 1;
  VxeLine *header = grid2HeaderCell(line_, edge);
  if (!header) return h;
  VxeGrid2 *block = block_;
  VxeLineUi *table = line_;
  h->onDragStart = [block, table, header](const GestureDetails &d) {
    block->dragBegin(grid2ColumnDrag(block, table, header, d.position));
  };
  h->onSecondaryClick = [this, cell](QPointF) { colAdd(cell); };
  return h;
}

std::unique_ptr<RenderBox> VxeGridTable::sepH(VxeLine *row, VxeLine *cell, int mergeV) {
  return sepH(row, cell, mergeV, true);
}

std::unique_ptr<RenderBox> VxeGridTable::sepH(VxeLine *row, VxeLine *cell, int mergeV, bool resizable) {
  const bool lastRow = row == line_->children().back();
  const bool sep = line_->attrGetBool(LineAttr::gridSepH) || (VxeTunnel::g().isDesignMode() && !lastRow);
  auto h = block_->handle(true, block_->showFor(sep));
  if (!resizable || !cell) {
    h->disabled = true;
    return h;
  }
  VxeGrid2 *block = block_;
  VxeLineUi *table = line_;
  h->onDragStart = [block, table, cell, mergeV](const GestureDetails &d) {
    block->dragBegin(grid2RowDrag(block, table, cell, mergeV, d.position));
  };
  h->onSecondaryClick = [this, row](QPointF) { rowAdd(row); };
  return h;
}

bool VxeGridTable::columnShown(int col) const {
  VxeLine *h = grid2HeaderCell(line_, col);
  return !h || h->attrGetBool(LineAttr::colShow);
}

std::optional<GridSized> VxeGridTable::columnPart(std::unique_ptr<RenderBox> part, int x0, int x1, bool) {
  int n = 0, s = 0;
  for (int c = x0; c < x1; ++c) {
    if (!columnShown(c)) continue;
    VxeLine *h = grid2HeaderCell(line_, c);
    if (!h) continue;
    ++n;
    s += tableCellW(h);
  }
  if (n == 0) return GridSized{gridFixedWidth(std::move(part), 0), 0};
  if (s < 0) return GridSized{std::move(part), -std::min(s, -kGrid2MinWidth)};
  return GridSized{gridFixedWidth(std::move(part), qreal(std::max(s, kGrid2MinWidth))), 0};
}

std::optional<QColor> VxeGridTable::stripe(int rowIndex, int x0, int x1) const {
  if (!line_->attrGetBool(LineAttr::gridEvenRow) || rowIndex < headerCount_ || rowIndex % 2 != 0)
    return std::nullopt;
  for (int c = x0; c < x1; ++c)
    if (!columnShown(c)) return std::nullopt;
  return QColor::fromRgba(kStripe);
}

std::vector<int> VxeGridTable::fixedEdges() const {
  std::vector<int> out;
  const auto &header = headerRow()->children();
  for (size_t j = 1; j < header.size(); ++j)
    if ((tableCellW(header[j]) > 0) != (tableCellW(header[j - 1]) > 0)) out.push_back(int(j));
  return out;
}

// ---- edits

void VxeGridTable::colAdd(VxeLine *cell) {
  if (cell->children().empty()) return;
  VxeController *c = block_->env().scope ? block_->env().scope->controller() : nullptr;
  const Grid2RealWidth realWidth = [](const VxeLine *l) {
    const RenderBox *b = static_cast<const VxeLineUi *>(l)->blockBox();
    return b && !b->needsLayout() ? int(b->size().width()) : kGrid2MinWidth;
  };
  VxeGrid2 *block = block_;
  std::shared_ptr<bool> alive = block->aliveFlag();  // the edit may rebuild the block's group
  opGrid2ColumnAddNext(cell->children().front(), block->caret(), realWidth);
  if (c) c->updateSelection(c->selection());
  if (*alive) block->uiRefresh();
}

void VxeGridTable::rowAdd(VxeLine *row) {
  if (row->children().empty() || row->children().front()->children().empty()) return;
  VxeController *c = block_->env().scope ? block_->env().scope->controller() : nullptr;
  VxeGrid2 *block = block_;
  std::shared_ptr<bool> alive = block->aliveFlag();  // the edit may rebuild the block's group
  opGrid2RowAddNext(row->children().front()->children().front(), block->caret());
  if (c) c->updateSelection(c->selection());
  if (*alive) block->uiRefresh();
}
