// Copy and cut: the selection goes to the system clipboard as plain text and HTML, and its
// exact form (the stored line maps) into the editor's share, by which a later paste recognises
// its own copy. Also the system clipboard's reading and writing for the paste.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "coui/cu.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/interchange/selection_export.h"
#include "vxedit/commands/action_call.h"
#include "vxedit/commands/clip_share.h"
#include "vxedit/commands/commands.h"
#include "vxedit/controller/controller.h"
#include "vxedit/input/clip_reader.h"

void VxeController::exClipboardSet(const QString &text, const QString &html) {
  auto *data = new QMimeData;
  if (!html.isEmpty()) data->setHtml(html);
  data->setText(text);
  QGuiApplication::clipboard()->setMimeData(data);
}

std::optional<QString> VxeController::exClipboardGetText() {
  const QMimeData *data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return std::nullopt;
  return data->text();
}

std::optional<QString> VxeController::exClipboardGetHtml() {
  return clipReaderGet().html();
}

namespace {
/// The cut's deletion of the range [start, end), one step.
void cutRange(VxeController &c, int start, int end) {
  // Whole lines cut (from a line's start to a line's end, as a triple click selects) go with
  // their text: the line the deletion leaves empty goes too, in the same step.
  const std::optional<LinePos> from = c.doc->lineByPos(start), to = c.doc->lineByPos(end);
  const bool wholeLines = from && to && from->offset == 0 && to->offset == to->line->length();
  const qint64 undo = c.doc->genUndoUid();
  c.doSelectionDelete(undo);
  if (!wholeLines) return;
  VxeLine *left = c.focus().line;
  if (!left || left->length() != 0 || left->childrenCount() != 0 || left->isEndLine()) return;
  if (!left->lineNext(true, true) && !left->linePrevious(true, true)) return;  // the note's only line
  if (std::optional<DelLineResult> r = left->opDelLine(c.selection().extent, undo))
    c.updateSelection(TextSelection::collapsed(r->caretOffset), {.refreshAll = true});
}

}  // namespace

void VxeController::clipboardCopy(const ClipCopyOpt &opt) {
  const TextSelection sel = selection();
  const int start = opt.start.value_or(sel.start()), end = opt.end.value_or(sel.end());
  ClipShare &share = g_clip();
  VxeLine *f = focus().line;
  Q_ASSERT(f);
  QString html;
  if (start == end) {
    if (!opt.lineCopy) {
      handleAction(opt.cut ? VxeAction::cutGroup : VxeAction::copyGroup, nullptr);
      return;
    }
    share.lines = Json::array({f->jsonGet()});
    share.text = f->text();
    htmlGet(f, html);
    share.kind = ClipActType::oneline;
  } else if (selCells && grids->blockGetRoot(f, true) == grids->blockGetRoot(selCells->table, true)) {
    if (opt.cut) throw ErrorMsg(ml("Cut operation on cells is not supported now."));
    const SelectionResult cells = selectionCells(selCells->firstCell, selCells->lastCell);
    share.lines = Json::array();
    share.text = cells.text;
    html = cells.html;
    share.kind = ClipActType::normal;
  } else {
    share.text = selectionText(*doc, start, end);
    share.lines = selectionJson(*doc, start, end);
    html = selectionHtml(*doc, start, end);
    share.kind = ClipActType::normal;
    if (opt.cut) cutRange(*this, start, end);
  }
  exClipboardSet(*share.text, html);
  share.renew = !opt.cut;
  if (opt.cut) {
    if (start == end) handleAction(VxeAction::delLine, nullptr);  // the line goes after its copy
    f->subDoc->changeMark();
  }
}

void VxeController::clipboardGroupCopy(VxeLine *group, bool cut) {
  ClipShare &share = g_clip();
  QString text;
  group->vxPlainText(text);
  const int s = group->docOffset();
  const QString html = selectionHtml(*doc, s, std::min(s + group->totalLength() + 1, doc->totalLength() - 1));
  Json map = group->jsonGet({.withChildren = true});
  map["a"]["p"] = 1;
  share.text = text;
  share.lines = Json::array({std::move(map)});
  share.kind = ClipActType::group;
  share.renew = !cut;
  exClipboardSet(text, html);
  if (!cut) return;
  VxeSubDoc *subDoc = group->subDoc;
  const std::optional<int> at = group->opDoDeleteGroup(selection().extent, {});
  subDoc->changeMark();
  if (at) updateSelection(TextSelection::collapsed(*at));
}

void VxeController::blockCopy(VxeLine *line) {
  VxeLine *root = grids->blockGetRoot(line, true);
  if (!root) return;
  VxeLine *after = root->lineLast()->lineNext();
  const int end = after ? after->docOffset() : doc->totalLength() - 1;
  clipboardCopy({.start = root->docOffset(), .end = end});
}

namespace {

// A failed copy or paste shown over the caller's view (logged without one): a refusal as its
// message, a paste's failure in the error dialog.
void clipFailed(VxeController &c, VxeViewContext context, bool paste, const std::exception &e) {
  if (!context) {
    c.logger.ex("clipboard", e);
    return;
  }
  const auto *refusal = dynamic_cast<const ErrorMsg *>(&e);
  if (paste || !refusal)
    cuException(context, ml("Clipboard"), QStringLiteral("Pasting error"), e);
  else
    cuError(context, ml("Clipboard"), refusal->toString());
}

}  // namespace

std::optional<bool> VxeCommands::clipboard(VxeController &c, VxeActionCall &call, VxeAction a) {
  using A = VxeAction;
  try {
    switch (a) {
      case A::clipCopy:
      case A::clipCut:
        c.clipboardCopy({.cut = a == A::clipCut});
        return true;
      case A::copyLine:
        c.clipboardCopy({.lineCopy = true});
        return false;  // the key travels on as well
      case A::copyGroup:
        c.clipboardGroupCopy(call.focus);
        return false;
      case A::cutGroup: {
        VxeLine *parent = call.focus->parent();
        c.clipboardGroupCopy(call.focus, true);
        if (parent && parent->inTree()) c.notiGroupRefresh(parent);
        return true;
      }
      case A::clipPaste: {
        const qint64 u = call.undo();
        if (!c.selection().isCollapsed()) c.doSelectionDelete(u);
        c.clipboardPaste(u);
        return true;
      }
      default:
        return std::nullopt;
    }
  } catch (const std::exception &e) {
    clipFailed(c, call.context, a == A::clipPaste, e);
    return true;
  }
}
