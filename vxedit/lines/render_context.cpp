#include "vxedit/lines/render_context.h"

#include <QTimer>

#include "vxedit/lines/editable_box.h"

VxeRenderContext::~VxeRenderContext() {
  dispose();
}

void VxeRenderContext::OrderedSet::add(RenderEditableProxyBox *b) {
  order.push_back(b);
  where[b] = std::prev(order.end());
}

bool VxeRenderContext::OrderedSet::remove(RenderEditableProxyBox *b) {
  auto it = where.find(b);
  if (it == where.end()) return false;
  order.erase(it->second);
  where.erase(it);
  return true;
}

void VxeRenderContext::addBox(RenderEditableProxyBox *box) {
  if (disposed_ || waiting_.contains(box)) return;
  laidOut_.remove(box);
  waiting_.add(box);
}

void VxeRenderContext::removeBox(RenderEditableProxyBox *box) {
  if (disposed_) return;
  waiting_.remove(box);
  laidOut_.remove(box);
  notifyListeners();
}

void VxeRenderContext::markDirty(RenderEditableProxyBox *box, bool dirty) {
  if (disposed_) return;
  OrderedSet &target = dirty ? waiting_ : laidOut_;
  if (target.contains(box)) return;
  (dirty ? laidOut_ : waiting_).remove(box);
  target.add(box);
  notifyListeners();
}

void VxeRenderContext::notifyListeners() {
  if (disposed_ || pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    pending_ = false;
    if (!disposed_) notify();
  });
}

void VxeRenderContext::dispose() {
  disposed_ = true;
  waiting_.clear();
  laidOut_.clear();
}

RenderEditableProxyBox *VxeRenderContext::boxForTextOffset(int offset) const {
  for (RenderEditableProxyBox *b : laidOut_.order)
    if (b->containsOffset(offset, false)) return b;
  return nullptr;
}

RenderEditableProxyBox *VxeRenderContext::boxForGlobalPoint(QPointF point) const {
  for (RenderEditableProxyBox *b : laidOut_.order)
    if (b->contains(b->hostToLocal(point))) return b;
  return nullptr;
}
