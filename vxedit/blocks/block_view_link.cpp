#include "vxedit/blocks/block_view_link.h"

#include "render/render_host.h"
#include "vxedit/lines/doc_ui.h"

BlockViewLink::BlockViewLink(VxeLineUi *line, VxeLineViewState *view) : line_(line), view_(view) {
  line_->blockKey->attach(view_);
}

BlockViewLink::~BlockViewLink() {
  *alive_ = false;
  line_->blockKey->detach(view_);
}

void BlockViewLink::updateTwice() {
  view_->uiRefresh();
  RenderBox *box = view_->renderBox();
  RenderHost *host = box ? box->host() : nullptr;
  if (queued_ || !host) return;
  queued_ = true;
  host->addPostFrameCallback([this, alive = alive_] {
    if (!*alive) return;
    queued_ = false;
    view_->uiRefresh();
  });
}
