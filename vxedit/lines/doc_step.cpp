// One change summary per user step. The records of a step add what they changed to the
// document's VxeStepChange as they are applied; the controller adds what only the editor knows
// (a group whose look changed, a change of the whole, the selection). When the step ends, every
// line it changed gets its modified marking once, and each affected view is rebuilt once: the
// group view of a line whose children changed, the group view (or, without one, the line
// view) of a line whose content or attributes changed (a block for its rows and cells), and none
// inside another one rebuilt. Typing that leaves the group's look as it was rebuilds only the
// line's text view inside the group.
#include "vxedit/lines/doc_step.h"

#include "render/render_box.h"
#include "vxdoc/blocks/grid2.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/doc_ui.h"

namespace {
/// Whether `box` is `outer` or lies inside it.
bool isInside(const RenderBox *box, const RenderBox *outer) {
  for (; box && outer; box = box->parent())
    if (box == outer) return true;
  return false;
}
}  // namespace

void VxeStepObserver::changeApplied(const DocChange &change, bool fromPeer) {
  doc_.stepRecordChanged(change, fromPeer || doc_.stepReplaying());
}

void VxeStepObserver::stepEnded() {
  doc_.stepEnd();
}

void VxeStepChange::clear() {
  change.clear();
  groups.clear();
  marked.clear();
  attrViews.clear();
  whole = false;
}

VxeStepChange &VxeDocUi::stepCollecting() {
  if (stepEnded_) {
    step_.clear();
    stepEnded_ = false;
  }
  return step_;
}

void VxeDocUi::stepRecordChanged(const DocChange &change, bool attrViews) {
  stepCollecting().change.merge(change);
  if (attrViews)
    for (VxeLine *l : change.attrs) step_.attrViews.add(l);
  // The lines a record changed hear lineChanged once per step; those whose content changed
  // have heard it from the record.
  for (const DocLineSet *set : {&change.content, &change.parents})
    for (VxeLine *l : *set)
      if (l->inTree() && !step_.marked.contains(l)) notiLineEvent(l, LineEvent::lineChanged);
}

void VxeDocUi::stepGroupRefresh(VxeLine *line) {
  if (!line) return;
  stepCollecting().groups.add(line);
  if (!stepOpen()) stepEnd();
}

void VxeDocUi::stepWhole() {
  stepCollecting().whole = true;
  if (!stepOpen()) stepEnd();
}

void VxeDocUi::stepSelection(DocSelection selection) {
  stepCollecting().change.selection = selection;
}

void VxeDocUi::stepEnd() {
  VxeStepChange &s = stepCollecting();
  stepEnded_ = true;
  for (VxeLine *l : s.marked)
    if (l->inTree()) static_cast<VxeLineUi *>(l)->markingModifiedSet();
  stepViewsRebuild();
  ++stepsApplied;
}

void VxeDocUi::stepViewsRebuild() {
  const DocChange &c = step_.change;
  // A line whose children changed rebuilds its group, which builds every line below it anew.
  auto rebuilt = [&](const VxeLine *l) { return c.parents.contains(l) || step_.groups.contains(l); };
  auto inside = [&](const VxeLine *l) {
    for (const VxeLine *a = l->parent(); a; a = a->parent())
      if (rebuilt(a) || c.content.contains(a)) return true;
    return false;
  };
  VxeController *controller = scope ? scope->controller() : nullptr;
  auto groupRebuild = [&](VxeLine *l) {
    if (!l->inTree() || inside(l)) return;
    if (controller)
      controller->notiGroupRefresh(l);
    else if (VxeLineViewState *g = static_cast<VxeLineUi *>(l)->groupKey.current())
      g->uiRefresh();
  };
  for (VxeLine *l : c.parents) groupRebuild(l);
  for (VxeLine *l : step_.groups)
    if (!c.parents.contains(l)) groupRebuild(l);
  DocLineSet lineViews;  // each rebuilt once
  auto lineRebuild = [&](VxeLine *l, bool textOnly) {
    if (!l->inTree() || rebuilt(l) || inside(l) || !lineViews.add(l)) return;
    auto *ui = static_cast<VxeLineUi *>(l);
    if (VxeLineViewState *g = ui->groupKey.current()) {
      // Typing that leaves what the group shows around the text as it was rebuilds the text's
      // own view inside it, also in a block's cell: the new size reaches the cell through the
      // layout.
      VxeLineViewState *text = ui->lineKey.current();
      if (textOnly && text && ui->groupLook == ui->outerLook() && isInside(text->renderBox(), g->renderBox()))
        text->uiRefresh();
      else
        g->uiRefresh();
    } else if (controller)
      controller->notiLineRefresh(l);
    else if (VxeLineViewState *v = ui->lineKey.current())
      v->uiRefresh();
  };
  for (VxeLine *l : c.content)
    lineRebuild(l, !c.attrs.contains(l) && !c.added.contains(l) && !c.moved.contains(l));
  // An attribute changes how a line looks (a check box, a width, a fold); a row, cell or
  // division is drawn by its block, which rebuilds in its place.
  for (VxeLine *l : step_.attrViews) {
    VxeLine *block = l->textCounted() ? nullptr : blockGetRoot(l, false);
    lineRebuild(block ? block : l, false);
  }
}
