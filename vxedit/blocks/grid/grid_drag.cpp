#include "vxedit/blocks/grid/grid_drag.h"

#include <cassert>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/view_api.h"

GridDragHost::~GridDragHost() {
  if (drag_) controlDrag(false);
}

void GridDragHost::controlDrag(bool on) {
  VxeScope *scope = on ? dragScope() : dragScope_;
  dragScope_ = on ? scope : nullptr;
  VxeOverlayView *overlay = scope && scope->controller() ? scope->controller()->selOverlay() : nullptr;
  if (!overlay) return;
  if (on) overlay->lineBtnHide();
  overlay->controlDrag = on;
  if (!on) overlay->lineBtnRefresh();
}

void GridDragHost::dragBegin(std::unique_ptr<GridDrag> drag) {
  if (!drag_) controlDrag(true);
  drag_ = std::move(drag);
  dragRebuild();
}

void GridDragHost::dragMove(QPointF global) {
  if (drag_) drag_->update(global);
}

void GridDragHost::dragFinish() {
  if (!drag_) return;
  std::unique_ptr<GridDrag> d = std::move(drag_);
  d->end();
  controlDrag(false);
  dragEnded();
}

void GridDragHost::handleEvent(const PointerEvent &e) {
  if (!drag_) return;
  if (e.kind == PointerKind::move) dragMove(e.position);
  if (e.kind == PointerKind::up || e.kind == PointerKind::cancel) dragFinish();
}

GridAttrRecorder::GridAttrRecorder(VxeLine *block) : version1_(block->attrGetStr(LineAttr::blk) == u"grid") {
  keep(block, 0);
}

GridAttrRecorder::GridAttrRecorder(const std::vector<VxeLine *> &lines) : version1_(false) {
  for (VxeLine *l : lines) kept_.push_back({l, l->attr()});
}

void GridAttrRecorder::restore() {
  for (const Kept &k : kept_)
    if (k.line->inTree() && k.line->attr() != k.attr) k.line->attrReplace(k.attr);
}

void GridAttrRecorder::keep(VxeLine *line, int depth) {
  kept_.push_back({line, line->attr()});
  for (VxeLine *c : line->children()) {
    const bool structure =
        version1_ ? depth < 2 && !c->children().empty() : !c->attrGetStr(LineAttr::gridTy).isEmpty();
    if (structure) keep(c, depth + 1);
  }
}

bool GridAttrRecorder::record() {
  qint64 undo = 0;
  for (const Kept &k : kept_) {
    if (!k.line->inTree()) continue;
    Json now = k.line->attr();
    if (now == k.attr) continue;
    if (undo == 0) undo = k.line->doc()->genUndoUid();
    k.line->attrReplace(k.attr);
    // One record per changed attribute; a line with a key this build does not name takes its
    // whole map in one record.
    bool full = false;
    std::vector<std::pair<const LineAttr *, Json>> sets;
    auto add = [&](const std::string &key, Json value) {
      try {
        sets.emplace_back(&LineAttr::fromStr(key), std::move(value));
      } catch (const std::exception &) {
        full = true;
      }
    };
    for (auto it = now.begin(); it != now.end(); ++it)
      if (!k.attr.contains(it.key()) || k.attr[it.key()] != it.value()) add(it.key(), it.value());
    for (auto it = k.attr.begin(); it != k.attr.end(); ++it) {
      if (now.contains(it.key())) continue;
      try {
        const LineAttr &a = LineAttr::fromStr(it.key());
        if (a.defaultValue)
          sets.emplace_back(&a, *a.defaultValue);
        else
          full = true;
      } catch (const std::exception &) {
        full = true;
      }
    }
    if (full) {
      k.line->opAttrSetFull(now, {}, undo);
    } else {
      for (auto &[a, v] : sets) k.line->opAttrSet(*a, v, undo);
    }
    assert(k.line->attr() == now);
  }
  return undo != 0;
}
