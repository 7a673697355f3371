// Caret moves by character, word and page, the legacy table's column-width keys, and the scroll
// position the page moves and the note screen read.
#include <cmath>

#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/line.h"
#include "vxedit/commands/action_call.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/hidden_answer.h"
#include "vxedit/controller/text_util.h"
#include "vxedit/views/line_place.h"
#include "vxedit/views/scroll_view.h"

namespace {
VxeScrollView *scrollViewOf(const VxeController &c) {
  return dynamic_cast<VxeScrollView *>(c.listKey.current());
}

RenderBox *lineViewOf(VxeLine *line) {
  auto *ui = dynamic_cast<VxeLineUi *>(line);
  VxeLineViewState *state = ui ? ui->lineKey.current() : nullptr;
  return state ? state->renderBox() : nullptr;
}

/// The top of the line in the scrolled content's coordinates: its view's when built, else where
/// the document view places it among the views that stand for unbuilt lines; none without either.
std::optional<qreal> contentTop(VxeLine *line, VxeScrollView *sv) {
  if (!line || !sv || !sv->host()) return std::nullopt;
  std::optional<qreal> hostY;
  if (RenderBox *view = lineViewOf(line); view && view->host() == sv->host())
    hostY = view->localToHost({}).y();
  else if (auto *ui = dynamic_cast<VxeLineUi *>(line))
    hostY = lineTopInHost(ui, sv->host());
  if (!hostY) return std::nullopt;
  return *hostY - sv->localToHost({}).y() + sv->scrollOffset();
}
/// The cell after (`back`: before) `cell` in reading order, row by row; none at the table's end.
VxeLine *tableCellBeside(VxeLine *cell, bool back) {
  if (VxeLine *n = back ? cell->siblingPrev() : cell->siblingNext()) return n;
  VxeLine *row = cell->parent();
  do row = back ? row->siblingPrev() : row->siblingNext();
  while (row && row->children().empty());  // an older table's caption holds no cells
  if (!row) return nullptr;
  return back ? row->last() : row->first();
}

}  // namespace

bool VxeController::keyTabCell(bool back) {
  VxeLine *line = focus().line;
  VxeLine *cell = line ? grid2TableCellGet(line) : nullptr;
  if (!cell && line) cell = gridCellGet(line);
  if (!cell) return false;
  VxeLine *to = tableCellBeside(cell, back);
  while (to && grid12MergedGet(to) != to) to = tableCellBeside(to, back);
  if (to && to->first()) updateSelection(TextSelection::collapsed(to->first()->docOffset()));
  return true;
}

void VxeController::keyArrowRight() {
  const KeyStatus k = keyStatus;
  if (k.ctrl && !k.alt) return keyRightWord(k.shift);
  if (k.alt && k.ctrl && !k.shift) return;
  if (k.alt && k.shift && !k.ctrl) return keyRightCellResize();
  if (k.meta || k.ctrl || k.alt || useVx) return;
  if (k.shift) return updateSelection(TextSelection{selection_.base, selection_.extent + 1});
  int a = selection_.extent + 1;
  VxeLine *line = focus().line;
  // At the end of a question with a hidden answer the caret jumps over the answer; with nothing
  // after it, it stays.
  if (line && hidesAnswer(line) && a > line->docOffset() + line->length()) {
    VxeLine *past = pastAnswer(line);
    a = past ? past->docOffset() : selection_.extent;
  }
  updateSelection(TextSelection::collapsed(a));
  // A cell covered by a merged cell shows nothing to stand in: go past the merged area.
  if (VxeLine *now = focus().line)
    if (VxeLine *cell = grid2CellGet(now); cell && grid2MergedGet(cell) != cell)
      if (VxeLine *after = grid2MergedCellNext(cell))
        updateSelection(TextSelection::collapsed(after->docOffset()));
}

void VxeController::keyArrowLeft() {
  const KeyStatus k = keyStatus;
  if (k.ctrl && !k.alt) return keyLeftWord(k.shift);
  if (k.alt && k.ctrl && !k.shift) return;
  if (k.alt && k.shift && !k.ctrl) return keyLeftCellResize();
  if (k.meta || k.ctrl || k.alt || useVx) return;
  if (k.shift) {
    if (selection_.extent > 0) updateSelection(TextSelection{selection_.base, selection_.extent - 1});
    return;
  }
  int a = selection_.extent - 1;
  const LinePos &f = focus();
  // From the start of the line after a hidden answer back to the end of its question.
  if (f.line && f.offset == 0)
    if (VxeLine *question = hidingQuestion(f.line->linePrevious(true, true)))
      a = question->docOffset() + question->length();
  updateSelection(TextSelection::collapsed(std::max(a, 0)));
}

void VxeController::keyRightWord(bool extend) {
  if (useVx) inputIgnoreOnce(QStringLiteral("txt.right.word"));
  VxeLine *line = focus().line;
  if (!line) return;
  const TextRange v = focusInline();
  const int s = line->docOffset();
  int to;
  if (selection_.extent == s + v.end) {
    to = selection_.extent + 1;
  } else {
    const QString t = line->text().mid(v.start, v.end - v.start);
    to = s + v.start + textWordNextPos(t, selection_.extent - s - v.start);
  }
  updateSelection(extend ? TextSelection{selection_.base, to} : TextSelection::collapsed(to));
}

void VxeController::keyLeftWord(bool extend) {
  if (useVx) inputIgnoreOnce(QStringLiteral("txt.left.word"));
  VxeLine *line = focus().line;
  if (!line) return;
  const TextRange v = focusInline();
  const int s = line->docOffset();
  int to;
  if (selection_.extent == s + v.start) {
    to = std::max(selection_.extent - 1, 0);
  } else {
    const QString t = line->text().mid(v.start, v.end - v.start);
    to = s + v.start + textWordPrevPos(t, selection_.extent - s - v.start);
  }
  updateSelection(extend ? TextSelection{selection_.base, to} : TextSelection::collapsed(to));
}

namespace {
/// The header cell of the caret's column in its legacy table; none outside a table's cell.
VxeLine *legacyColumnHeader(VxeLine *line, VxeLine *&table) {
  table = line ? tableGetRoot(line) : nullptr;
  VxeLine *cell = table ? gridCellGet(line) : nullptr;
  VxeLine *firstRow = table ? table->first() : nullptr;
  if (!cell || !firstRow) return nullptr;
  const int column = cell->parentIndex();
  return column >= 0 && column < firstRow->childrenCount() ? firstRow->children()[size_t(column)] : nullptr;
}
}  // namespace

void VxeController::keyRightCellResize() {
  VxeLine *table = nullptr;
  VxeLine *header = legacyColumnHeader(focus().line, table);
  if (!table) return;
  inputIgnoreOnce(QStringLiteral("table.sizeIncrease"));
  if (!header) return;  // the caret on the table line itself: no column to widen
  attrSetWithoutUndo(header, LineAttr::cellW, header->attrGetInt(LineAttr::cellW) + 20);
  notiGroupRefresh(table);
}

void VxeController::keyLeftCellResize() {
  VxeLine *table = nullptr;
  VxeLine *header = legacyColumnHeader(focus().line, table);
  if (!table) return;
  inputIgnoreOnce(QStringLiteral("table.sizeDecrease"));
  if (!header) return;
  const qint64 w = header->attrGetInt(LineAttr::cellW);
  if (w <= 30) return;
  attrSetWithoutUndo(header, LineAttr::cellW, w - 20);
  notiGroupRefresh(table);
}

void VxeController::keyArrowUp() {
  const KeyStatus k = keyStatus;
  if (k.alt && k.ctrl) return;
  if (!k.alt && !k.ctrl && !k.shift && !k.meta) return updateSelection(_lineUp());
  if (k.shift && !k.alt && !k.ctrl) updateSelection(TextSelection{selection_.base, _lineUp().extent});
}

void VxeController::keyArrowDown() {
  const KeyStatus k = keyStatus;
  if (k.alt && k.ctrl) return;
  if (!k.alt && !k.ctrl && !k.shift && !k.meta) return updateSelection(_lineDown());
  if (k.shift && !k.alt && !k.ctrl) updateSelection(TextSelection{selection_.base, _lineDown().extent});
}

int VxeController::scrollPosV() const {
  VxeScrollView *sv = scrollViewOf(*this);
  return int(std::trunc(sv ? sv->scrollOffset() : scrollController.offset()));
}

void VxeController::scrollSetPosV(double position) {
  VxeScrollView *sv = scrollViewOf(*this);
  const double most = sv ? sv->maxScrollExtent() : 0;
  scrollController.jumpTo(std::clamp(position, 0.0, most));
}

int VxeController::focusLineY() {
  return int(std::trunc(contentTop(focus().line, scrollViewOf(*this)).value_or(0)));
}

LinePos VxeController::lineByY(int y) {
  VxeScrollView *sv = scrollViewOf(*this);
  VxeLine *t = focus().line;
  std::optional<qreal> top = contentTop(t, sv);
  if (!t || !top) return LinePos{t};
  if (y < *top) {
    while (y <= *top) {
      VxeLine *prev = t->linePrevious(true, true);
      std::optional<qreal> prevTop = contentTop(prev, sv);
      if (!prevTop) break;
      t = prev, top = prevTop;
    }
    return LinePos{t};
  }
  while (true) {
    VxeLine *next = t->lineNext(true, true);
    std::optional<qreal> nextTop = contentTop(next, sv);
    if (!nextTop) break;
    RenderBox *view = lineViewOf(t);
    const qreal bottom = view && view->host() == sv->host() ? *top + view->size().height() : *nextTop;
    if (y < bottom) break;
    t = next, top = nextTop;
  }
  return LinePos{t};
}

namespace {
void pageMove(VxeController &c, bool extend, int direction) {
  const int p = c.scrollPosV();
  VxeScrollView *sv = dynamic_cast<VxeScrollView *>(c.listKey.current());
  const int h = sv ? int(sv->size().height()) : 0;
  const int y = c.focusLineY();
  VxeLine *target = c.lineByY(y + direction * h).line;
  if (target) {
    const int at = target->docOffset();
    c.updateSelection(extend ? TextSelection{c.selection().base, at} : TextSelection::collapsed(at));
  }
  c.scrollSetPosV(p + direction * h);
}
}  // namespace

void VxeController::keyPageDown(bool extend) {
  pageMove(*this, extend, 1);
}

void VxeController::keyPageUp(bool extend) {
  pageMove(*this, extend, -1);
}

void VxeController::keyDocEdge(bool toEnd, bool extend) {
  int at = 0;
  if (toEnd) {
    at = doc->totalLength();
    // The end line is where a click below the content types; the note's text ends above it.
    if (const std::optional<LinePos> last = doc->lineByPos(at); last && last->line->isEndLine())
      if (VxeLine *before = last->line->linePrevious(true, true); before && before != doc->root())
        at = before->docOffset() + before->length();
  }
  updateSelection(extend ? TextSelection{selection_.base, at} : TextSelection::collapsed(at));
}
