#pragma once
// Boxes, code boxes, icon boxes, multi-stage blocks and mind maps, and the legacy box ("blk"
// "box") and multi-stage ("blk" "ms") lines of older notes.
//
// Boxes, code and icon boxes and multi-stage blocks are version-2 grid blocks with preset
// attributes (grid2_edit.h). A legacy box is a group parent holding its content lines; a legacy
// multi-stage block holds columns side by side, each a group parent with the placeholder "col"
// and no document positions. A mind map is a block line over the lines it shows.
//
// Every operation is edit records under one undo id (a fresh one when none is given): one undo
// takes back the whole command, and peers replay the same records.
#include <string>

#include "vxdoc/core/opt_int.h"

class VxeLine;

// ---- version-2 boxes

/// Wraps the line in a bordered, filled box; the block line.
VxeLine *boxSet(VxeLine *line, OptInt caret);
/// Wraps the line in a code box of the highlighter language `lang`; the wrapped line.
VxeLine *codeBoxSet(VxeLine *line, OptInt caret, const std::string &lang = "_auto", OptInt undoUid = {});
/// Wraps the line in a box of two parts side by side: a centred icon line on the left, the line
/// on the right. Answers the icon line.
VxeLine *iconBoxSet(VxeLine *line, OptInt caret);
/// Wraps the line in a block of two columns (a table of one row); the line, now in the first.
VxeLine *msSet(VxeLine *line, OptInt caret);
/// The block's fill type for the light or dark theme; a custom fill (2) without a colour gets
/// the default colour of that theme.
void opGridFillType(VxeLine *block, int type, bool dark);

// ---- legacy boxes and multi-stage lines

/// The nearest legacy box at or above the line (the sub-document root included).
VxeLine *boxGetRoot(VxeLine *line);
/// 1 + the number of legacy boxes above the line.
int boxLevel(const VxeLine *line);
/// On: wraps the line in a new legacy box and answers it. Off (on the box line): its lines take
/// its place and the box line goes; the box line is answered. Without `undo` the tree is changed
/// directly, for the load repair of a note not yet shown; otherwise through records under
/// `undoUid`.
VxeLine *boxSetLegacy(VxeLine *line, OptInt caret, bool on, bool undo = true, OptInt undoUid = {});
/// Takes a legacy multi-stage block apart: its columns take its place, as group lines with their
/// content lines below, and the block line goes. Throws std::runtime_error for a line that is no
/// multi-stage block with columns.
void msSetLegacy(VxeLine *block, OptInt caret, OptInt undoUid = {});
/// Makes the line a column of a legacy multi-stage block (a group parent 300 wide holding the
/// placeholder "col").
void msInit(VxeLine *line, OptInt undoUid);
/// The column that holds the line: the parent of the nearest line at or above whose
/// grandparent is a multi-stage block.
VxeLine *msGetCol(VxeLine *line);
/// The counted flags of a legacy multi-stage block: its columns take no positions.
void msPrepare(VxeLine *block);

// ---- mind maps

/// On: wraps the line in a new mind-map block and answers the block line. Off: the lines of the
/// mind map holding the line take its place, the block goes, and its former parent is answered
/// (std::runtime_error outside a mind map).
VxeLine *mindmapSet(VxeLine *line, OptInt caret, bool on);
/// Off inside a mind map, on outside.
VxeLine *mindmapToggle(VxeLine *line, OptInt caret);
VxeLine *mindmapGetRoot(VxeLine *line);
