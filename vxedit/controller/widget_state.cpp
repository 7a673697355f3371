#include "vxedit/controller/widget_state.h"

#include <algorithm>

#include "vxedit/controller/controller.h"
#include "vxedit/controller/tunnel.h"

VxeWidgetState::VxeWidgetState(VxeController *controller, VxeLine *line)
    : controller_(controller), line_(line) {
  if (controller_) controller_->floatingStates.push_back(this);
}

VxeWidgetState::~VxeWidgetState() {
  if (!controller_) return;
  auto &list = controller_->floatingStates;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void VxeWidgetState::doSecondaryLongPress() {
  if (controller_ && controller_->editMode().canEdit) VxeTunnel::g().showWidgetPanel(true, line_);
}
