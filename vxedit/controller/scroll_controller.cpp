#include "vxedit/controller/scroll_controller.h"

#include "vxedit/views/scroll_view.h"

double VxeScrollController::offset() const {
  return view_ ? view_->scrollOffset() : initialScrollOffset;
}

void VxeScrollController::jumpTo(double offset) {
  if (view_) view_->setScrollOffset(offset);
}
