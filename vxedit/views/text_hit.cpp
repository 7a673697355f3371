#include "vxedit/views/text_hit.h"

#include "vxedit/lines/editable_box.h"
#include "vxedit/views/gap.h"

namespace {
std::optional<TextPosition> editableAt(const HitTestResult &hit) {
  for (const HitTestEntry &e : hit.path())
    if (auto *box = dynamic_cast<RenderEditableProxyBox *>(e.box.get()))
      return box->getPositionForOffset(e.localPosition);
  return std::nullopt;
}

bool isEditable(RenderBox *b) {
  return dynamic_cast<RenderEditableProxyBox *>(b) != nullptr;
}
}  // namespace

std::optional<TextPosition> vxeTextPositionAt(RenderHost &host, QPointF hostPoint) {
  const HitTestResult hit = host.hitTest(hostPoint);
  if (const std::optional<QPointF> retry = gapRetryPoint(hit, isEditable))
    return editableAt(host.hitTest(*retry));
  return editableAt(hit);
}
