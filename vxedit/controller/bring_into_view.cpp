// Bringing the caret into view after a selection change, and the auto-scroll of a range
// that is dragged near an edge of the view.
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"

void VxeController::bringTimerCancel() {
  if (bringTimer_) bringTimer_->stop();
  bringTarget_ = nullptr;
  bringRestart_ = false;
}

void VxeController::focusBringIntoView(int offset) {
  if (operMode == VxeOperMode::single || !bringIntoViewUse) return;
  bringTarget_ = nullptr;
  bringCount_ = 0;
  bringOffset_ = offset;
  if (!bringTimer_) {
    bringTimer_ = std::make_unique<CoTimer>();
    connect(bringTimer_.get(), &CoTimer::timeout, this, [this] { bringTick(); });
  }
  // Rearming a running timer on every caret move costs more than the move itself: the running
  // one goes on, and its next tick only marks the restart, so the polling still begins a whole
  // period after the latest move.
  if (bringTimer_->isActive()) {
    bringRestart_ = true;
    return;
  }
  bringTimer_->start(interfaceMode == InterfaceMode::touch ? kBringTouchMs : kBringMouseMs);
}

void VxeController::bringFinish(VxeLine *target) {
  VxeDocView *view = docView();
  if (!view || !view->lineViewMounted(target)) {
    notiLineView();
    return bringTimerCancel();
  }
  if (!view->paraMounted(target)) return bringTimerCancel();
  view->bringIntoView(target, target->docOffset() + bringOffset_, kBringMargin);
  notiLineView();
  bringTimerCancel();
}

void VxeController::bringTick() {
  if (bringRestart_) {
    bringRestart_ = false;
    return;
  }
  if (bringBusy_) return;
  bringBusy_ = true;
  struct Release {
    bool &busy;
    ~Release() { busy = false; }
  } release{bringBusy_};
  if (++bringCount_ > kBringMaxTicks) {
    logger.w(QStringLiteral("over cnt"));
    notiLineView();
    return bringTimerCancel();
  }
  const bool touch = interfaceMode == InterfaceMode::touch;
  if (touch && scope && scope->focusOwner() == FocusOwner::editor && !scope->keyboardShown) return;
  if (!bringTarget_) bringTarget_ = focus().line;
  VxeLine *target = bringTarget_;
  VxeDocView *view = docView();
  if (!target || !view) return bringTimerCancel();
  if (!view->lineViewMounted(target)) {
    view->groupShow(target);
    return;
  }
  if (touch) {
    // Waits for the soft keyboard to settle; no tick runs meanwhile.
    bringTimer_->stop();
    CoTimer::singleShot(70, this, [this, target] {
      if (bringTarget_ == target) bringFinish(target);
    });
    return;
  }
  bringFinish(target);
}

void VxeController::selectionScrollDo() {
  if (selection_.isCollapsed()) {
    selectionScrollTimer_.reset();
    return;
  }
  if (noScroll) return;
  VxeOverlayView *overlay = selOverlay();
  VxeDocView *view = docView();
  const std::optional<QPointF> pointer = overlay ? overlay->movePos() : std::nullopt;
  if (!pointer || !view) return;
  const QRectF area = overlay->globalRect();
  const double y = pointer->y() - area.top();
  const double now = view->scrollOffset();
  double target;
  if (y < kAutoScrollEdge && now > 0)
    target = now - kAutoScrollEdge;
  else if (y > area.height() - kAutoScrollEdge)
    target = now + kAutoScrollEdge;
  else
    return;
  view->animateScrollTo(target, 100);
  CoTimer::singleShot(200, this, [this] {
    if (VxeDocView *v = docView()) v->dragUpdateToPointer();
  });
}
