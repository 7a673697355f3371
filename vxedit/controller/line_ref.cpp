#include "vxedit/controller/line_ref.h"

#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/lines/doc_ui.h"

VxeLineRef::VxeLineRef(VxeController *controller, VxeLine *line) {
  if (!controller || !line || !line->subDoc) return;
  controller_ = controller;
  subDocId_ = line->subDoc->id;
  uid_ = line->uid;
}

VxeLine *VxeLineRef::line() const {
  if (!controller_ || !controller_->doc) return nullptr;
  for (VxeSubDoc *sd : controller_->doc->allSubDocs())
    if (sd->id == subDocId_) return sd->lineByUid(uid_);
  return nullptr;
}
