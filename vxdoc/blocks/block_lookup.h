#pragma once
// Lookups over any block kind that the editor's cell commands and toolbar ask of the caret's
// line.
class VxeLine;

/// The cell that holds the line in its innermost block (a paper, version-1 or version-2 grid);
/// none outside those. Throws std::runtime_error for a line of such a block that lies in no
/// cell (callers pass content lines).
VxeLine *cellGet(VxeLine *line);
/// What the alignment commands act on: the cell holding the line in a table, grid or paper
/// block (none for the block line and its direct children), the block itself for a code box
/// or a legacy box, none elsewhere. Throws std::runtime_error as `cellGet` does.
VxeLine *blockGetCell(VxeLine *line);
/// The toolbar's block page applies to the line: it lies in a block's cells (not a row or the
/// paper node) or anywhere in a version-2 grid, legacy multi-stage block, box or code box.
bool blockToolbar(VxeLine *line);
