// The command dispatcher: every command, from keys, toolbars, views or the application, runs
// through handleAction. Those the base does not handle answer false, so a key travels on and the
// application's controller may take them.
#include <QPointer>

#include "vxdoc/core/group_type.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/commands/action_call.h"
#include "vxedit/commands/commands.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"

void VxeController::actUndoRedo(bool undo) {
  const TextSelection sel = selection();
  std::optional<ActionResult> r = undo ? doc->actUndoCont(sel.extent) : doc->actRedoCont(sel.start());
  if (r) {
    noti();
    if (r->offset) {
      const int at = int(*r->offset);
      vxeAfterFrame(this,
                    [this, at] { updateSelection(TextSelection::collapsed(at), {.refreshAll = false}); });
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
  // The parent's group lays out the prefixes of all its children: it is built anew.
  notiGroupRefresh(parent);
  noti();
}

bool VxeController::handleAction(VxeAction action, VxeViewContext context) {
  VxeActionCall call{.doc = doc, .context = context, .focus = focus().line};
  if (!call.focus) return false;
  // The end line only takes a paste (into a new line above it) and undo.
  if (call.focus->isEndLine() && action != VxeAction::undo) {
    if (action != VxeAction::clipPaste) return false;
    VxeLine *root = call.focus->parent();
    VxeLine *line = root->opAddLine(true, selection().extent, call.undo(), LineType::normal, std::nullopt,
                                    call.focus->parentIndex());
    updateSelection(TextSelection::collapsed(line->docOffset()));
    call.focus = line;
    notiGroupRefresh(root);
  }
  if (int(action) > int(VxeAction::hideKeyboard)) return false;
  for (auto group : {&VxeCommands::clipboard, &VxeCommands::editing, &VxeCommands::format,
                     &VxeCommands::lines, &VxeCommands::cells, &VxeCommands::blocks, &VxeCommands::view})
    if (std::optional<bool> handled = group(*this, call, action)) return *handled;
  return false;
}
