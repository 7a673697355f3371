#include "vxedit/overlay/selection_handle.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include "render/render_host.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/editable_box.h"
#include "vxedit/overlay/selection_overlay.h"

VxeSelectionHandle::VxeSelectionHandle(VxeSelectionOverlay *overlay, bool atEnd)
    : overlay_(overlay), atEnd_(atEnd) {
  setHitBehavior(HitBehavior::opaque);
}

void VxeSelectionHandle::performLayout() {
  setSize(constraints().constrain({kTouchSize, kTouchSize}));
}

void VxeSelectionHandle::place(std::optional<QPointF> point) {
  shown_ = point.has_value();
  if (!point) return;
  // The drop's box stands on the point by its anchor; the touch square shares its centre.
  const qreal k = MyTextSelectionControls::kHandleSize;
  const QPointF boxTopLeft = *point - MyTextSelectionControls::getHandleAnchor(type(), 0);
  const qreal pad = (kTouchSize - k) / 2;
  setOffset(boxTopLeft - QPointF(pad, pad));
}

void VxeSelectionHandle::paint(QPainter &p, QPointF offset) {
  if (!shown_) return;
  const qreal k = MyTextSelectionControls::kHandleSize;
  const qreal pad = (kTouchSize - k) / 2;
  // A circle with a square over its top-left quarter: a drop pointing at the top-left corner,
  // turned a quarter for the left handle.
  QPainterPath drop;
  drop.addEllipse(QRectF(0, 0, k, k));
  drop.addRect(QRectF(0, 0, k / 2, k / 2));
  drop.setFillRule(Qt::WindingFill);
  QTransform t;
  t.translate(offset.x() + pad + k / 2, offset.y() + pad + k / 2);
  if (type() == VxeHandleType::left) t.rotate(90);
  t.translate(-k / 2, -k / 2);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(t.map(drop), host() ? host()->palette().color(QPalette::Highlight) : QColor(Qt::blue));
  p.restore();
}

void VxeSelectionHandle::handleEvent(const PointerEvent &e) {
  if (!host()) return;
  const QPointF global = host()->mapToGlobal(e.position);
  VxeController *c = overlay_->scope()->controller();
  switch (e.kind) {
    case PointerKind::down: {
      const TextSelection &s = c->selection();
      dragBox_ = overlay_->scope()->renderContext.boxForTextOffset(atEnd_ ? s.end() : s.start());
      dragPos_ = lastGlobal_ = global;
      overlay_->setMovePos(global);
      overlay_->setHandleDrag(true);
      break;
    }
    case PointerKind::move:
      if (dragPos_) dragTo(global);
      break;
    case PointerKind::up:
    case PointerKind::cancel:
      dragPos_.reset();
      lastGlobal_.reset();
      overlay_->setMovePos(std::nullopt);
      break;
    default:
      break;
  }
}

void VxeSelectionHandle::dragTo(QPointF global) {
  VxeController *c = overlay_->scope()->controller();
  overlay_->setMovePos(global);
  *dragPos_ += global - *lastGlobal_;
  lastGlobal_ = global;
  const QPointF hostPoint = host()->mapFromGlobal(*dragPos_);
  VxeRenderContext &lines = overlay_->scope()->renderContext;
  if (RenderEditableProxyBox *over = lines.boxForGlobalPoint(hostPoint)) dragBox_ = over;
  if (!dragBox_) {
    const TextSelection &now = c->selection();
    dragBox_ = lines.boxForTextOffset(atEnd_ ? now.end() : now.start());
  }
  RenderEditableProxyBox *box = dragBox_.get();
  if (!box || box->host() != host()) return;
  QPointF local = box->hostToLocal(hostPoint);
  // Off every line: the line the drag is in, at its top or bottom row, at the finger's x.
  if (!box->contains(local)) local.setY(local.y() > 0 ? box->size().height() - 1 : 0);
  const TextPosition at = box->getPositionForOffset(local);
  const TextSelection &s = c->selection();
  const TextSelection next = atEnd_ ? TextSelection{s.start(), at.offset, at.affinity, false}
                                    : TextSelection{at.offset, s.end(), at.affinity, false};
  if (next.base >= next.extent || next == s) return;
  c->updateSelection(next);
}
