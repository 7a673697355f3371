#include "vxedit/views/line_place.h"

#include "vxedit/lines/doc_ui.h"
#include "vxedit/views/group.h"

namespace {
/// The top of the box on `key`, when one is laid out in `host`.
std::optional<qreal> keyTop(const VxeLineKey &key, const RenderHost *host) {
  VxeLineViewState *state = key.current();
  RenderBox *box = state ? state->renderBox() : nullptr;
  if (!box || box->host() != host) return std::nullopt;
  return box->localToHost({}).y();
}
}  // namespace

std::optional<qreal> lineTopInHost(VxeLineUi *line, const RenderHost *host) {
  if (!line || !host) return std::nullopt;
  if (std::optional<qreal> own = keyTop(line->lineKey, host)) return own;
  const qreal perLine = estimatedLineHeight(line->docUi());
  int between = 0;  // lines shown from the place of `cur` down to `line`
  for (VxeLineUi *cur = line;;) {
    if (std::optional<qreal> y = keyTop(cur->groupKey, host)) return *y + between * perLine;
    auto *parent = static_cast<VxeLineUi *>(cur->parent());
    if (!parent) return std::nullopt;
    const int index = cur->parentIndex();  // -1 for a description line, shown after the children
    if (index >= 0)
      if (auto *group = dynamic_cast<const VxeGroup *>(parent->groupKey.current()))
        if (std::optional<qreal> y = group->hiddenChildTop(index)) return *y + between * perLine;
    // From the parent's place: its own line, then its children before `cur`.
    between += (parent->textCounted() && parent->parent() ? 1 : 0) +
               (index >= 0 ? parent->childrenBefore(index).second : parent->childrenVisitCount());
    cur = parent;
  }
}
