#pragma once
// The counted flags of block structure. Rows, cells and divisions of a block take no document
// positions; the flag is not stored, so it is derived from the tree: after a load, and after
// every record that may change it (a line added, moved or deleted inside a block, a kind or a
// merge changed). A peer applying the same records derives the same flags.
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class VxeDoc;
class VxeLine;
class VxeSubDoc;
class CharOp;
struct CharOpResult;
struct DocChange;

/// Prepares one block line by its kind (a kind without structure: nothing).
void blockPrepare(VxeLine *block);
/// The line and its subtree count again, but for the structure of the blocks below it, which
/// are prepared again: for lines that leave a block or a hidden cell, and lines re-attached.
void blockCountedRestore(VxeLine *line);
/// After a record was applied: restores and prepares what the record may have changed
/// (`change`: what the record itself changed, apart from the records it issued).
void blockPrepareAfter(VxeSubDoc &sd, const CharOp &op, const CharOpResult &res, const DocChange &change);

/// While one is open on a sub-document, what `blockPrepareAfter` asks for waits and runs once
/// when the outermost one closes: a command of many records inside one table prepares the
/// table once instead of once per record. The flags come out as preparing after every record
/// gives them; in between, the structure the command adds may still count, so a command under
/// one reads no positions of the block it edits and runs no scripts before it is closed.
class BlockPrepareBatch {
 public:
  explicit BlockPrepareBatch(VxeSubDoc &sd);
  ~BlockPrepareBatch();
  BlockPrepareBatch(const BlockPrepareBatch &) = delete;
  BlockPrepareBatch &operator=(const BlockPrepareBatch &) = delete;

  /// `blockCountedRestore` of the line, when the batch closes.
  void restoreLater(VxeLine *line);
  /// `blockPrepare` of the block, when the batch closes.
  void prepareLater(VxeLine *block);

 private:
  VxeSubDoc &sd_;
  bool outer_;
  std::vector<VxeLine *> restores_;  // in the order the records asked
  std::vector<VxeLine *> blocks_;    // each once, in the order first asked
  std::unordered_set<VxeLine *> blockSet_;
};

/// A `BlockPrepareBatch` on every sub-document the document has when it opens: for replaying a
/// whole step (undo, redo, the records of another copy), whose records may touch several
/// sub-documents and whose table rows would otherwise prepare the table once per record.
/// The root's batch sits inside: an undo step in a note without extra sub-documents allocates
/// nothing for it. The root's closes first.
class DocPrepareBatch {
 public:
  explicit DocPrepareBatch(const VxeDoc &doc);
  DocPrepareBatch(const DocPrepareBatch &) = delete;
  DocPrepareBatch &operator=(const DocPrepareBatch &) = delete;

 private:
  std::vector<std::unique_ptr<BlockPrepareBatch>> others_;
  std::optional<BlockPrepareBatch> root_;
};
