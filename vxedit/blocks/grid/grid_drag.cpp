#include "vxedit/blocks/grid/grid_drag.h"

void GridDragHost::dragBegin(std::unique_ptr<GridDrag> drag) {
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
  dragEnded();
}

void GridDragHost::handleEvent(const PointerEvent &e) {
  if (!drag_) return;
  if (e.kind == PointerKind::move) dragMove(e.position);
  if (e.kind == PointerKind::up || e.kind == PointerKind::cancel) dragFinish();
}
