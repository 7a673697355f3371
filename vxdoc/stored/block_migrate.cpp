#include "vxdoc/stored/block_migrate.h"

#include <vector>

#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"

namespace {

// The stored value, or the attribute's default when there is none.
Json migratedValueOf(const VxeLine *line, const LineAttr &a) {
  const Json *it = line->attrFind(a.key);
  if (it && !it->is_null()) return *it;
  return a.defaultValue.value_or(Json());
}

void copyAttr(VxeLine *line, const LineAttr &to, const LineAttr &from) {
  line->attrSetValue(to, migratedValueOf(line, from));
}

// A new structure line (a row "r" or a cell "c") at the start of `parent`'s children, holding
// `lines` in their order.
VxeLine *wrapper(VxeLine *parent, const char *text, std::vector<VxeLine *> lines) {
  VxeLine *w = parent->lineAdd(true, {}, LineType::normal, 0);
  w->contentReplace(Content{CNode(QString::fromLatin1(text))});
  for (VxeLine *l : lines) {
    parent->childrenRemove(l);
    w->childrenAdd(l);
  }
  return w;
}

// A box or code box: one row holding one cell that takes the block's lines.
VxeLine *oneCell(VxeLine *block) {
  std::vector<VxeLine *> lines = block->children().toVector();
  VxeLine *row = wrapper(block, "r", {});
  VxeLine *cell = row->lineAdd(true);
  cell->contentReplace(Content{CNode(QStringLiteral("c"))});
  for (VxeLine *l : lines) {
    block->childrenRemove(l);
    cell->childrenAdd(l);
  }
  cell->attrSetStr(LineAttr::doc, QStringLiteral("num"));
  cell->attrSetValue(LineAttr::cellW, migratedValueOf(block, LineAttr::cellW));
  cell->attrSetValue(LineAttr::cellH, migratedValueOf(block, LineAttr::cellH));
  return cell;
}

void borderFromBox(VxeLine *b) {
  copyAttr(b, LineAttr::blockBdTy, LineAttr::boxBdTy);
  copyAttr(b, LineAttr::blockBdTyDark, LineAttr::boxBdTyDark);
  copyAttr(b, LineAttr::blockBdCr, LineAttr::boxBdCr);
  copyAttr(b, LineAttr::blockBdCrDark, LineAttr::boxBdCrDark);
  copyAttr(b, LineAttr::blockFillCr, LineAttr::cellFillCr);
  copyAttr(b, LineAttr::blockFillCrDark, LineAttr::cellFillCrDark);
}

// Phase 1: a legacy kind becomes a version-1 grid (or, a box without lines, a plain line).
void legacyToGrid(VxeLine *b) {
  std::optional<BlockType> kind = b->attrGetBlock();
  if (!kind) return;
  if (*kind == BlockType::tbl) {
    b->attrSetStr(LineAttr::blk, QStringLiteral("grid"));
    b->attrSetInt(LineAttr::gridHeader, 1);
    b->attrSetBool(LineAttr::gridSepH, true);
    b->attrSetBool(LineAttr::gridSepV, true);
    b->attrSetBool(LineAttr::gridEvenRow, true);
    b->attrSetBool(LineAttr::fillH, false);
  } else if (*kind == BlockType::ms) {
    b->attrSetStr(LineAttr::blk, QStringLiteral("grid"));
    b->attrSetBool(LineAttr::fillH, false);
    b->attrSetBool(LineAttr::gridSepV, true);
    wrapper(b, "r", b->children().toVector());  // each column becomes a cell of the one row
  } else if (*kind == BlockType::code) {
    b->attrSetStr(LineAttr::blk, QStringLiteral("grid"));
    borderFromBox(b);
    b->attrSetInt(LineAttr::blockFillTy, 1);
    b->attrSetInt(LineAttr::blockFillTyDark, 1);
    VxeLine *cell = oneCell(b);
    cell->attrSetStr(LineAttr::code, QStringLiteral("_auto"));  // the display picks the language
    b->attrSetInt(LineAttr::blockBdRadius, 0);
  } else if (*kind == BlockType::box) {
    if (b->children().empty()) {
      b->attrSetStr(LineAttr::blk, QString());
      return;
    }
    b->attrSetStr(LineAttr::blk, QStringLiteral("grid"));
    borderFromBox(b);
    copyAttr(b, LineAttr::blockFillTy, LineAttr::cellFillTy);
    copyAttr(b, LineAttr::blockFillTyDark, LineAttr::cellFillTyDark);
    oneCell(b);
  }
}

// How many rows a cell spans decides the table's layout. The display's readers take a span
// stored as anything but a whole number for one row; the conversion reads it strictly and fails
// on it, so that a damaged block stays as it was stored.
void spanCheck(const VxeLine *cell) {
  (void)cell->attrGetInt(LineAttr::mergeV);
}

void gridToTable(VxeLine *g) {
  if (g->children().empty()) {
    g->attrSetStr(LineAttr::blk, QString());  // nothing to lay out: an ordinary line
    return;
  }
  g->attrSetStr(LineAttr::blk, QStringLiteral("grid2"));
  g->attrSetStr(LineAttr::gridTy, QStringLiteral("t"));
  // An empty trailing row is the caption of the older forms.
  if (VxeLine *last = g->last(); last->children().empty() && g->childrenCount() > 1) {
    g->childrenRemove(last);
    g->descSet(last);
    last->attrSetStr(LineAttr::ha, QStringLiteral("c"));
  }
  for (VxeLine *row : g->children()) {
    row->attrSetStr(LineAttr::gridTy, QStringLiteral("r"));
    for (VxeLine *cell : row->children()) {
      spanCheck(cell);
      cell->attrSetStr(LineAttr::gridTy, QStringLiteral("c"));
    }
  }
  if (g->attrGetBool(LineAttr::fillH)) {
    for (VxeLine *cell : g->first()->children()) {
      qint64 flex = cell->attrGetInt(LineAttr::cellFlex);
      if (flex != 0)
        cell->attrSetInt(LineAttr::cellW, -flex);
      else
        cell->attrErase(std::string(LineAttr::cellW.key));
    }
  }
  grid2Prepare(g);
}

void paperToGrid(VxeLine *p) {
  VxeLine *f = p->first();
  VxeLine *parent = p->parent();
  if (!f || !parent) return;
  p->childrenRemove(f);
  parent->childrenAdd(f, p->parentIndex());
  if (VxeLine *d = p->first()) {
    p->childrenRemove(d);
    f->descSet(d);
    d->attrSetStr(LineAttr::ha, QStringLiteral("c"));
  }
  parent->childrenRemove(p);
  f->attrSetStr(LineAttr::blk, QStringLiteral("grid2"));
  f->attrSetValue(LineAttr::cellW, migratedValueOf(p, LineAttr::cellW));
  f->attrSetValue(LineAttr::cellH, migratedValueOf(p, LineAttr::cellH));
  f->setTextCounted(true);
  f->contentReplace(Content{CNode(QString())});
  f->lineVisit([](VxeLine *l) {
    QString ty = l->attrGetStr(LineAttr::paperTy);
    if (ty == QStringLiteral("c")) {
      l->attrSetStr(LineAttr::gridTy, ty);
      l->attrSetStr(LineAttr::paperTy, QString());
    } else if (ty == QStringLiteral("h") || ty == QStringLiteral("v")) {
      l->attrSetStr(LineAttr::gridTy, ty);
      l->attrSetStr(LineAttr::paperTy, QString());
      const LineAttr &size = ty == QStringLiteral("h") ? LineAttr::cellH : LineAttr::cellW;
      for (int i = 0; i < std::min(2, l->childrenCount()); ++i) {
        VxeLine *part = l->children()[size_t(i)];
        qint64 fixed = part->attrGetInt(LineAttr::paperSize);
        part->attrSetInt(size, fixed != 0 ? fixed : part->attrGetInt(LineAttr::paperFlex));
        part->attrSetInt(LineAttr::paperSize, 0);
        part->attrSetInt(LineAttr::paperFlex, 0);
      }
    }
    return true;
  });
  grid2Prepare(f);
}

}  // namespace

void migrateBlock(VxeLine *block) {
  legacyToGrid(block);
  std::optional<BlockType> kind = block->attrGetBlock();
  if (!kind) return;
  if (*kind == BlockType::paper)
    paperToGrid(block);
  else if (*kind == BlockType::grid)
    gridToTable(block);
}
