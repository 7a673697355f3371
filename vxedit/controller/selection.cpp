// The selection model: how a selection is taken and mapped to the platform input's value. How
// edits of that value become document edits is typing.cpp.
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_event.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/input/input_connection.h"

namespace {
// The cell of `block` that holds `line`; null when the line is outside the block's cells.
VxeLine *legacyCellIn(VxeLine *line, const VxeLine *block) {
  for (VxeLine *l = line; l && l->parent(); l = l->parent())
    if (l->parent()->parent() == block) return l;
  return nullptr;
}
bool isBlock(const VxeLine *l, const BlockType &kind) {
  const std::optional<BlockType> b = l ? l->attrGetBlock() : std::nullopt;
  return b && *b == kind;
}
bool isLegacyBlock(const VxeLine *l) {
  return isBlock(l, BlockType::tbl) || isBlock(l, BlockType::grid);
}
VxeLine *childAt(const VxeLine *l, int i) {
  return l && i >= 0 && i < l->childrenCount() ? l->children()[size_t(i)] : nullptr;
}
int lineEnd(VxeLine *l) {
  return l->docOffset() + l->length();
}
// The end of the row before `row`, or of the line before the block for the first row.
VxeLine *beforeRow(VxeLine *block, VxeLine *row) {
  VxeLine *prev = row->siblingPrev();
  return prev ? prev->lineLast() : block->linePrevious();
}

// Where a caret that lands on a structural line of a legacy grid or table goes instead:
// never on a cell or row line itself, and never into a cell hidden under a merge from above.
std::optional<int> legacyGridRedirect(VxeLine *line, VxeLine *oldLine, qint64 oldOffset, bool isCaret) {
  VxeLine *parent = line->parent();
  VxeLine *grand = parent ? parent->parent() : nullptr;
  if (grand && isLegacyBlock(grand)) {  // a cell line
    if (oldLine && oldLine->parent() == line) {
      VxeLine *target = beforeRow(grand, parent);
      return target ? std::optional<int>(lineEnd(target)) : std::nullopt;
    }
    VxeLine *first = line->first();
    return first ? std::optional<int>(first->docOffset()) : std::nullopt;
  }
  if (parent && isBlock(parent, BlockType::grid)) {  // a row line
    const bool lastRow = parent->last() == line;
    VxeLine *firstContent = line->first() ? line->first()->first() : nullptr;
    if (line->parentIndex() == 0 && oldLine && oldLine == firstContent) return lineEnd(parent);
    if (lastRow) return std::nullopt;
    const bool fromInside = oldLine && oldLine->parent() && oldLine->parent()->parent() == line;
    if (!fromInside) return firstContent ? std::optional<int>(firstContent->docOffset()) : std::nullopt;
    VxeLine *target = beforeRow(parent, line);
    return target ? std::optional<int>(lineEnd(target)) : std::nullopt;
  }
  if (!isCaret) return std::nullopt;
  // A content line inside a cell of a legacy grid: is that cell under a vertical merge?
  VxeLine *cell = line, *row = nullptr, *block = nullptr;
  for (; cell && cell->parent(); cell = cell->parent()) {
    if (cell->parent()->parent() && isBlock(cell->parent()->parent(), BlockType::grid)) {
      row = cell->parent();
      block = row->parent();
      break;
    }
  }
  if (!block || cell == line) return std::nullopt;
  const int c = cell->parentIndex(), r = row->parentIndex();
  for (int i = 0; i < r; ++i) {
    VxeLine *over = childAt(childAt(block, i), c);
    const int m = over ? int(over->attrGetInt(LineAttr::mergeV)) : 0;
    if (!(r < i + m)) continue;
    VxeLine *target = over->lineLast();
    if (oldLine == target) {
      // Leaving the merged cell downwards: the first cell below the merged area. When the
      // merge reaches the last row there is none, and the caret stays in the merged cell.
      VxeLine *below = childAt(childAt(block, i + m), c);
      if (below && below->first()) target = below->first();
    }
    int offset = int(std::min<qint64>(oldOffset, target->length()));
    VxeLine *oldCell = oldLine ? legacyCellIn(oldLine, block) : nullptr;
    if (oldCell && oldCell->parentIndex() > c) offset = target->length();
    if (oldCell && oldCell->parentIndex() < c) offset = 0;
    if (target == line) return std::nullopt;
    return target->docOffset() + offset;
  }
  return std::nullopt;
}

bool sameOrBothNull(const std::optional<SelCells> &a, VxeLine *table) {
  return (a ? a->table : nullptr) == table;
}
}  // namespace

std::optional<LinePos> VxeController::lineSelected() const {
  return doc->lineByPos(selection_.extent);
}

LinePos VxeController::getFocusLine() const {
  if (std::optional<LinePos> p = lineSelected()) return *p;
  VxeLine *last = doc->lineLast();
  return LinePos{last, doc->root()->lineCount(), last ? last->length() : 0};
}

const LinePos &VxeController::focus() {
  if (!focusCache_) focusCache_ = getFocusLine();
  return *focusCache_;
}

void VxeController::updateFocusLine() {
  const std::optional<FocusHint> hint = std::exchange(focusHint_, std::nullopt);
  if (hint && hint->extent == selection_.extent && hint->pos.line->inTree()) {
    focusCache_ = hint->pos;
    Q_ASSERT(doc->lineByPos(selection_.extent)->line == focusCache_->line &&
             doc->lineByPos(selection_.extent)->lineIdx == focusCache_->lineIdx);
    return;
  }
  focusCache_ = getFocusLine();
}

void VxeController::caretAfterPeerRecord(const CharOp &op, const CharOpResult &result) {
  VxeLine *gone = focusCache_ ? focusCache_->line : nullptr;
  if (!gone || gone->inTree()) return;
  int place;
  if (result.continueOffset) {
    place = *result.continueOffset;
  } else if (VxeLine *into = op.type == CharOpType::upLine && op.lid == gone->uid && op.ext().targetLineId
                                 ? doc->opLineByUid(doc->subDocGet(op.sid), *op.ext().targetLineId)
                                 : nullptr;
             into && into->inTree()) {
    // The joined text ends the receiving line.
    const int at = into->length() - gone->length() + int(focusCache_->offset);
    place = into->docOffset() + std::clamp(at, 0, into->length());
  } else {
    VxeLine *live = gone->parent();
    while (live && !live->inTree()) live = live->parent();
    place = !live ? 0 : live->docOffset() + (live->textCounted() ? live->length() : 0);
  }
  updateSelectionSilent(TextSelection::collapsed(place), SilentSelOpt{.shouldUpdateRemote = true});
  notiLineRefresh(focus().line);
}

bool VxeController::ensureSelectionBeforeLastBreak() {
  const int total = doc->totalLength();
  if (selection_.base <= total && selection_.extent <= total) return false;
  selection_.base = std::min(selection_.base, total);
  selection_.extent = std::min(selection_.extent, total);
  return true;
}

void VxeController::linesCovered(const TextSelection &sel, std::vector<VxeLine *> &lines) const {
  // A caret covers its focus line, which the cache holds: no lookup for the common case.
  if (sel.isCollapsed() && focusCache_ && sel.extent == selection_.extent && focusCache_->line) {
    if (std::find(lines.begin(), lines.end(), focusCache_->line) == lines.end())
      lines.push_back(focusCache_->line);
    return;
  }
  std::optional<LinePos> start = doc->lineByPos(sel.start());
  if (!start) return;
  int pos = start->line->docOffset();
  for (VxeLine *l = start->line; l && pos <= sel.end(); l = l->lineNext(true, true)) {
    if (std::find(lines.begin(), lines.end(), l) == lines.end()) lines.push_back(l);
    pos += l->length() + 1;
  }
}

void VxeController::updateSelection(TextSelection sel, const UpdateSelOpt &opt) {
  // The covered lines go into a list kept across calls, so a caret move allocates nothing; a
  // call made from inside a refresh below finds it taken and makes its own.
  struct Borrowed {
    std::vector<VxeLine *> &home;
    std::vector<VxeLine *> lines = std::move(home);
    ~Borrowed() {
      lines.clear();
      home = std::move(lines);
    }
  } covered{coveredLines_};
  std::vector<VxeLine *> &lines = covered.lines;
  linesCovered(selection_, lines);
  updateSelectionSilent(sel, SilentSelOpt{.openKeyboard = opt.openKeyboard,
                                          .shouldUpdateRemote = opt.shouldUpdateRemote,
                                          .source = opt.source});
  if (!opt.refresh) return;
  if (opt.refreshAll) {
    logger.w("refreah all");
    noti();
    return;
  }
  linesCovered(selection_, lines);
  for (VxeLine *l : lines) {
    if (l->isPara())
      notiGroupRefresh(l);
    else
      notiParaRefresh(l);
  }
  notiLineRefresh(focus().line);
}

void VxeController::selectionScrollSync() {
  if (selection_.isCollapsed()) {
    selectionScrollTimer_.reset();
    return;
  }
  if (operMode == VxeOperMode::single || selectionScrollTimer_) return;
  selectionScrollTimer_ = std::make_unique<CoTimer>();
  connect(selectionScrollTimer_.get(), &CoTimer::timeout, this, [this] {
    if (!scope) {
      selectionScrollTimer_.reset();
      return;
    }
    selectionScrollDo();
  });
  selectionScrollTimer_->start(kSelectionScrollMs);
}

void VxeController::updateSelectionSilent(TextSelection sel, const SilentSelOpt &opt) {
  const TextSelection old = selection_;
  selection_ = sel;
  selectionScrollSync();
  lastSource = opt.source;
  bool clamped = ensureSelectionBeforeLastBreak();
  if (sel.base < 0) {
    selection_ = TextSelection::collapsed(0, selection_.affinity);
    clamped = true;
    selectionScrollSync();
  }
  const std::optional<LinePos> oldFocus = focusCache_;
  updateFocusLine();
  const LinePos &now = *focusCache_;
  VxeLine *line = now.line;

  if (line) {
    qint64 cid;
    if (now.offset == -1 || now.offset == qint64(line->ids().size()))
      cid = -1;
    else if (line->ids().empty())
      cid = now.offset;
    else
      cid = line->ids()[size_t(now.offset)];
    doc->notiCharOp(CharOp::caret(line->subDoc->id, line->uid, cid));
  }

  VxeLine *oldTable = selCells ? selCells->table : nullptr;
  VxeLine *oldLine = oldFocus ? oldFocus->line : nullptr;
  const bool sameShape = old.isCollapsed() == selection_.isCollapsed();
  if (!(oldLine == line && sameShape)) {
    selCells.reset();
    mindmapEdit = false;
    keyMode = VxeKeyMode::normal;
    VxeLine *block = line ? grids->blockGetRoot(line, true) : nullptr;
    if (block && redirectDepth_ < kMaxRedirects) {
      const std::optional<int> to =
          legacyGridRedirect(line, oldLine, oldFocus ? oldFocus->offset : 0, selection_.isCollapsed());
      if (to && *to != selection_.extent) {
        // The redirected selection makes the focus-line notice, against the focus line before
        // this call, and everything after it.
        focusCache_ = oldFocus;
        ++redirectDepth_;
        updateSelectionSilent(TextSelection::collapsed(*to));
        --redirectDepth_;
        return;
      }
    }
    if (block) {
      const std::optional<BlockType> kind = block->attrGetBlock();
      if (kind && *kind == BlockType::mindmap) keyMode = VxeKeyMode::mindmap;
      if (!selection_.isCollapsed()) {
        std::optional<LinePos> basePos = doc->lineByPos(selection_.base);
        VxeLine *baseLine = basePos ? basePos->line : nullptr;
        if (baseLine && baseLine != line && grids->blockGetRoot(baseLine, true) == block) {
          if (kind && *kind == BlockType::grid2) {
            VxeLine *table = grids->grid2TableRoot(line);
            VxeLine *baseCell = grids->grid2CellGet(baseLine), *focusCell = grids->grid2CellGet(line);
            if (table && table == grids->grid2TableRoot(baseLine) && baseCell != focusCell) {
              selCells = grids->grid2SelCellsCorrect(table, baseCell, focusCell);
              notiBlockRefresh(block);
            }
          } else {
            VxeLine *baseCell = grids->gridCellGet(baseLine), *focusCell = grids->gridCellGet(line);
            if (baseCell && focusCell && baseCell != focusCell) {
              selCells = grids->gridSelCellsCorrect(block, baseCell, focusCell);
              notiBlockRefresh(block);
            }
          }
        }
      }
    }
    if (!opt.firstInit && oldLine && oldLine != line) notiFocusLineChanged(oldLine, line);
    if (line && line->parent() && line->parent()->first())
      if (VxeDocView *v = docView()) v->treeRepaint(line->parent()->first());
  }

  if (oldTable && selection_.isCollapsed()) selCells.reset();
  if (!sameOrBothNull(selCells, oldTable) && oldTable) notiBlockRefresh(grids->blockGetRoot(oldTable, true));

  if (opt.updateRemote) {
    const bool otherLine = !oldLine || !line || oldLine->uid != line->uid;
    if (opt.shouldUpdateRemote || opt.source == ChangeSource::local || otherLine || clamped)
      notiUpdateRemoteValue();
  }
  if (opt.firstInit) return;
  notiUpdateSelection(opt.openKeyboard);
  if (silent) return;
  VxeOverlayView *overlay = selOverlay();
  if (!(overlay && overlay->movePos())) focusBringIntoView(int(focusCache_->offset));
}

EditingValue VxeController::plainTextEditingValue() {
  EditingValue v;
  if (selection_.isCollapsed()) {
    const LinePos &f = focus();
    const int len = f.line ? f.line->length() : 0;
    v.text = wrapText(f.line ? f.line->text() : QString());
    const int at = int(std::clamp<qint64>(f.offset, 0, len)) + 1;
    v.selection = TextSelection{at, at, selection_.affinity, false};
  } else {
    const std::optional<LinePos> s = doc->lineByPos(selection_.start());
    std::optional<LinePos> e = doc->lineByPos(selection_.end());
    if (!e) e = getFocusLine();
    const QString before = s ? s->line->text().left(int(s->offset)) : QString();
    const QString after = e->line ? e->line->text().mid(int(e->offset)) : QString();
    v.text = wrapText(before + after);
    const int at = int(s ? s->offset : 0) + 1;
    v.selection = TextSelection{at, at, selection_.affinity, false};
  }
  inputSelection = v.selection;
  return v;
}

EditingValue VxeController::plainTextEditingValueFull() const {
  return EditingValue{doc->toPlainText(), selection_, TextRange{0, 0}};
}

int VxeController::currentInputTextLength() const {
  const InputConnectionController *c = scope ? scope->inputConnection() : nullptr;
  return c && c->remoteValue() ? int(c->remoteValue()->text.size()) : -1;
}

TextRange VxeController::focusInline(std::optional<TextAffinity> affinity) {
  const LinePos &f = focus();
  return getInline(f.line, int(f.offset), affinity);
}
