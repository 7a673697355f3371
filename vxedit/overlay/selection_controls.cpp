#include "vxedit/overlay/selection_controls.h"

#include <algorithm>

#include "cobase/ml.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/overlay/selection_overlay.h"

MyTextSelectionControls &myTextSelectionControls() {
  static MyTextSelectionControls controls;
  return controls;
}

bool MyTextSelectionControls::canSelectAll(const VxeSelectionOverlay &d) const {
  if (!controller || !d.selectAllEnabled()) return false;
  const int n = int(controller->plainTextEditingValueFull().text.size());
  const TextSelection &s = controller->selection();
  return n > 0 && !(s.start() == 0 && s.end() == n);
}

std::optional<std::vector<VxeSelectionButton>> MyTextSelectionControls::buttons(
    const VxeSelectionOverlay &d, std::optional<bool> pasteable) const {
  if (d.pasteEnabled() && !pasteable) return std::nullopt;
  std::vector<VxeSelectionButton> out;
  if (d.cutEnabled()) out.push_back({ml("Cut"), VxeAction::clipCut});
  if (d.copyEnabled()) out.push_back({ml("Copy"), VxeAction::clipCopy});
  if (d.pasteEnabled() && *pasteable) out.push_back({ml("Paste"), VxeAction::clipPaste});
  if (canSelectAll(d)) out.push_back({ml("Select all"), VxeAction::selectAll});
  out.push_back({ml("LineCopy"), VxeAction::copyLine});
  return out;
}

void MyTextSelectionControls::press(VxeAction action, VxeSelectionOverlay &d, VxeViewContext context) {
  VxeController *c = controller;
  if (!c) return;
  if (action == VxeAction::selectAll) {
    c->updateSelection(TextSelection{0, c->doc->root()->totalLength()});
    return;
  }
  if (action == VxeAction::copyLine && !c->selection().isCollapsed())
    c->updateSelection(TextSelection::collapsed(c->selection().extent));
  c->handleAction(action, context);
  d.hideToolbar();
}

QPointF MyTextSelectionControls::toolbarPosition(QRectF r, qreal h, QPointF mid, QPointF p0, QPointF p1,
                                                 qreal topInset, qreal screenWidth, QSizeF size,
                                                 bool *above) {
  const bool fitsAbove = r.top() + p0.y() - h - topInset >= 60;
  if (above) *above = fitsAbove;
  const QPointF anchor(r.left() + mid.x(), fitsAbove ? r.top() + p0.y() - h - 8 : r.top() + p1.y() + 20);
  qreal x = anchor.x() - size.width() / 2;
  if (x < 8) x = 8;
  if (anchor.x() + size.width() / 2 > screenWidth - 8) x = screenWidth - 8 - size.width();
  const qreal y = fitsAbove ? std::max(topInset + 8, anchor.y() - size.height()) : anchor.y();
  return {x, y};
}

QSizeF MyTextSelectionControls::getHandleSize(qreal) {
  return {kHandleSize, kHandleSize};
}

QPointF MyTextSelectionControls::getHandleAnchor(VxeHandleType type, qreal) {
  switch (type) {
    case VxeHandleType::left:
      return {kHandleSize, 0};
    case VxeHandleType::right:
      return {0, 0};
    case VxeHandleType::collapsed:
      return {kHandleSize / 2, -4};
  }
  return {};
}
