#pragma once
// Where a line stands in the cells of the older block kinds (version-1 grids and tables, paper
// blocks, multi-stage columns), as the line operations need to know it: a cell keeps at least
// one content line, so deleting the last one empties it instead.
class VxeLine;
class BlockType;

/// The line is of that block kind (attribute "blk").
bool blockIs(const VxeLine *line, const BlockType &kind);
/// The grandparent is a version-1 grid or table: the line is a cell.
bool gridIsCell(const VxeLine *line);
/// The great-grandparent is a version-1 grid: a content line directly in a cell.
bool gridIsCellLine(const VxeLine *line);
/// The great-grandparent is a version-1 table.
bool tableIsCellLine(const VxeLine *line);
/// The great-grandparent is a version-1 grid or table.
bool cellIsCellLine(const VxeLine *line);
/// The line's own "paperTy" is "c".
bool paperIsCell(const VxeLine *line);
/// The parent's "paperTy" is "c": a content line directly in a paper cell.
bool paperIsCellLine(const VxeLine *line);
/// The grandparent is a multi-stage block: a content line directly in a column.
bool msIsColLine(const VxeLine *line);
