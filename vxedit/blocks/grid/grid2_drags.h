#pragma once
// The drags inside a version-2 grid block: a table's column border and row height, a
// division's divider, and the block's size handles.
//
// Each writes raw while the pointer moves and records its net change at the end under one undo
// id (GridAttrRecorder): one undo returns to the start, and peers receive the final values.
#include "vxedit/blocks/grid/grid_drag.h"

class VxeGrid2;
class VxeLine;
class VxeLineUi;

/// The border right of `header`'s column of `table` (fixed and flex columns, the table's width,
/// Alt and Ctrl as the controller's key state has them).
std::unique_ptr<GridDrag> grid2ColumnDrag(VxeGrid2 *block, VxeLineUi *table, VxeLine *header, QPointF global);
/// The separator under `cell`'s row (a merged cell spanning `mergeV` rows: its first row).
std::unique_ptr<GridDrag> grid2RowDrag(VxeGrid2 *block, VxeLineUi *table, VxeLine *cell, int mergeV,
                                       QPointF global);
/// The divider of a division node ("h" or "v").
std::unique_ptr<GridDrag> grid2DividerDrag(VxeGrid2 *block, VxeLineUi *division, QPointF global);
/// The block's right (`right`) or bottom size handle; within the root view's corner both.
std::unique_ptr<GridDrag> grid2SizeDrag(VxeGrid2 *block, bool right, QPointF global);
