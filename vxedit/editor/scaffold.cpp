#include "vxedit/editor/scaffold.h"

#include <QVBoxLayout>

#include "vxedit/controller/controller.h"

VxeScaffold::VxeScaffold(QWidget *body, VxeController *controller, WrapBuilder wrap, QWidget *parent)
    : QWidget(parent), body_(body), controller_(controller) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->addWidget(wrap ? wrap(body) : body, 1);
}

VxeScaffold::~VxeScaffold() {
  // One at a time: deleting an editor may take a slot's view out of this widget.
  while (auto *child = findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) delete child;
}

VxeScaffold *VxeScaffold::of(const QWidget *context) {
  for (const QWidget *w = context ? context->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto *s = qobject_cast<VxeScaffold *>(const_cast<QWidget *>(w))) return s;
  return nullptr;
}

void VxeScaffold::mobileToolbarShow(VxeSlotBuilder builder) {
  toolbar_ = std::move(builder);
  ++revision_;
  rebuildToolbarSlot();
}

void VxeScaffold::mobileToolbarHide(const VxeSlotBuilder &builder) {
  if (!toolbar_ || !(toolbar_ == builder)) return;
  toolbar_ = {};
  ++revision_;
  rebuildToolbarSlot();
}

void VxeScaffold::searchBarShow(VxeSlotBuilder builder) {
  search_ = std::move(builder);
  rebuildSearchSlot();
}

void VxeScaffold::searchBarHide() {
  search_ = {};
  rebuildSearchSlot();
}

namespace {
// A slot's view may be the one whose button asked for the change; it goes after the press.
void retire(QPointer<QWidget> &view) {
  if (view) {
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
  }
  view = nullptr;
}
}  // namespace

void VxeScaffold::rebuildToolbarSlot() {
  retire(toolbarView_);
  if (toolbar_ && !(controller_ && controller_->capturing)) {
    toolbarView_ = toolbar_.build();
    layout_->insertWidget(1, toolbarView_);
  }
}

void VxeScaffold::rebuildSearchSlot() {
  retire(searchView_);
  if (search_) {
    searchView_ = search_.build();
    layout_->addWidget(searchView_);
  }
}
