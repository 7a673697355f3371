#include "vxedit/blocks/block_views.h"

#include "vxedit/blocks/grid/grid1_view.h"
#include "vxedit/blocks/grid/grid2_block.h"
#include "vxedit/blocks/mindmap.h"
#include "vxedit/blocks/paper.h"

VxeBlockFactory vxeBlockViews() {
  return [](VxeLineUi *line, const QString &kind, const VxeGroupEnv &env) -> std::unique_ptr<RenderBox> {
    if (kind == u"mindmap") return vxeMindmap(line, env);
    if (kind == u"paper") return vxePaper(line, env);
    if (kind == u"grid2") return vxeGrid2(line, env);
    if (kind == u"grid") return vxeGrid(line, env);
    return nullptr;
  };
}
