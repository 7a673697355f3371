// One visual row up or down: inside a wrapped line by its laid-out rows, otherwise to the line
// above or below, found through grids, legacy tables, multi-stage blocks and hidden answers.
// The column is the caret's distance from its row's start, taken anew at every move. A line
// whose view is not built is one row, so a move never builds or measures the lines it skips.
#include <tuple>

#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/hidden_answer.h"

namespace {
VxeLine *nextSkip(const VxeLine *l) {
  return l ? l->lineNext(true, true) : nullptr;
}
VxeLine *prevSkip(const VxeLine *l) {
  return l ? l->linePrevious(true, true) : nullptr;
}

qint64 mergeV(const VxeLine *cell) {
  return cell->attrGetInt(LineAttr::mergeV);
}

/// The node at column `c` of row `r` of a table (version 2) or legacy grid block; none outside.
VxeLine *cellAt(VxeLine *table, int r, int c) {
  if (r < 0 || r >= table->childrenCount()) return nullptr;
  VxeLine *row = table->children()[size_t(r)];
  return c >= 0 && c < row->childrenCount() ? row->children()[size_t(c)] : nullptr;
}

/// Moving up out of the cell at row i, column j: the last line of the cell above, which is the
/// first cell of rows 0 .. i - 1 in that column whose vertical merge reaches down to row i.
VxeLine *lastLineAbove(VxeLine *table, int i, int j) {
  for (int m = 0; m < i; ++m)
    if (VxeLine *x = cellAt(table, m, j); x && m + mergeV(x) >= i) return x->last() ? x->last() : x;
  VxeLine *above = cellAt(table, i - 1, j);
  return above ? (above->last() ? above->last() : above) : nullptr;
}

bool isBlock(const VxeLine *line, const BlockType &kind) {
  const std::optional<BlockType> b = line ? line->attrGetBlock() : std::nullopt;
  return b && *b == kind;
}
bool isLegacyGrid(const VxeLine *line) {
  return isBlock(line, BlockType::grid) || isBlock(line, BlockType::tbl);
}
bool isUnrecognisedBlock(const VxeLine *line) {
  const std::optional<BlockType> b = line ? line->attrGetBlock() : std::nullopt;
  return b && !b->known;
}

/// The line above L inside its version-2 grid R; none when the line before L in document order is
/// the one.
VxeLine *grid2Above(VxeLine *l, VxeLine *r) {
  if (l == r) return prevSkip(r);
  if (l == r->desc()) return grid2LineLast(r);
  VxeLine *c = grid2CellGet(l);
  if (!c || l != c->first()) return nullptr;
  // Each step climbs one level, so the walk ends within the block's depth.
  for (VxeLine *n = c; n;) {
    if (n == r) return r;
    VxeLine *p = n->parent();
    if (!p) return nullptr;
    const GridCellType kind = grid2Type(p);
    if (kind == GridCellType::row) {
      VxeLine *q = p->parent();
      const int i = p->parentIndex();
      if (i == 0) {
        if (q == r) return r;
        n = q;
        continue;
      }
      return lastLineAbove(q, i, n->parentIndex());
    }
    if (kind == GridCellType::v || (kind == GridCellType::h && n == p->first())) {
      n = p;
      continue;
    }
    if (kind == GridCellType::h) return grid2LineLast(n->siblingPrev());
    // "" or a cell, and any other kind: the line before the node.
    return prevSkip(n);
  }
  return nullptr;
}

VxeLine *legacyAbove(VxeLine *l, VxeLine *r) {
  if (l == r && !gridCellGet(l)) return r->linePrevious();
  if (l == r->last() && l->children().empty()) {
    const int n = r->childrenCount();
    VxeLine *row = n >= 2 ? r->children()[size_t(n - 2)] : nullptr;
    return row && row->last() ? row->last()->lineLast() : nullptr;
  }
  VxeLine *c = gridCellGet(l);
  if (!c || l != c->first()) return nullptr;
  VxeLine *row = c->parent();
  if (row == r->first()) return r;
  return lastLineAbove(r, row->parentIndex(), c->parentIndex());
}

VxeLine *msAbove(VxeLine *l, VxeLine *r) {
  if (l == r) return r->linePrevious();
  VxeLine *col = msGetCol(l);
  if (!col) return nullptr;
  if (col == r->first()) return r;
  if (l != col->first()) return nullptr;
  VxeLine *before = col->siblingPrevGroup();
  return before ? before->lineLast() : nullptr;
}

/// Entering a block from below: where the caret lands in it.
VxeLine *enterFromBelow(VxeLine *t) {
  VxeLine *r2 = t ? blockGetRoot(t, true) : nullptr;
  if (!r2) return t;
  if (isBlock(r2, BlockType::grid)) {
    VxeLine *last = r2->last();
    if (last && !last->children().empty() && last->first()) return grid12MergedGet(last->first())->lineLast();
    return last ? last : t;
  }
  if (isUnrecognisedBlock(r2)) return r2;
  if (isBlock(r2, BlockType::grid2)) {
    if (grid2Type(r2) == GridCellType::table) {
      VxeLine *lastRow = r2->last();
      return lastRow && lastRow->first() ? lastRow->first()->lineLast() : t;
    }
    return r2->desc() ? r2->desc() : t;
  }
  return t;
}

/// The line after a version-2 table or division part N that has been walked out of.
VxeLine *grid2After(VxeLine *n) {
  while (n) {
    VxeLine *p = n->parent();
    const GridCellType kind = p ? grid2Type(p) : GridCellType::none;
    const bool firstOfH = kind == GridCellType::h && n == p->first();
    if (kind == GridCellType::table || kind == GridCellType::v || firstOfH) {
      // A last part has no sibling to go to: the line after the part's lines.
      if (VxeLine *s = n->siblingNext()) return nextSkip(s);
      return nextSkip(n->lineLast());
    }
    if (kind == GridCellType::h) {
      n = p;
      continue;
    }
    return nextSkip(n->lineLast());
  }
  return nullptr;
}

VxeLine *grid2Below(VxeLine *l, VxeLine *r) {
  if (l == r) return r->isFolded() ? r->lineLast()->lineNext() : r->lineNext(false, true);
  if (l == r->desc()) return nextSkip(l);
  if (r->desc() && l == r->last()) return r->desc();
  if (l == r->lineLast()) return nextSkip(l);
  VxeLine *c = grid2CellGet(l);
  VxeLine *w = c ? c->parent() : nullptr;
  if (!w || grid2Type(w) != GridCellType::row) return nullptr;
  if (l != c->lineLast()) return nextSkip(l);
  VxeLine *q = w->parent();
  const int i = w->parentIndex();
  if (w == q->last()) return q == r ? nextSkip(r->lineLast()) : grid2After(q);
  const qint64 span = mergeV(c);
  const int n = int(i + span + (span < 1 ? 1 : 0));
  if (n >= q->childrenCount()) return r->desc() ? r->desc() : q->siblingNext();
  VxeLine *below = cellAt(q, n, c->parentIndex());
  if (!below) return nullptr;
  below = grid2MergedGet(below);
  return below->first() ? below->first() : below;
}

VxeLine *legacyBelow(VxeLine *l, VxeLine *r) {
  if (l == r) {
    VxeLine *row = r->first();
    VxeLine *cell = row ? row->first() : nullptr;
    return cell && cell->first() ? cell->first() : nullptr;
  }
  if (l == r->last()) return nextSkip(r->lineLast());
  VxeLine *c = gridCellGet(l);
  if (!c) return nullptr;
  if (l != c->lineLast()) return nextSkip(l);
  const int i = c->parent()->parentIndex();
  const int rows = r->childrenCount();
  if (i == rows - 1) return nextSkip(r->lineLast());
  const qint64 span = mergeV(c);
  const int n = int(i + span + (span < 1 ? 1 : 0));
  VxeLine *last = r->last();
  if (last->children().empty() && n == rows - 1) return last;
  if (n < rows) {
    VxeLine *below = cellAt(r, n, c->parentIndex());
    return below && below->first() ? below->first() : below;
  }
  return r->siblingNext();
}

TextSelection caretIn(VxeLine *line, int offset) {
  return TextSelection::collapsed(line->docOffset() + offset);
}

/// The counted line after `l` in visiting order (folded children passed), and whether it is the
/// very next line of the walk (no line without text of its own passed on the way).
std::pair<VxeLine *, bool> nextCounted(VxeLine *l) {
  VxeLine *after = l->lineNext(true, false);
  if (after && !after->textCounted()) return {nextSkip(l), false};
  return {after, after != nullptr};
}
std::pair<VxeLine *, bool> prevCounted(VxeLine *l) {
  VxeLine *before = l->linePrevious(true, false);
  if (before && !before->textCounted()) return {prevSkip(l), false};
  return {before, before != nullptr};
}
}  // namespace

TextSelection VxeController::caretOnLine(VxeLine *t, int offset, bool adjacent, bool down) {
  const LinePos f = focus();
  if (!adjacent || !f.line->textCounted()) return caretIn(t, offset);
  // Positions and visited lines run on without a gap from one counted line to the next in the
  // walk, so the new line's place follows from the focus line's: no look-up in the index, whose
  // cost grows with the note.
  const int focusStart = selection_.extent - int(f.offset);
  const int start = down ? focusStart + f.line->length() + 1 : focusStart - t->length() - 1;
  Q_ASSERT(start == t->docOffset());
  focusHint_ = FocusHint{start + offset, LinePos{t, f.lineIdx + (down ? 1 : -1), offset}};
  return TextSelection::collapsed(start + offset);
}

TextSelection VxeController::_lineUp() {
  const LinePos f = focus();
  VxeLine *l = f.line;
  if (!l) return TextSelection::collapsed(0);
  const TextRange v = focusInline(TextAffinity::upstream);
  const int k = int(f.offset) - v.start;
  if (v.start == 0 && !prevSkip(l)) return TextSelection::collapsed(0);
  if (v.start > 0) {
    // The row above holds the character just before this row.
    const TextRange p = getInline(l, v.start, TextAffinity::upstream);
    const int at = std::clamp(p.start + k, 0, p.end);
    const bool up = k >= (v.end - v.start) / 2.0;
    return TextSelection::collapsed(l->docOffset() + at,
                                    up ? TextAffinity::upstream : TextAffinity::downstream);
  }
  VxeLine *r = blockGetRoot(l, true);
  VxeLine *t = nullptr;
  if (isBlock(r, BlockType::grid2))
    t = grid2Above(l, r);
  else if (isLegacyGrid(r))
    t = legacyAbove(l, r);
  else if (isBlock(r, BlockType::ms))
    t = msAbove(l, r);
  VxeLine *walked = nullptr;  // the line right before, when the walk took it unchanged
  if (!t) {
    bool adjacent;
    std::tie(t, adjacent) = prevCounted(l);
    if (adjacent) walked = t;
    if (!r) t = enterFromBelow(t);
  }
  if (t && (isBlock(t, BlockType::paper) || isBlock(t, BlockType::grid))) t = prevSkip(t);
  if (!t) return TextSelection::collapsed(0);
  // However deep in a hidden answer the line above lies, the caret goes to its question.
  if (VxeLine *question = hidingQuestion(t)) t = question;
  const TextRange w =
      t->length() == 0 ? TextRange{0, 0} : getInline(t, t->length() - 1, TextAffinity::upstream);
  return caretOnLine(t, std::min(w.start + k, w.end), t == walked, false);
}

TextSelection VxeController::_lineDown() {
  const LinePos f = focus();
  VxeLine *l = f.line;
  if (!l) return selection_;
  const TextRange v = focusInline(TextAffinity::downstream);
  const int k = int(f.offset) - v.start;
  if (l->attrGetInt(LineAttr::sp) == -1 && v.end < l->length()) {
    // The row below starts with the character at this row's end.
    const TextRange n = getInline(l, v.end + 1, TextAffinity::upstream);
    const int at = std::clamp(n.start + k, n.start, n.end);
    const bool up = k >= (v.end - v.start) / 2.0;
    return TextSelection::collapsed(l->docOffset() + at,
                                    up ? TextAffinity::upstream : TextAffinity::downstream);
  }
  VxeLine *r = blockGetRoot(l, true);
  VxeLine *t = nullptr;
  if (isUnrecognisedBlock(r))
    t = r->siblingNext();
  else if (isBlock(r, BlockType::grid2))
    t = grid2Below(l, r);
  else if (isLegacyGrid(r))
    t = legacyBelow(l, r);
  VxeLine *walked = nullptr;  // the line right after, when the walk took it unchanged
  if (!t) {
    bool adjacent;
    std::tie(t, adjacent) = nextCounted(l);
    if (adjacent) walked = t;
    if (isBlock(t, BlockType::grid)) {
      VxeLine *row = t->first();
      VxeLine *cell = row ? row->first() : nullptr;
      t = cell && cell->first() ? cell->first() : t;
    } else if (isBlock(t, BlockType::paper)) {
      if (VxeLine *first = paperGetFirstLine(t)) t = first;
    }
  }
  if (!t) return caretIn(l, l->length());
  if (VxeLine *question = hidingQuestion(t)) {
    t = pastAnswer(question);
    if (!t) return caretIn(l, l->length());
  }
  const TextRange first = getInline(t, 0, TextAffinity::downstream);
  return caretOnLine(t, std::min(k, first.end), t == walked, true);
}
