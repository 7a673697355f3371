// Where a line is and how big it is: boxes found through the line's keys, and estimates from
// the measurements the views cached on the lines (no layout is forced).
#include "render/render_box.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/records/char_op.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/block_states.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/lines/line2span.h"

namespace {

RenderBox *boxOf(const VxeLineKey &key) {
  VxeLineViewState *v = key.current();
  return v ? v->renderBox() : nullptr;
}

VxeLineUi *ui(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

/// The "fs" style in force at the line's first character, as a step (-1 when none).
int sizeStep(const VxeLine &l) {
  bool ok = false;
  const int step = QString::fromStdString(l.styleGet(0, "fs")).toInt(&ok);
  return ok ? step : -1;
}

}  // namespace

VxeLineUi::OuterLook VxeLineUi::outerLook() const {
  const std::optional<std::string> sr = styleGetRange(0, -1, "sr");
  return {isEmpty(), containsAscii(), styleGet(0, "fs"), sr && !sr->empty()};
}

RenderBox *VxeLineUi::blockBox() const {
  return boxOf(*blockKey);
}

RenderBox *VxeLineUi::groupBox() const {
  return boxOf(groupKey);
}

RenderBox *VxeLineUi::cellBox() const {
  if (attrGetStr(LineAttr::blk).isEmpty()) return boxOf(*blockKey);
  auto *grid = dynamic_cast<VxeGrid2State *>(blockKey->current());
  Q_ASSERT(grid);  // a block line asked for its cell box is a version-2 grid
  return grid ? grid->rootBox() : nullptr;
}

RenderBox *VxeLineUi::paraBox() const {
  const QString blk = attrGetStr(LineAttr::blk);
  if (blk == u"box" && !children().empty()) return boxOf(ui(children().front())->paraKey);
  if (VxeLineViewState *g = groupKey.current(); g && g->isShown())
    if (RenderBox *b = boxOf(paraKey)) return b;
  if (blk == u"tbl" || blk == u"grid") {
    VxeLine *cell = nullptr;
    if (!children().empty() && !children().front()->children().empty())
      cell = children().front()->children().front();
    if (!cell || cell->children().empty()) return nullptr;
    return boxOf(ui(cell->children().front())->richKey);
  }
  return groupBox();
}

qreal VxeLineUi::getY() const {
  qreal y = gapTop;
  const VxeLine *cur = this;
  while (cur->parent()) {
    VxeLine *cand = cur->siblingPrev();
    if (cand && ui(cand)->groupH > 0) {
      y += ui(cand)->groupH;  // a measured group counts whole, its gap included
      cur = cand;
      continue;
    }
    if (!cand) cand = cur->parent();
    if (cand->attrGetStr(LineAttr::gridTy) == u"c") {
      // Inside a version-2 grid only the cell's offset counts; the walk goes on from the grid.
      y += ui(cand)->cellY + 8;
      VxeLine *root = blockGetRoot(cand);
      cur = root ? root : cand;
      continue;
    }
    if (cand->textCounted()) y += ui(cand)->paraH + ui(cand)->gapTop + 4;
    cur = cand;
  }
  return y + 15;
}

qreal VxeLineUi::lineHeight() const {
  static const qreal heights[] = {26, 28, 32, 44, 60, 74, 87, 100};
  const std::string fs = styleGet(0, "fs");
  if (fs.empty()) return 22;
  const int step = sizeStep(*this);
  if (step >= 10 && step <= 17) return heights[step - 10];
  return docLevel() > 0 ? fontHeight() + 10 : 22;
}

qreal VxeLineUi::fontHeight() const {
  if (const std::optional<qreal> size = sizeOfStep(sizeStep(*this))) return *size;
  const qreal fallback = VxeTunnel::g().fontSize();
  const int level = docLevel();
  if (attrGetInt(LineAttr::toc) != -1 && level > 0) return std::max<qreal>(30 - 3 * level, fallback);
  return fallback;
}

QSizeF VxeLineUi::gridCellMinSize() const {
  const QString ty = attrGetStr(LineAttr::gridTy);
  if (ty == u"c") {
    const RenderBox *b = groupBox() ? groupBox() : cellBox();
    Q_ASSERT(b);
    return b ? b->size() : QSizeF();
  }
  if ((ty == u"v" || ty == u"h") && !children().empty()) {
    const QSizeF a = ui(children().front())->gridCellMinSize(), b = ui(children().back())->gridCellMinSize();
    if (ty == u"v") return {a.width() + b.width(), std::max(a.height(), b.height())};
    return {std::max(a.width(), b.width()), a.height() + b.height()};
  }
  return {0, 0};
}

Qt::Alignment VxeLineUi::horizontalAlign() const {
  const QString ha = attrGetStr(LineAttr::ha);
  if (ha == u"c") return Qt::AlignHCenter;
  if (ha == u"r") return Qt::AlignRight;
  return Qt::AlignLeft;
}

// The narrowest a block cell is drawn, before its box was laid out.
constexpr int kMinCellWidth = 20;

VxeGridTableState *VxeLineUi::grid2TableState() const {
  VxeLine *self = const_cast<VxeLineUi *>(this);
  VxeLine *table = nullptr;
  if (attrGetStr(LineAttr::gridTy) == u"r") {
    table = parent();
  } else if (VxeLine *cell = grid2TableCellGet(self); cell && cell->parent()) {
    table = cell->parent()->parent();
  }
  Q_ASSERT(table);  // asked only of a version-2 row or of a line inside a table cell
  if (!table) return nullptr;
  if (table->attrGetStr(LineAttr::blk) == u"grid2") {
    // The table is the grid block's root node: its state is the grid's root state.
    VxeLine *root = blockGetRoot(table);
    auto *grid = root ? dynamic_cast<VxeGrid2State *>(ui(root)->blockKey->current()) : nullptr;
    return grid ? grid->rootState() : nullptr;
  }
  return dynamic_cast<VxeGridTableState *>(ui(table)->blockKey->current());
}

void VxeLineUi::tableUpdateFlexSize(OptInt undoUid) {
  if (children().empty()) return;
  for (VxeLine *cell : children().front()->children()) {
    const Json *it = cell->attrFind(LineAttr::cellW.key);
    const double raw = it && it->is_number() ? it->get<double>() : 0;
    if (raw >= 1) continue;  // a fixed width
    const RenderBox *box = ui(cell)->blockBox();
    Q_ASSERT(box);
    if (!box) continue;
    CharOp op =
        CharOp::attrSet(subDoc->id, cell->uid, {}, LineAttr::cellW, Json(-qint64(box->size().width())));
    doc()->charOpDo(OpFrom::local(), op, {}, undoUid);
  }
}

int VxeLineUi::blockCellRealWidth() {
  const RenderBox *b = blockBox();
  Q_ASSERT(b);
  return b ? int(b->size().width()) : kMinCellWidth;
}

VxeLine *VxeLineUi::paperDivH(OptInt caret) {
  const RenderBox *b = blockBox();
  Q_ASSERT(b);
  return ::paperDivH(this, caret, b ? int(b->size().height()) / 2 : 100);
}

VxeLine *VxeLineUi::paperDivV(OptInt caret) {
  const RenderBox *b = blockBox();
  Q_ASSERT(b);
  return ::paperDivV(this, caret, b ? int(b->size().width()) / 2 : 100);
}

QPointF VxeLineUi::cellPtInBlock() const {
  VxeLine *root = paperGetRoot(const_cast<VxeLineUi *>(this));
  const RenderBox *self = blockBox();
  const RenderBox *paper = root ? ui(root)->blockBox() : nullptr;
  Q_ASSERT(self && paper);
  if (!self || !paper) return {};
  return paper->hostToLocal(self->localToHost({0, 0}));
}
