#include "vxedit/settings/setting_panel.h"

#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/settings/paper_setting.h"

VxeLine *settingPanelBlock(VxeScope *scope) {
  VxeController *c = scope ? scope->controller() : nullptr;
  VxeLine *focus = c ? c->getFocusLine().line : nullptr;
  // The nearest block decides: a grid or a code box in a paper cell has settings of its own.
  VxeLine *block = focus ? blockGetRoot(focus) : nullptr;
  return block && blockIs(block, BlockType::paper) ? block : nullptr;
}

QWidget *settingPanelBuild(VxeScope *scope) {
  VxeLine *block = settingPanelBlock(scope);
  if (!block) return nullptr;
  if (blockIs(block, BlockType::paper)) return new PaperSetting(scope, static_cast<VxeLineUi *>(block));
  return nullptr;
}
