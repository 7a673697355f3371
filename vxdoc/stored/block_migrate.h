#pragma once
// Older block forms rewritten in place into version-2 grid blocks: the legacy table "tbl", the
// multi-stage columns "ms", the code box "code" and the box "box" (at load), and the version-1
// grid "grid" and the paper layout "paper" (on the editor's developer command). Direct tree
// changes: no records, no undo entries, nothing sent to other copies of the note.
class VxeLine;

/// Converts one block line and its subtree. A legacy kind first becomes a version-1 grid, which
/// then becomes a version-2 table, so "tbl", "ms", "code" and a "box" with lines end as grid2
/// blocks in one call; a paper block's root node takes the block line's place. Any other kind
/// is left alone. Throws std::runtime_error on a value of the wrong kind; the tree may then be
/// half converted, so callers that must keep the stored form restore it.
void migrateBlock(VxeLine *block);
