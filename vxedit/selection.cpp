// The selection model: how a selection is taken, and how edits of the platform value become
// document edits.
#include "cobase/single.h"
#include "vxdoc/char_op.h"
#include "vxdoc/line.h"
#include "vxdoc/sub_doc.h"
#include "vxedit/controller.h"
#include "vxedit/scope.h"
#include "vxedit/tunnel.h"

namespace {
bool sameOrBothNull(const std::optional<SelCells> &a, VxeLine *table) {
  return (a ? a->table : nullptr) == table;
}
}  // namespace

std::optional<LinePos> VxeController::lineSelected() const { return doc->lineByPos(selection_.extent); }

LinePos VxeController::getFocusLine() const {
  if (std::optional<LinePos> p = lineSelected()) return *p;
  VxeLine *last = doc->lineLast();
  return LinePos{last, doc->root()->lineCount(), last ? last->length() : 0};
}

const LinePos &VxeController::focus() {
  if (!focusCache_) focusCache_ = getFocusLine();
  return *focusCache_;
}

void VxeController::updateFocusLine() { focusCache_ = getFocusLine(); }

bool VxeController::ensureSelectionBeforeLastBreak() {
  const int total = doc->totalLength();
  if (selection_.base <= total && selection_.extent <= total) return false;
  selection_.base = std::min(selection_.base, total);
  selection_.extent = std::min(selection_.extent, total);
  return true;
}

std::vector<VxeLine *> VxeController::linesCovered(const TextSelection &sel, std::vector<VxeLine *> lines) const {
  std::optional<LinePos> start = doc->lineByPos(sel.start());
  if (!start) return lines;
  int pos = start->line->docOffset();
  for (VxeLine *l = start->line; l && pos <= sel.end(); l = l->lineNext(true, true)) {
    if (std::find(lines.begin(), lines.end(), l) == lines.end()) lines.push_back(l);
    pos += l->length() + 1;
  }
  return lines;
}

void VxeController::updateSelection(TextSelection sel, const UpdateSelOpt &opt) {
  std::vector<VxeLine *> lines = linesCovered(selection_, {});
  updateSelectionSilent(sel, SilentSelOpt{.openKeyboard = opt.openKeyboard,
                                          .shouldUpdateRemote = opt.shouldUpdateRemote,
                                          .source = opt.source});
  if (!opt.refresh) return;
  if (opt.refreshAll) {
    logger.w("refreah all");
    noti();
    return;
  }
  lines = linesCovered(selection_, std::move(lines));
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
    // A tick that finds a caret or no scope ends the auto-scroll. The scroll step itself needs
    // the pointer over the document view, which moves the view while a range is dragged.
    if (!scope || selection_.isCollapsed()) selectionScrollTimer_.reset();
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
  VxeDocView *v = docView();
  return v ? v->currentInputTextLength() : -1;
}

TextRange VxeController::getInline(VxeLine *line, int offset, std::optional<TextAffinity> affinity) {
  return visualLines->lineAt(line, offset, affinity.value_or(selection_.affinity));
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
    } else if (!composing && index == currentInputTextLength() && row.end != (f.line ? f.line->length() : 0)) {
      inSel = shifted(*inSel, -1, TextAffinity::downstream);
      forced = true;
    }
  }
  const LinePos &f = focus();
  const int s = (f.line ? f.line->docOffset() : 0) - 1;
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
  // Turning the edit into document records needs the document's typing primitive and range
  // delete, which the model does not offer yet: the edit is refused and the platform shown the
  // unchanged value again.
  logger.w(QString("replaceText refused: no typing primitive (inPos:%1 del:%2 insert:%3 chars)")
               .arg(index)
               .arg(count)
               .arg(text.size()));
  notiUpdateRemoteValue();
}
