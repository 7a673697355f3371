#include "vxedit/controller/scope.h"

#include <QWidget>

#include "coui/expand_resizer.h"
#include "render/focus_node.h"
#include "render/press_stamp.h"
#include "render/render_box.h"
#include "vxedit/controller/controller.h"

QString toString(FocusOwner v) {
  return v == FocusOwner::editor ? QStringLiteral("FocusOwner.editor") : QStringLiteral("FocusOwner.none");
}

void vxeInit() {
  expandResizerInit(&PressStamp::lastTaken, &PressStamp::take);
}

void MyValueNotifier::setValue(bool v) {
  if (v == value_) return;
  value_ = v;
  emit changed();
}

void MyValueNotifier::notiForce(bool) {
  if (value_) {
    emit changed();
    return;
  }
  setValue(true);
}

CursorTimer::CursorTimer() = default;

void CursorTimer::startOrStop(const FocusNode *node, bool selectionCollapsed) {
  const bool focused = node && node->hasFocus();
  if (focused && selectionCollapsed && !timer_) {
    start();
  } else if (timer_ && (!focused || !selectionCollapsed)) {
    stop();
  }
}

void CursorTimer::start() {
  visible.setValue(true);
  timer_ = std::make_unique<CoTimer>();
  QObject::connect(timer_.get(), &CoTimer::timeout, [this] { visible.setValue(!visible.value()); });
  timer_->start(kBlinkMs);
}

void CursorTimer::stop() {
  timer_.reset();
  visible.setValue(false);
}

VxeScope::VxeScope(VxeController *controller, FocusNode *focusNode, FocusNode *focusScope,
                   QObject *imageDelegate, VxeEditMode editMode)
    : focusScope_(focusScope), imageDelegate_(imageDelegate), editMode_(editMode) {
  setFocusNode(focusNode);
  setController(controller);
  init();
}

void VxeScope::init() {
  toolbarBuilder = std::make_unique<BasicToolbarBuilder>(*this);
}

VxeScope::~VxeScope() {
  QObject::disconnect(focusConn_);
  unlinkController();
}

namespace {
template <class Node, class Up>
VxeScope *scopeAbove(const Node *n, Up up) {
  for (; n; n = up(n))
    if (auto *access = dynamic_cast<const VxeScopeAccess *>(n)) return access->scope();
  Q_ASSERT_X(false, "VxeScope::of", "a view of an editor is built below its scope");
  return nullptr;
}
}  // namespace

VxeScope *VxeScope::of(const QWidget *context) {
  return scopeAbove(context, [](const QWidget *w) { return w->parentWidget(); });
}

VxeScope *VxeScope::of(const RenderBox *context) {
  return scopeAbove(context, [](const RenderBox *b) { return b->parent(); });
}

void VxeScope::unlinkController() {
  if (!controller_) return;
  if (controller_->scope == this) controller_->scope = nullptr;
  if (controller_->doc && controller_->doc->scope == this) controller_->doc->scope = nullptr;
  controller_ = nullptr;
}

void VxeScope::setController(VxeController *c) {
  if (c == controller_) return;
  unlinkController();
  controller_ = c;
  if (!c) return;
  c->scope = this;
  if (c->doc) c->doc->scope = this;
}

void VxeScope::setFocusNode(FocusNode *node) {
  if (node == focusNode_) return;
  QObject::disconnect(focusConn_);
  focusNode_ = node;
  if (node) focusConn_ = connect(node, &FocusNode::focusChanged, this, &VxeScope::onFocusChange);
  notifier.notify();
}

void VxeScope::setEditMode(const VxeEditMode &mode) {
  if (mode == editMode_) return;
  editMode_ = mode;
  notifier.notify();
}

FocusOwner VxeScope::focusOwner() const {
  return focusNode_ && focusNode_->hasFocus() ? FocusOwner::editor : FocusOwner::none;
}

void VxeScope::onFocusChange() {
  if (controller_ && controller_->operMode == VxeOperMode::single)
    controller_->notiLineRefresh(controller_->focus().line);
  if (editMode_.canSelect) notifier.notify();
}

void VxeScope::onUpdateSelection(bool notify) {
  cursorTimer.updateValueForce();
  if (notify) {
    notifier.notify();
    keyboardShow(true);
  }
  if (!controller_) return;
  const TextSelection &sel = controller_->selection();
  VxeOverlayView *overlay = selectionKey.current();
  if (overlay && sel.isCollapsed() && overlay->editToolOffset() != std::optional<int>(sel.extent))
    overlay->editToolHide();
}

void VxeScope::keyboardShow(bool show) {
  if (show == keyboardShown) return;
  keyboardShown = show;
  if (VxeDocView *view = textKey.current()) view->inputConnectionOpen(show);
  if (controller_) {
    ++controller_->keyboardCount;
    controller_->keyboardNoti.notify();
  }
}
