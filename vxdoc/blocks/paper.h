#pragma once
// Paper blocks ("blk" "paper"): a rectangle divided into cells by nested divisions.
//
//   block     "cellW", "cellH" (the block's size); one node, its only child
//   cell      "paperTy" "c", a group parent; placeholder "c"; its children are content lines
//   division  "paperTy" "h" (parts one above the other) or "v" (side by side); placeholder
//             "h" or "v"; exactly two parts, each a cell or a division
//
// A part may carry "paperSize" (a fixed size along its division) or "paperFlex" (its share).
// The nodes take no document positions; the block line and the content lines do.
//
// Every operation is edit records under one undo id: one undo takes back the whole command.
#include "vxdoc/core/opt_int.h"

class VxeLine;

/// On: wraps the line in a new paper block of one cell and answers the line. Off (the line is
/// or lies in a paper block): the lines of every cell move to the block's place, the block is
/// deleted, and the first line moved is answered. Throws std::runtime_error off outside a
/// paper block.
VxeLine *paperSetOld(VxeLine *line, OptInt caret, bool on);
/// Splits the cell in two parts one above the other (H) or side by side (V): the first part
/// takes the cell's lines and the fixed size `size`, the second gets an empty line. Answers the
/// first content line of the first part. The editor passes half the cell's height or width.
VxeLine *paperDivH(VxeLine *cell, OptInt caret, int size = 100);
VxeLine *paperDivV(VxeLine *cell, OptInt caret, int size = 100);
/// Makes the node a cell; with `addLine` it gets a new empty line, which is answered, else its
/// first line.
VxeLine *paperCellInit(VxeLine *node, OptInt caret, qint64 undoUid, bool addLine);

/// The counted flags of a paper block: its nodes take no positions.
void paperPrepare(VxeLine *block);

/// The nearest paper block at or above the line.
VxeLine *paperGetRoot(VxeLine *line);
/// The nearest paper cell at or above the line (the sub-document root included).
VxeLine *paperCellGet(VxeLine *line);
/// The first content line of the block's first cell; none when a node has no child.
VxeLine *paperGetFirstLine(VxeLine *block);
/// The parent is a paper node: a content line of a cell, or a part of a division.
bool paperCellLine2(const VxeLine *line);
