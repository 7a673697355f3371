#include "vxedit/blocks/grid/grid1_view.h"

#include <cassert>

#include "cobase/clock.h"
#include "cobase/ml.h"
#include "coui/co_colored_box.h"
#include "coui/co_padding.h"
#include "coui/measure_size.h"
#include "render/focus_node.h"
#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid1_edit.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/blocks/block_box.h"
#include "vxedit/blocks/grid/grid_boxes.h"
#include "vxedit/blocks/grid/grid_cell.h"
#include "vxedit/blocks/grid/grid_place.h"
#include "vxedit/blocks/grid/grid_sort_button.h"
#include "vxedit/blocks/grid/grid_unwrap.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/field/field.h"
#include "vxedit/field/text_controller.h"
#include "vxedit/floating/widget_stack.h"
#include "vxedit/items/click_guard.h"
#include "vxedit/items/item_button.h"
#include "vxedit/views/error_text.h"
#include "vxedit/views/label_box.h"
#include "vxedit/views/widget_box.h"

namespace {

constexpr qreal kFilterW = 150, kFilterH = 27;
constexpr char32_t kFilterIcon = 0xe152;  // the material "filter_list" glyph

VxeLineUi *ui(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

int columnOf(const VxeLine *cell) {
  return cell->parentIndex();
}

}  // namespace

VxeGrid::VxeGrid(VxeLineUi *line, const VxeGroupEnv &env)
    : line_(line),
      env_(env),
      marginBarCtrl_(env.scope, this, [this] { return box_.get(); }),
      paddingBarCtrl_(env.scope, this, [](VxeLine *l) { return gridCellGet(l); }) {
  if (line_->attrGetInt(LineAttr::gridHeader) > 0) {
    filterCtrl_ = std::make_unique<VxeTextController>();
    filterFocus_ = std::make_unique<FocusNode>();
    filterTimer_ = std::make_unique<CoTimer>();
    filterTimer_->setSingleShot(true);
    QObject::connect(filterTimer_.get(), &CoTimer::timeout, filterTimer_.get(), [this] { uiRefresh(); });
    // Key handling notifies too: only a changed text restarts the delay.
    filterCtrl_->docChangeNoti.addListener(filterTimer_.get(), [this] {
      const QString text = filterCtrl_->text();
      if (text == filterSeen_) return;
      filterSeen_ = text;
      filterTimer_->start(kFilterDelayMs);
    });
  }
  if (env_.scope)
    pinned_ = std::make_unique<GridPinnedHeader>(
        GridPinnedHeader::Table{.scope = env_.scope,
                                .line = line_,
                                .box = [this] { return rowsBox_.get(); },
                                .headerView = [this] { return pinnedRowView(); },
                                .rebuild = [this] { uiRefresh(); },
                                .descHeight = [this]() -> qreal {
                                  VxeLineViewState *v = desc_ ? ui(desc_)->paraKey.current() : nullptr;
                                  RenderBox *b = v ? v->renderBox() : nullptr;
                                  return b && b->host() ? b->size().height() : 0;
                                },
                                .scrolls = [this] { return hScrollOn_; }});
  build();
}

VxeGrid::~VxeGrid() {
  // The field's editor holds the filter's controller and focus node: it goes first.
  delete field_.data();
}

VxeField *VxeGrid::filterField() const {
  return field_.data();
}

void VxeGrid::filterToggle() {
  if (!filterCtrl_) return;
  filterShow_ = !filterShow_;
  if (filterShow_ && !field_)
    field_ = new VxeField(VxeField::Config{.label = ml(QStringLiteral("Filter String")),
                                           .controller = filterCtrl_.get(),
                                           .focusNode = filterFocus_.get()});
  uiRefresh();
}

bool VxeGrid::rowMatches(VxeLine *row, const QString &filter) {
  for (VxeLine *cell : row->children()) {
    bool found = false;
    cell->lineVisit(
        [&](VxeLine *l) {
          found = l->text().toLower().contains(filter);
          return !found;
        },
        VisitOpt{.includeSelf = false});
    if (found) return true;
  }
  return false;
}

std::unique_ptr<RenderBox> VxeGrid::titleRow(std::unique_ptr<RenderBox> title) {
  if (!filterCtrl_) return title;
  auto row = gridFlex(RenderFlex::Axis::horizontal, RenderFlex::MainSize::max);
  row->addChild(std::move(title), 1);
  if (filterShow_ && field_) {
    auto box = std::make_unique<RenderConstrainedBox>(
        BoxConstraints::tightFor(kFilterW, kFilterH),
        std::make_unique<WidgetBox>(field_.data(), [](qreal) { return qreal(kFilterH); }));
    row->addChild(preventEditClick(std::move(box)));
    row->addChild(gridFixedWidth(std::make_unique<RenderBox>(), 5));
  }
  ItemButtonSpec spec{.icon = IconGlyph{IconFamily::material, kFilterIcon},
                      .iconSize = 13,
                      .iconBox = 14,
                      .style = ItemButtonStyle{.border = std::nullopt},
                      .height = 14};
  auto button = std::make_unique<ItemButton>(std::move(spec));
  // The press rebuilds the grid, and this button with it.
  button->onPressed = [this](Qt::KeyboardModifiers) { filterToggle(); };
  auto sized = std::make_unique<RenderConstrainedBox>(
      BoxConstraints::tightFor(14, 14),
      std::make_unique<TooltipBox>([] { return QString::fromLatin1(kFilterTip); }, std::move(button)));
  row->addChild(std::make_unique<CoPadding>(EdgeInsets::ltrb(0, 0, 15, 0), std::nullopt, std::move(sized)));
  return row;
}

void VxeGrid::uiRefresh() {
  build();
  markNeedsLayout();
}

void VxeGrid::complexCorrectRowH() {
  correction_.schedule(this, line_, &complexRows_, [this] { uiRefresh(); });
}

int VxeGrid::caret() const {
  VxeController *c = env_.scope ? env_.scope->controller() : nullptr;
  return c ? c->selection().extent : 0;
}

void VxeGrid::sortTap(int column) {
  gridSortTap(sortCol_, sortDesc_, column);
  uiRefresh();
}

VxeLine *VxeGrid::headerRow() const {
  return line_->children().front();
}

int VxeGrid::getRowWidth() const {
  if (line_->children().empty()) return 0;
  const LineAttr &a = line_->attrGetBool(LineAttr::fillH) ? LineAttr::cellFlex : LineAttr::cellW;
  int sum = 0;
  for (const VxeLine *c : line_->children().front()->children()) sum += int(c->attrGetInt(a));
  return sum;
}

void VxeGrid::correctWidth() {
  if (!line_->attrGetBool(LineAttr::fillH) || line_->children().empty()) return;
  const qreal width = size().width();
  qint64 sum = 0;
  for (const VxeLine *c : headerRow()->children()) sum += c->attrGetInt(LineAttr::cellFlex);
  // Without weights (or with a sum that is no width) the columns stay as they are.
  if (sum <= 0 || width <= 0) return;
  for (VxeLine *c : headerRow()->children()) {
    const qint64 f = qint64(double(c->attrGetInt(LineAttr::cellFlex)) / double(sum) * width);
    if (f == 0)
      c->attrErase(std::string(LineAttr::cellFlex.key));
    else
      c->attrSetInt(LineAttr::cellFlex, f);
  }
}

std::unique_ptr<RenderBox> VxeGrid::pinnedRowView() {
  if (headerCount_ < 1 || rows_.empty()) return nullptr;
  if (!complexRows_.empty() && complexRows_.front() == 0) return nullptr;  // inside a merged run
  VxeLine *row = rows_.front();
  return std::make_unique<CoColoredBox>(gridHeaderColor(*line_), std::nullopt,
                                        gridRowView(*this, row, 0, int(row->children().size())));
}

void VxeGrid::build() {
  try {
    setChild(frame());
  } catch (const std::exception &e) {
    // The grid's lines stay in the history; the rest of the document builds.
    logger_.ex(QStringLiteral("broken grid"), e);
    setChild(gridBrokenMessage(env_.scope, line_));
  }
  complexCorrectRowH();
  if (pinned_ && pinned_->pinned()) pinned_->headerRebuilt();
}

std::unique_ptr<RenderBox> VxeGrid::frame() {
  const auto &children = line_->children();
  if (children.empty()) throw std::runtime_error("a grid without rows");
  desc_ = children.size() > 1 && children.back()->children().empty() ? children.back() : nullptr;
  rows_.assign(children.begin(), desc_ ? children.end() - 1 : children.end());
  if (rows_.front()->children().empty()) throw std::runtime_error("a grid whose first row has no cells");
  if (rows_.front()->children().front()->children().empty())
    throw std::runtime_error("a first cell without lines");
  const bool fill = line_->attrGetBool(LineAttr::fillH);
  headerCount_ = int(line_->attrGetInt(LineAttr::gridHeader));
  complexRows_.clear();
  selected_.clear();
  if (VxeController *c = env_.scope ? env_.scope->controller() : nullptr;
      c && c->selCells && c->selCells->table == line_)
    for (VxeLine *cell : grid12SelectedCells(c->selCells->firstCell, c->selCells->lastCell))
      selected_.insert(cell);
  bool merged = false;
  for (int i = 0; i < int(rows_.size()) && !merged; ++i) merged = gridRunEnd(rows_, i) >= 1;
  sortable_ = !merged && headerCount_ > 0;
  if (sortable_ && sortCol_ != -1) {
    std::vector<VxeLine *> all(children.begin(), children.end());
    all = childrenSort(all, sortCol_, sortDesc_);
    rows_.assign(all.begin(), desc_ ? all.end() - 1 : all.end());
  }

  auto body = gridFlex(RenderFlex::Axis::vertical);
  const int count = int(rows_.size());
  const QString filter = filterCtrl_ && filterShow_ ? filterCtrl_->text().toLower() : QString();
  // While pinned the overlay shows the header row, in its colour; the grid keeps its place.
  const bool pinned = pinned_ && pinned_->pinned() && headerCount_ > 0;
  for (int i = 0; i < count;) {
    // The first row always shows; a row left out takes its separator with it.
    if (i > 0 && !filter.isEmpty() && !rowMatches(rows_[size_t(i)], filter)) {
      ++i;
      continue;
    }
    if (const int end = gridRunEnd(rows_, i); end >= 1) {
      complexRows_.push_back(i);
      complexRows_.push_back(end);
      body->addChild(gridRunView(*this, i, end, false, crossedLogged_));
      i = end;
      continue;
    }
    VxeLine *row = rows_[size_t(i)];
    const bool placeholder = i == 0 && pinned;
    std::unique_ptr<RenderBox> view =
        placeholder ? gridHeaderPlaceholder(row) : gridRowView(*this, row, 0, int(row->children().size()));
    if (i == 0 && headerCount_ > 0 && !placeholder)
      view = std::make_unique<CoColoredBox>(gridHeaderColor(*line_), std::nullopt, std::move(view));
    else if (std::optional<QColor> s = stripe(i, 0, 0))
      view = std::make_unique<CoColoredBox>(*s, std::nullopt, std::move(view));
    body->addChild(std::move(view));
    // An edit builds its rows and cells one record at a time: a row may have none yet.
    body->addChild(sepH(row, row->children().empty() ? nullptr : row->children().front(), 1));
    ++i;
  }
  ui(rows_.front()->children().front()->children().front())->gapTop = 10;

  const int rowWidth = getRowWidth();
  std::unique_ptr<RenderBox> grid = blockWrapBox(std::move(body), *line_, env_.scope);
  rowsBox_ = grid.get();
  if (!fill) grid = std::make_unique<GridIntrinsicWidth>(std::move(grid));
  auto para = [this](VxeLineUi *l, VxeParaOpts o) { return env_.paragraph(ui(l), env_, o); };
  const VxeParaOpts descStyle{.style = VxeTextStyle{.fontSize = 13, .italic = true}};
  const bool titled = !line_->isEmpty(), described = desc_ && desc_->length() > 0;
  auto row =
      gridFlex(RenderFlex::Axis::horizontal, fill ? RenderFlex::MainSize::max : RenderFlex::MainSize::min);
  if (headerCount_ == 0 && !titled && env_.paragraph) row->addChild(gridFixedWidth(para(line_, {}), 3));
  row->addChild(std::move(grid), fill ? 1 : 0);
  if (desc_ && !described && env_.paragraph) row->addChild(gridFixedWidth(para(ui(desc_), descStyle), 3));
  box_ = row.get();
  std::unique_ptr<RenderBox> block = std::move(row);
  if ((headerCount_ > 0 || titled || described) && env_.paragraph) {
    auto col = gridFlex(RenderFlex::Axis::vertical, RenderFlex::MainSize::min);
    auto sized = [&](std::unique_ptr<RenderBox> b) {
      return fill ? std::move(b) : gridFixedWidth(std::move(b), std::max(rowWidth, 3));
    };
    if (headerCount_ > 0 || titled) col->addChild(sized(titleRow(para(line_, {}))));
    col->addChild(std::move(block));
    if (described) col->addChild(sized(para(ui(desc_), descStyle)));
    block = std::move(col);
  }
  floatBox_ = block.get();
  block = vxeFloatingStack(line_, std::move(block), this, env_.scope ? env_.scope->controller() : nullptr);
  GridPlaceArgs place{.scope = env_.scope,
                      .line = line_,
                      .desc = [this] { return desc_; },
                      .onScrolls = [this](bool on) { hScrollOn_ = on; },
                      .scrollPos = &hScroll_};
  return std::make_unique<MeasurePos>([line = line_](QPointF p) { line->cellY = p.y(); },
                                      gridPlacement(std::move(block), place));
}

GridSized VxeGrid::cellView(VxeLine *cell, std::optional<qreal> minHeight, bool unmerged) {
  const bool fill = line_->attrGetBool(LineAttr::fillH);
  const int col = columnOf(cell);
  const auto &header = headerRow()->children();
  const int spanned = unmerged ? 1 : int(std::max<qint64>(1, cell->attrGetInt(LineAttr::mergeH)));
  std::unique_ptr<RenderBox> view = std::make_unique<VxeGridCell>(GridCellArgs{
      .line = ui(cell), .env = env_, .minHeight = minHeight, .selected = selected_.contains(cell)});
  if (col + spanned > int(header.size())) {
    logger_.w(QStringLiteral("broken header column"));
    return {std::make_unique<ErrorTextWidget>(QStringLiteral("BROKEN GRID-CELL")), 0};
  }
  if (cell->parent() == headerRow() && sortable_) {
    view = std::make_unique<GridSortButton>(std::move(view), gridSortState(sortCol_, sortDesc_, col),
                                            [this, col] { sortTap(col); });
  }
  int w = 0;
  for (int c = col; c < col + spanned; ++c)
    w += std::max(20, int(header[size_t(c)]->attrGetInt(fill ? LineAttr::cellFlex : LineAttr::cellW)));
  if (fill) return {std::move(view), w};
  return {gridFixedWidth(std::move(view), qreal(w)), 0};
}

std::unique_ptr<ExpandResizer> VxeGrid::separator(bool horizontal, bool lineOn) const {
  auto h = std::make_unique<ExpandResizer>();
  h->horizontal = horizontal;
  h->hitPadding = horizontal ? QMarginsF(0, 5, 0, 5) : QMarginsF(5, 0, 5, 0);
  h->cursorShape = horizontal ? Qt::SplitVCursor : Qt::SplitHCursor;
  h->disabled = !(env_.scope && env_.scope->editMode().canEdit);
  h->setShowDivider(dragging() ? ShowDivider::drag : lineOn ? ShowDivider::show : ShowDivider::no);
  return h;
}

void VxeGrid::afterEdit(const std::shared_ptr<bool> &alive) {
  if (!*alive) return;  // the edit rebuilt the block's group already
  if (VxeLineViewState *g = line_->groupKey.current())
    g->uiRefresh();
  else
    uiRefresh();
}

std::unique_ptr<RenderBox> VxeGrid::sepV(VxeLine *row, int col) {
  const auto &cells = row->children();
  VxeLine *cell = cells[size_t(col)];
  const int spanned = int(std::max<qint64>(1, cell->attrGetInt(LineAttr::mergeH)));
  const bool last = col + spanned >= int(cells.size());
  // A fill-mode drag moves the border with the next column: the last one has none.
  if (last && line_->attrGetBool(LineAttr::fillH)) return nullptr;
  const bool lineOn = VxeTunnel::g().isDesignMode() || (line_->attrGetBool(LineAttr::gridSepV) && !last);
  auto h = separator(false, lineOn);
  const int edge = col + spanned - 1;
  const auto &header = headerRow()->children();
  if (size_t(edge) >= header.size()) return h;
  VxeLine *headerCell = header[size_t(edge)];
  h->onDragStart = [this, headerCell](const GestureDetails &d) {
    dragBegin(grid1ColumnDrag(this, headerCell, d.position));
  };
  h->onSecondaryClick = [this, cell, headerCell](QPointF) {
    if (cell->children().empty()) return;
    std::shared_ptr<bool> alive = link_.alive();
    opColumnAddNext(cell->children().front(), caret(), {}, int(headerCell->attrGetInt(LineAttr::cellW)));
    afterEdit(alive);
  };
  return h;
}

std::unique_ptr<RenderBox> VxeGrid::sepH(VxeLine *row, VxeLine *cell, int mergeV) {
  const bool lastRow = row == line_->children().back();
  const bool lineOn = line_->attrGetBool(LineAttr::gridSepH) || (VxeTunnel::g().isDesignMode() && !lastRow);
  auto h = separator(true, lineOn);
  if (!cell) return h;
  h->onDragStart = [this, row, cell, mergeV](const GestureDetails &d) {
    dragBegin(grid1RowDrag(this, row, cell, mergeV, d.position));
  };
  h->onSecondaryClick = [this, row](QPointF) {
    VxeLine *first = row->children().empty() ? nullptr : row->children().front();
    if (!first || first->children().empty()) return;
    std::shared_ptr<bool> alive = link_.alive();
    opRowAddNext(first->children().front(), caret());
    afterEdit(alive);
  };
  return h;
}

std::optional<GridSized> VxeGrid::columnPart(std::unique_ptr<RenderBox> part, int x0, int x1, bool last) {
  if (line_->attrGetBool(LineAttr::fillH)) {
    int sum = 0;
    const auto &header = headerRow()->children();
    for (int c = x0; c < x1 && size_t(c) < header.size(); ++c)
      sum += int(header[size_t(c)]->attrGetInt(LineAttr::cellFlex));
    return GridSized{std::move(part), std::max(20, sum)};
  }
  return GridSized{std::move(part), last ? 1 : 0};
}

std::optional<QColor> VxeGrid::stripe(int rowIndex, int, int) const {
  if (!line_->attrGetBool(LineAttr::gridEvenRow) || rowIndex % 2 != 0) return std::nullopt;
  if (rowIndex == 0 && headerCount_ > 0) return std::nullopt;
  return QColor::fromRgba(kStripe);
}

std::unique_ptr<RenderBox> vxeGrid(VxeLineUi *line, const VxeGroupEnv &env) {
  return std::make_unique<VxeGrid>(line, env);
}
