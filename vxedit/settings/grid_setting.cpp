// The legacy grid section of the cell settings panel: the grid's box style, layout flags,
// caption and header row, and the fill and code highlighting of the focus line's cell.
#include <QVBoxLayout>

#include "cobase/ml.h"
#include "vxdoc/blocks/grid1.h"
#include "vxdoc/core/content.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/settings/cell_setting.h"

void CellSetting::buildForGrid(QVBoxLayout *list) {
  VxeLine *blk = block();
  const qint64 caret = controller_->selection().extent;
  heading(list, ml(QStringLiteral("Grid Setting")));
  // The fill kind is written as a record like every other setting, so that it is saved, undone
  // and sent to peers.
  boxStyleRows(list, blk, ml(QStringLiteral("Auto color for box")), bd, [](VxeLine *target, int type) {
    attrWrite(target, themed(LineAttr::blockFillTy, LineAttr::blockFillTyDark), type,
              target->doc()->genUndoUid());
  });
  flagRow(list, ml(QStringLiteral("Fill horizontally")), blk, LineAttr::fillH);

  // The caption is the grid's last child when that one has no children (rows have cells).
  const bool hasDesc = blk->last() && blk->last()->childrenCount() == 0;
  checkRow(list, ml(QStringLiteral("Use Description Line")), hasDesc, [this, blk, caret](bool on) {
    act([&](qint64 u) {
      if (on) {
        VxeLine *desc = blk->opAddLine(true, caret, u);
        desc->opAddObjs(0, Content{CNode(QStringLiteral("desc"))}, caret, u);
        attrWrite(desc, LineAttr::ha, "c", u);
      } else if (blk->last()) {
        blk->last()->opDelLine(caret, u);
      }
    });
  });
  flagRow(list, ml(QStringLiteral("Mark Even Rows")), blk, LineAttr::gridEvenRow);
  flagRow(list, ml(QStringLiteral("Show Vertical Separator")), blk, LineAttr::gridSepV);
  flagRow(list, ml(QStringLiteral("Show Horizontal Separator")), blk, LineAttr::gridSepH);
  const bool headerOn = blk->attrGetInt(LineAttr::gridHeader) == 1;
  checkRow(list, ml(QStringLiteral("Use Header Row")), headerOn, [this, blk](bool on) {
    act([&](qint64 u) { attrWrite(blk, LineAttr::gridHeader, on ? 1 : 0, u); });
  });
  headerStyleRows(list, blk, headerOn);

  // The caption line lies in no cell: it has no cell rows.
  if (VxeLine *cell = gridCellGet(line_)) cellRows(list, QStringLiteral("Cell setting"), cell, {cell}, false);
}
