#include "vxedit/blocks/mindmap.h"

#include "vxedit/blocks/pan_view.h"
#include "vxedit/items/click_guard.h"

std::unique_ptr<RenderBox> vxeMindmap(VxeLineUi *line, const VxeGroupEnv &env) {
  std::unique_ptr<RenderBox> tree;
  if (!line->children().empty()) {
    auto *root = static_cast<VxeLineUi *>(line->children().front());
    // Not keyed: the root's own group key belongs to where the line stands in the document.
    tree = std::make_unique<VxeGroup>(
        env, VxeGroupArgs{.line = root, .view = GroupView::rightTree, .keyed = false});
  }
  return preventEditClick(std::make_unique<VxePanView>(std::move(tree)));
}
