#include "render/focus_node.h"

#include "render/render_host.h"

FocusNode::~FocusNode() {
  unfocus();
}

RenderHost *FocusNode::host() const {
  return host_;
}

void FocusNode::requestFocus(RenderHost *host) {
  if (host) host->setFocusNode(this);
}

void FocusNode::unfocus() {
  if (host_ && host_->focusNode() == this) host_->setFocusNode(nullptr);
}

bool FocusNode::hasFocus() const {
  return host_ && host_->focusNode() == this && host_->hasFocus();
}

void FocusNode::notifyFocus(bool focused) {
  if (onFocusChange) onFocusChange(focused);
  emit focusChanged(focused);
}
