// Typing: one edit of the platform input's value (a typed key, Backspace, a committed
// composition, a paste) as one user step of the document, and the deletion of a range
// selection. The step's records go through VxeDoc::doReplace; the views show the step once,
// when it ends.
#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/tunnel.h"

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
    // Only an edit at either end of the input's value asks where the caret's row starts and
    // ends, which lays the line's text out; a key typed inside the line does not.
    const LinePos &f = focus();
    if (index == 0 && focusInline().start != 0) {
      inSel = shifted(*inSel, 1, TextAffinity::upstream);
      forced = true;
    } else if (!composing && index == currentInputTextLength() &&
               focusInline().end != (f.line ? f.line->length() : 0)) {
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
    if (VxeLine *block = now ? grids->blockGetRoot(now, true) : nullptr; blockIs(block, BlockType::grid))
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
  if (VxeOverlayView *overlay = selOverlay()) overlay->editToolHide();
}
