#include "vxedit/field/field.h"

#include <QLabel>
#include <QVBoxLayout>

#include "render/focus_node.h"
#include "vxedit/controller/controller.h"
#include "vxedit/editor/editor.h"
#include "vxedit/field/text_controller.h"

VxeField::VxeField(Config config, QWidget *parent) : QWidget(parent), config_(std::move(config)) {
  Q_ASSERT(config_.controller && config_.focusNode);
  VxeTextController *c = config_.controller;
  c->lineBandShow = false;
  c->editToolUse = false;
  c->obscureText = config_.obscureText;
  if (!c->onEnter)
    c->onEnter = [this] {
      if (config_.onSubmitted) config_.onSubmitted(config_.controller->text());
    };

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  if (!config_.label.isEmpty()) column->addWidget(new QLabel(config_.label, this));
  frame_ = new QWidget(this);
  frame_->setObjectName("vxeFieldFrame");
  auto *inFrame = new QVBoxLayout(frame_);
  inFrame->setContentsMargins(4, 0, 4, 0);
  editor_ = new VxeEditor(VxeEditor::Config{.controller = c,
                                            .focusNode = config_.focusNode,
                                            .autofocus = config_.autofocus,
                                            .editMode = config_.editMode,
                                            .padding = QMarginsF(0, 6, 0, 6)},
                          frame_);
  editor_->setFixedHeight(kEditorHeight);
  inFrame->addWidget(editor_);
  column->addWidget(frame_);
  // The hint stands over the empty editor and lets the pointer through to it.
  hint_ = new QLabel(config_.hint, editor_);
  hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  hint_->setStyleSheet("color: gray");
  hint_->move(2, 4);
  takeNativeKeys();

  c->docChangeNoti.addListener(this, [this] { decorate(); });
  connect(config_.focusNode, &FocusNode::focusChanged, this, [this] { decorate(); });
  decorate();
}

void VxeField::takeNativeKeys() {
  // On the native path the keys reach the editor over the channel; the same keys arriving from
  // Qt are taken here so that neither the editor nor a parent node or the dialog acts on them a
  // second time (Enter would submit twice, Escape close the dialog under the typing).
  FocusNode *node = config_.focusNode;
  node->onKey = [c = config_.controller, own = std::move(node->onKey)](QKeyEvent *e) {
    const bool used = own && own(e);
    return used || c->useVx;
  };
}

VxeField::~VxeField() {
  // The editor goes first: it lets go of the controller, which its maker keeps.
  delete editor_;
  editor_ = nullptr;
}

bool VxeField::hintShown() const {
  return !hint_->isHidden();
}

void VxeField::decorate() {
  if (!editor_) return;
  focused_ = config_.focusNode->hasFocus();
  hint_->setVisible(config_.controller->text().isEmpty() && !config_.hint.isEmpty());
  frame_->setStyleSheet(focused_ ? "#vxeFieldFrame { border-bottom: 2px solid palette(highlight); }"
                                 : "#vxeFieldFrame { border-bottom: 1px solid gray; }");
}
