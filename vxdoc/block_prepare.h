#pragma once
// The counted flags of block structure. Rows, cells and divisions of a block take no document
// positions; the flag is not stored, so it is derived from the tree: after a load, and after
// every record that may change it (a line added, moved or deleted inside a block, a kind or a
// merge changed). A peer applying the same records derives the same flags.
class VxeLine;
class VxeSubDoc;
class CharOp;
struct CharOpResult;

/// Prepares one block line by its kind (a kind without structure: nothing).
void blockPrepare(VxeLine *block);
/// The line and its subtree count again, but for the structure of the blocks below it, which
/// are prepared again: for lines that leave a block or a hidden cell, and lines re-attached.
void blockCountedRestore(VxeLine *line);
/// After a record was applied: restores and prepares what the record may have changed.
void blockPrepareAfter(VxeSubDoc &sd, const CharOp &op, const CharOpResult &res);
