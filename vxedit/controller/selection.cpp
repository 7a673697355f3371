// The selection model: how a selection is taken, and how edits of the platform value become
// document edits.
#include "cobase/single.h"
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
  if (Single::runType == RunType::unittest || silent) return;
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

namespace {
// Moves a platform selection by `by`: a caret as a whole, a range by its extent.
TextSelection shifted(TextSelection s, int by, TextAffinity affinity) {
  if (s.isCollapsed()) s.base += by;
  s.extent += by;
  s.affinity = affinity;
  return s;
}
}  // namespace

void VxeController::replaceText(int index, int count, const QString &text, const ReplaceOpt &opt) {
  if (keyMode == VxeKeyMode::mindmap && !mindmapEdit) {
    notiUpdateRemoteValue();
    return;
  }
  if (!scope || !editMode().canEdit) return;
  const bool edits = count > 0 || !text.isEmpty();
  VxeOverlayView *overlay = selOverlay();
  if (edits && overlay && overlay->editToolShown() && VxeTunnel::g().useToolbarKey()) {
    notiUpdateRemoteValue();
    return;
  }
  composing = opt.composing;
  if (operMode == VxeOperMode::single && count == 0 && text == "\n") {
    notiUpdateRemoteValue();
    notiSingleNextFocus();
    return;
  }
  if (ignoreInputOnce) {
    // The text itself never reaches the log: it may be a password typed into a masked field.
    logger.d(QString("ignore once inPos:%1 del:%2 insert:%3 chars").arg(index).arg(count).arg(text.size()));
    ignoreInputOnce = false;
    notiUpdateRemoteValue();
    return;
  }
  std::optional<TextSelection> inSel = opt.inSelection;
  if (!edits && inSel && (!selection_.isCollapsed() || !inSel->isCollapsed())) {
    const int dir = inputSelection && inSel->extent > inputSelection->extent ? 1 : -1;
    TextSelection next = selection_;
    if (inSel->isCollapsed())
      next = TextSelection::collapsed(selection_.extent + dir, selection_.affinity);
    else
      next.extent += dir;
    updateSelection(next, UpdateSelOpt{.shouldUpdateRemote = true, .source = opt.source});
    return;
  }
  bool forced = false;
  if (opt.source == ChangeSource::remote && inSel) {
    const TextRange row = focusInline();
    const LinePos &f = focus();
    if (index == 0 && row.start != 0) {
      inSel = shifted(*inSel, 1, TextAffinity::upstream);
      forced = true;
    } else if (!composing && index == currentInputTextLength() &&
               row.end != (f.line ? f.line->length() : 0)) {
      inSel = shifted(*inSel, -1, TextAffinity::downstream);
      forced = true;
    }
  }
  const LinePos &f = focus();
  const int s = (f.line ? f.line->docOffset() : 0) - 1;
  const int lineLength = f.line ? f.line->length() : 0;
  std::optional<TextSelection> mapped;
  if (inSel) {
    const bool keepBase = keyStatus.shift && text.isEmpty();
    mapped = TextSelection{keepBase ? selection_.base : inSel->base + s, inSel->extent + s, inSel->affinity,
                           inSel->isDirectional};
  }
  if (!edits) {
    if (mapped && (*mapped != selection_ || forced))
      updateSelection(*mapped, UpdateSelOpt{.source = opt.source});
    return;
  }
  if (selection_.isCollapsed() && count == 0 && text == QStringLiteral("\t") && f.line &&
      index + s == f.line->docOffset()) {
    // Tab at a line start indents the line (Shift: outdents) and types nothing. The command
    // records its own step when it takes the key, so a refused indent leaves no step behind.
    handleAction(keyStatus.shift ? VxeAction::levelUp : VxeAction::levelDown, textContext());
    notiUpdateRemoteValue();
    return;
  }
  {
    // One user step, one undo id: a range typed over is deleted under the id of the text
    // typed, and the views show the whole step once, when it ends.
    VxeDoc::Step step(*doc);
    const qint64 undoUid = doc->genUndoUid();
    const bool rangeDeleted = !selection_.isCollapsed();
    const int caretBefore = selection_.start();
    int pos = index + s, delCount = count;
    if (rangeDeleted) {
      doSelectionDelete(undoUid, false);
      pos = caretBefore;
      delCount = 0;
      // After what was typed: one position for a key, the whole text for a committed composition.
      mapped = TextSelection::collapsed(caretBefore + std::max<int>(1, int(text.size())));
    }
    DocReplaceResult r = doc->doReplace(
        pos, delCount, text, caretBefore, undoUid,
        DocReplaceOpt{.bs = opt.bs, .inPos = inSel ? std::optional<int>(inSel->extent) : std::nullopt});
    if (r.caretOffset) mapped = TextSelection::collapsed(*r.caretOffset);
    // An edit that reaches past the focus line (a join) or breaks it may have taken the line
    // away: the cache follows the document. One inside the line keeps it, and saves the lookup.
    const bool insideLine = !text.contains(QLatin1Char('\n')) &&
                            (delCount == 0 || (pos > s && pos + delCount <= s + 1 + lineLength));
    if (!insideLine) updateFocusLine();
    if (!mapped) {
      notiUpdateRemoteValue();
    } else if (r.applySelection) {
      updateSelectionSilent(*mapped, SilentSelOpt{.shouldUpdateRemote = r.syncInput,
                                                  .source = opt.source,
                                                  .updateRemote = !rangeDeleted});
    } else if (r.syncInput) {
      notiUpdateRemoteValue();
    }
    VxeLine *now = focus().line;
    // What typing changes of attributes (a heading or a group made by its shortcut, a
    // separator, a check box carried over) shows in the lines' groups.
    std::vector<VxeLine *> restyled = doc->step().change.attrs.lines();
    for (VxeLine *l : restyled) doc->stepGroupRefresh(l);
    if (rangeDeleted) {
      doc->stepWhole();
    } else if (now) {
      // The first character typed into an empty line of a typed group, or the last one deleted
      // from it, changes the group's look (its marker), not only the line's.
      VxeLine *parent = now->parent();
      const bool firstTyped = !text.isEmpty() && count == 0 && now->length() == 1;
      const bool lastDeleted = text.isEmpty() && count == 1 && now->length() == 0;
      if ((firstTyped || lastDeleted) && parent) {
        const QString groupType = parent->attrGetStr(LineAttr::t);
        if (!groupType.isEmpty() && groupType != QStringLiteral("para")) doc->stepGroupRefresh(parent);
      }
    }
    doc->stepSelection(DocSelection{selection_.base, selection_.extent});
    if (VxeLine *block = now ? grids->blockGetRoot(now, true) : nullptr; isBlock(block, BlockType::grid))
      if (auto *ui = dynamic_cast<VxeLineUi *>(block); ui && ui->blockKey)
        if (VxeLineViewState *state = ui->blockKey->current()) state->complexCorrectRowH();
  }
  postUpdate(doc->step());
}

void VxeController::doSelectionDelete(OptInt undoUid, bool updateSel) {
  if (selection_.isCollapsed()) return;
  VxeDoc::Step step(*doc);
  const qint64 u = undoUid ? *undoUid : doc->genUndoUid();
  const TextSelection old = selection_;
  VxeSubDoc *changed = focus().line ? focus().line->subDoc : nullptr;
  doc->rangeDelete(old.start(), old.end(), old.extent, u);
  if (updateSel) doc->stepWhole();  // the selection update rebuilds the whole editor
  // The lines of the range may be gone: the cache follows the document.
  updateFocusLine();
  if (changed) changed->changeMark();
  if (updateSel) updateSelection(TextSelection::collapsed(old.start()), UpdateSelOpt{.refreshAll = true});
  doc->notiLineEvent(nullptr, LineEvent::tocChanged);
  if (Single::runType == RunType::unittest) return;
  if (VxeOverlayView *overlay = selOverlay()) overlay->editToolHide();
}
