#include "vxedit/blocks/grid/grid_unwrap.h"
#include "vxedit/controller/tunnel.h"

#include <QPointer>

#include "cobase/ml.h"
#include "coui/cu.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/views/error_text.h"

std::unique_ptr<RenderBox> gridBrokenMessage(VxeScope *scope, VxeLineUi *line) {
  return std::make_unique<ErrorTextWidget>(
      ml(QStringLiteral(
          "BROKEN GRID - you can recover it from the history page or click here to unwrap the grid")),
      [scope, line] {
        if (scope) VxeTunnel::g().spawn(gridUnwrap(scope, line));
      });
}

QCoro::Task<> gridUnwrap(VxeScope *scope, VxeLineUi *line) {
  QPointer<VxeScope> s = scope;
  VxeController *c = scope->controller();
  if (!c) co_return;
  VxeDoc *doc = line->doc();
  const qint64 uid = line->uid;
  QWidget *context = c->textContext();
  CuView title = ml(QStringLiteral("Unwrap the grid"));
  CuView text = ml(QStringLiteral("Do you want to unwrap this grid to recover text content?"));
  const bool yes = co_await cuQuestion(context, std::move(title), std::move(text));
  // The question stayed open for as long as the user liked: the block may have gone meanwhile.
  if (!yes || !s || !s->controller() || s->controller()->doc != doc) co_return;
  auto *l = static_cast<VxeLineUi *>(doc->lineByUid(uid));
  if (!l) co_return;
  l->opAttrSet(LineAttr::blk, Json(std::string()), doc->genUndoUid());
  // The line is no block now: its group builds its children as plain lines.
  if (VxeLineViewState *g = l->groupKey.current()) g->uiRefresh();
}
