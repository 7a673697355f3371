// The dispatcher's commands over the focus lines: check boxes, question lines and their
// translation, folding, groups, headings, separators, list kinds and post-its. Each command is
// one undo step, but for folding and the tick of a check box, which undo leaves alone; the walk
// over the selected lines is `focusLinesDo`.
#include <QPointer>

#include "cobase/coHttp.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "coui/cu.h"
#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/group_type.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_event.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/commands/action_call.h"
#include "vxedit/commands/commands.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"

namespace {

std::vector<VxeLine *> focusLines(VxeController &c, bool siblingGroupOnly) {
  std::vector<VxeLine *> lines;
  c.focusLinesDo(
      [&](VxeLine *l) {
        lines.push_back(l);
        return true;
      },
      siblingGroupOnly);
  return lines;
}

bool checkLine(VxeController &c, VxeActionCall &call) {
  const std::vector<VxeLine *> lines = focusLines(c, false);
  bool anyWithout = false;
  for (VxeLine *l : lines) anyWithout = anyWithout || l->attrGetInt(LineAttr::lc) == -1;
  const qint64 u = call.undo();
  for (VxeLine *l : lines) {
    l->opAttrSet(LineAttr::lc, anyWithout ? 0 : -1, u);
    l->updateMts();
    c.notiParaRefresh(l);
  }
  c.notiLineBtnRefresh();
  return true;
}

bool qna(VxeController &c, VxeActionCall &call) {
  const std::vector<VxeLine *> lines = focusLines(c, true);
  bool flag = false;
  for (VxeLine *l : lines) flag = flag || (!l->isEmpty() && !l->attrGetBool(LineAttr::qna));
  const qint64 u = call.undo();
  for (VxeLine *l : lines) {
    if (l->attrGetBool(LineAttr::qna) != flag) {
      if (flag && l->isEmpty()) continue;
      l->opAttrSet(LineAttr::qna, flag, u);
    }
    if (flag && l->children().empty()) l->opAddLine(true, 0, u);  // the answer line
    c.notiGroupRefresh(l);
  }
  call.focus->subDoc->changeMark();
  return true;
}

// The dialog of a failed translation over `context`, by the kind of the failure.
void transFailed(VxeViewContext context, const std::exception &e) {
  if (!context) return;
  const QString title = ml("Translation");
  if (const auto *http = dynamic_cast<const HttpError *>(&e)) {
    const Json body = Json::parse(http->body.toStdString(), nullptr, false);
    if (http->code == 403 && body.is_object() && body.value("error", Json()).is_object()) {
      cuError(context, title, QString::fromStdString(body["error"].value("message", std::string())));
      return;
    }
    if (http->code == 429 && body.is_object()) {
      cuError(context, title, QString::fromStdString(body.value("errorMessage", std::string())));
      return;
    }
  }
  if (const auto *msg = dynamic_cast<const ErrorMsg *>(&e)) {
    cuError(context, title, msg->toString());
    return;
  }
  cuException(context, title, QString(), e);
}

// Writes the host's translation of each question into its answer line, one line after the
// other, as one undo step; a question without an answer line is passed over. Lines are named
// by uid: the document may change while the host answers.
QCoro::Task<> translate(QPointer<VxeController> c, QPointer<QWidget> context, std::vector<qint64> questions,
                        qint64 focusUid) {
  const qint64 u = c->doc->genUndoUid();
  try {
    for (const qint64 uid : questions) {
      if (!c) co_return;
      VxeLine *q = c->doc->lineByUid(uid);
      if (!q || !q->inTree()) continue;
      const QString text = q->text();
      QCoro::Task<QString> asked = VxeTunnel::g().transDo(text);
      QString translation = co_await asked;
      if (!c) co_return;
      q = c->doc->lineByUid(uid);
      VxeLine *answer = q && q->inTree() ? q->first() : nullptr;
      if (!answer) continue;
      answer->opDel(0, answer->length(), 0, u);
      answer->opAddObjs(0, contentFromJson(Json::array({translation.toStdString()})), 0, u);
      q->qnaSafe().showA = true;
      c->notiGroupRefresh(q);
    }
  } catch (const std::exception &e) {
    transFailed(context, e);
  }
  if (!c) co_return;
  if (VxeLine *f = c->doc->lineByUid(focusUid); f && f->inTree())
    c->updateSelection(TextSelection::collapsed(f->docOffset()), {.source = ChangeSource::local});
}

bool trans(VxeController &c, VxeActionCall &call) {
  std::vector<qint64> questions;
  for (VxeLine *l : focusLines(c, true))
    if (!l->isEmpty() && l->attrGetBool(LineAttr::qna)) questions.push_back(l->uid);
  translate(&c, call.context, std::move(questions), call.focus->uid);
  return true;
}

// The fold attribute "f": -1 cannot fold, 0 unfolded, 1 folded.
bool foldable(VxeController &c, VxeActionCall &call) {
  VxeLine *f = call.focus;
  const qint64 fold = f->attrGetInt(LineAttr::f);
  if (fold == -1 && f->children().empty()) return true;
  attrSetWithoutUndo(f, LineAttr::f, fold == -1 ? 1 : -1);
  c.selectionCorrect(c.focus(), false);
  c.noti();
  return true;
}

bool group(VxeController &c, VxeActionCall &call) {
  if (tableGetRoot(call.focus)) return false;
  const std::vector<VxeLine *> lines = focusLines(c, true);
  bool make = false;
  for (VxeLine *l : lines) make = make || !l->isPara();
  const qint64 u = call.undo();
  for (VxeLine *l : lines) make ? l->opGroupMake(u) : l->opGroupClear(u);
  c.noti();
  return true;
}

bool separator(VxeController &c, VxeActionCall &call) {
  VxeLine *f = call.focus;
  const qint64 sp = f->attrGetInt(LineAttr::sp);
  const qint64 u = call.undo();
  VxeLine *line = f;
  if (sp == -1 && !f->isEmpty())
    line = f->doSeparateLine(f->length(), c.selection().extent, false, true, {}, u);
  if (line->attrGetInt(LineAttr::lc) != -1) line->opAttrSet(LineAttr::lc, -1, u);
  line->opAttrSet(LineAttr::sp, sp == -1 ? 1 : -1, u);
  if (line->parent()) c.notiGroupRefresh(line->parent());
  if (line != f) c.updateSelection(TextSelection::collapsed(line->docOffset()));
  return true;
}

}  // namespace

void VxeController::focusLinesDo(const std::function<bool(VxeLine *)> &step, bool siblingGroupOnly) {
  if (selCells) {
    for (VxeLine *cell : grid12SelectedCells(selCells->firstCell, selCells->lastCell))
      cell->lineVisit(step, {.includeSelf = false});
    return;
  }
  const TextSelection sel = selection();
  if (sel.isCollapsed()) {
    step(focus().line);
    return;
  }
  std::vector<VxeLine *> lines;
  const std::optional<LinePos> first = doc->lineByPos(sel.start());
  for (VxeLine *l = first ? first->line : nullptr; l && l->docOffset() < sel.end();
       l = siblingGroupOnly ? l->siblingNextGroup() : l->lineNext())
    lines.push_back(l);
  for (VxeLine *l : lines) step(l);
}

std::optional<bool> VxeCommands::lines(VxeController &c, VxeActionCall &call, VxeAction a) {
  using A = VxeAction;
  VxeLine *f = call.focus;
  switch (a) {
    case A::checkLine:
      return checkLine(c, call);
    case A::checkInline: {
      const TextSelection sel = c.selection();
      f->contentInsertCheckBox(sel.extent, int(c.focus().offset));
      c.notiLineRefresh(f);
      f->subDoc->changeMark();
      c.notiLineBtnRefresh();
      vxeAfterFrame(&c, [&c, at = sel.extent + 1] { c.updateSelection(TextSelection::collapsed(at)); });
      return true;
    }
    case A::checkChange:
      attrSetWithoutUndo(f, LineAttr::lc, f->attrGetInt(LineAttr::lc) == 1 ? 0 : 1);
      f->updateMts();
      c.notiGroupRefresh(f);
      c.notiLineBtnRefresh();
      return true;
    case A::qna:
      return qna(c, call);
    case A::trans:
      return trans(c, call);
    case A::foldable:
      return foldable(c, call);
    case A::fold: {
      const qint64 fold = f->attrGetInt(LineAttr::f);
      if (fold == -1) return c.handleAction(A::foldable, call.context);
      attrSetWithoutUndo(f, LineAttr::f, fold == 1 ? 0 : 1);
      c.notiGroupRefresh(f);
      return true;
    }
    case A::group:
      return group(c, call);
    case A::groupMake:
      if (f->opGroupMake(call.undo())) {
        f->subDoc->changeMark();
        c.noti();
      }
      f->subDoc->check1();
      return true;
    case A::groupClear:
      if (!f->isPara() || c.focus().lineIdx == 0) return false;
      if (f->opGroupClear(call.undo())) c.noti();
      return true;
    case A::toc:
      if (f->attrGetBlock()) {
        if (call.context)
          cuWarning(call.context, ml("Table of content"),
                    ml("You cannot set a table of contents on a grid title line."));
        return false;
      }
      f->opTocToggle(call.undo());
      if (f->parent()) c.notiGroupRefresh(f->parent());
      return true;
    case A::separator:
      return separator(c, call);
    case A::bulletList:
      c.focusLineTypeSet(GroupType::bullet);
      return true;
    case A::numberList:
      c.focusLineTypeSet(GroupType::num);
      return true;
    case A::list:
      c.focusLineTypeSet(GroupType::list);
      return true;
    case A::tree:
      c.focusLineTypeSet(GroupType::general);
      return true;
    case A::para:
      if (!f->parent()) return false;
      f->parent()->docToggle(call.undo());
      c.noti();
      return true;
    case A::postit:
      f->postitAdd();
      // The layer over the document shows post-its; it learns of a new one from here.
      if (QObject *layer = c.scope ? c.scope->postitKey.current() : nullptr)
        QMetaObject::invokeMethod(layer, "uiRefresh");
      return true;
    default:
      return std::nullopt;
  }
}
