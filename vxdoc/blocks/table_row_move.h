#pragma once
// Moving a row of a version-2 table one place up or down, past the rows that vertical merges
// tie to its neighbour. A row moved into or out of the first place takes or gives the column
// widths, which sit on the first row's cells. Each move is one undo step of records.
class VxeLine;

/// Moves the row below the block of rows tied to the next one. False, and nothing changes, for
/// the last row, the last header row, or when the move is refused.
bool opRowMoveDown(VxeLine *row);
/// Moves the row above the block of rows tied to the previous one; when a vertical merge covers
/// both rows, the rows exchange their other cells instead. False, and nothing changes, for the
/// first row and for the row below a header.
bool opRowMoveUp(VxeLine *row);
