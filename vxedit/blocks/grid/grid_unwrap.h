#pragma once
// The message of a grid block that fails to build, and the way back to its text: a press on the
// message asks whether to unwrap the grid; on yes the block line's "blk" is cleared as one undo
// step, and its group shows the grid's lines as ordinary children.
#include <qcoro/qcorotask.h>

#include <memory>

class RenderBox;
class VxeLineUi;
class VxeScope;

std::unique_ptr<RenderBox> gridBrokenMessage(VxeScope *scope, VxeLineUi *line);

/// Asks, then unwraps on yes; nothing when the editor or the line has gone meanwhile.
QCoro::Task<> gridUnwrap(VxeScope *scope, VxeLineUi *line);
