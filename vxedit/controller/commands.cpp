// The command dispatcher: the commands of the toolbars that the controller runs itself. Those it
// does not handle answer false, so a key travels on and the application's controller may take
// them.
#include <QPointer>
#include <QTimer>

#include "vxdoc/core/group_type.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/text_util.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/tts.h"

namespace {

/// The lines of the selection: the focus line for a caret, else from the line of the start on
/// while lines start before the end. (Cell selections are not walked yet.)
std::vector<VxeLine *> focusLines(VxeController &c) {
  std::vector<VxeLine *> lines;
  const TextSelection &sel = c.selection();
  if (sel.start() == sel.end()) {
    lines.push_back(c.focus().line);
    return lines;
  }
  const std::optional<LinePos> first = c.doc->lineByPos(sel.start());
  for (VxeLine *line = first ? first->line : nullptr; line && line->docOffset() < sel.end();
       line = line->lineNext())
    lines.push_back(line);
  return lines;
}

}  // namespace

void VxeController::actUndoRedo(bool undo) {
  const TextSelection sel = selection();
  std::optional<ActionResult> r = undo ? doc->actUndoCont(sel.extent) : doc->actRedoCont(sel.start());
  if (r) {
    noti();
    if (r->offset) {
      QPointer<VxeController> self = this;
      const int at = int(*r->offset);
      QTimer::singleShot(0, this, [self, at] {
        if (self) self->updateSelection(TextSelection::collapsed(at), {.refreshAll = false});
      });
    }
  }
  if (scope)
    if (VxeToolbarView *t = scope->toolbarKey.current()) t->markNeedsRebuild();
}

void VxeController::focusLineTypeSet(const GroupType &type) {
  VxeLine *line = focus().line;
  VxeLine *parent = line->parent();
  if (!parent) return;
  if (parent->docGet() && line->tocGet())
    line->docTypeToggleParent(type);
  else
    line->opGroupTypeToggleParent(type);
  line->subDoc->changeMark();
  noti();
}

bool VxeController::handleAction(VxeAction action, VxeViewContext context) {
  using A = VxeAction;
  VxeToolbarView *toolbar = scope ? scope->toolbarKey.current() : nullptr;
  switch (action) {
    case A::undo:
    case A::redo:
      if (!context) return true;  // undo and redo need a view to restore the caret in
      actUndoRedo(action == A::undo);
      return true;
    case A::findDialog:
      if (scope) scope->searchRequest.notifyListeners(true);
      return true;
    case A::toolbar:
      if (scope)
        if (VxeOverlayView *o = scope->selectionKey.current()) o->editToolShow();
      return true;
    case A::close:
      if (toolbar) toolbar->closeOverlay(0);
      return true;
    case A::second:
      if (toolbar) {
        toolbar->pageNext();
        toolbar->refresh();
      }
      return true;
    case A::hideKeyboard:
      if (scope) scope->keyboardShow(false);
      return true;
    case A::toggleToolbar: {
      VxeTunnel &host = VxeTunnel::g();
      host.setToolbarPanel(!host.useToolbarPanel());
      if (scope)
        if (VxeOverlayView *o = scope->selectionKey.current()) {
          o->editToolHide();
          o->editToolShow();
        }
      return true;
    }
    case A::tts: {
      // Korean text with a first child line of fewer Hangul letters (a translation under it) reads
      // the child.
      VxeLine *line = focus().line;
      QString text = line->text();
      if (const int n = hangleCount(text); n > 0)
        if (VxeLine *child = line->childGroupFirst(); child && hangleCount(child->text()) < n)
          text = child->text();
      if (!Tts::exists()) {
        logger.w("tts: no text-to-speech service in this program");
        return true;
      }
      [](QString t) -> QCoro::Task<> {
        try {
          co_await Tts::g().speak(std::move(t));
        } catch (const std::exception &e) {
          ClLogger("tts").ex("speak failed", e);
        }
      }(text);
      return true;
    }
    case A::postit:
      if (VxeLine *line = focus().line) line->postitAdd();
      if (QObject *layer = scope ? scope->postitKey.current() : nullptr)
        QMetaObject::invokeMethod(layer, "uiRefresh");
      return true;
    case A::checkLine: {
      const std::vector<VxeLine *> lines = focusLines(*this);
      bool anyWithout = false;
      for (VxeLine *l : lines) anyWithout = anyWithout || l->attrGetInt(LineAttr::lc) == -1;
      const qint64 undoUid = doc->genUndoUid();
      for (VxeLine *l : lines) {
        l->opAttrSet(LineAttr::lc, anyWithout ? 0 : -1, undoUid);
        notiParaRefresh(l);
      }
      if (!lines.empty()) lines.front()->subDoc->changeMark();
      return true;
    }
    case A::toc: {
      VxeLine *line = focus().line;
      if (line->attrGetBlock()) return false;
      line->opTocToggle();
      if (line->parent()) notiGroupRefresh(line->parent());
      return true;
    }
    case A::bulletList:
      focusLineTypeSet(GroupType::bullet);
      return true;
    case A::numberList:
      focusLineTypeSet(GroupType::num);
      return true;
    case A::list:
      focusLineTypeSet(GroupType::list);
      return true;
    case A::tree:
      focusLineTypeSet(GroupType::general);
      return true;
    default:
      return false;
  }
}
