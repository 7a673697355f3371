#pragma once
// One entry of a document's undo or redo list.
//
// Most entries hold the inverse of an applied edit record; a few hold a snapshot of a line or
// of child lists, for changes made to the tree directly. Every entry carries the undo id of the
// user step that made it, so that one command undoes or redoes the whole step. The snapshot
// fields sit behind a pointer: a typing session fills the list with record entries only.
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "cobase/json.h"
#include "vxdoc/core/opt_int.h"
#include "vxdoc/records/char_op.h"

class VxeLine;

enum class UndoType : quint8 {
  charOp,
  line,
  newLine,
  tableNew,
  msSet,
  boxSet,
  groupMoveDown,
  widgetAdd,
  widgetRemove
};

/// "UndoType." followed by the value's name.
QString toString(UndoType type);

/// The fields of the snapshot kinds. The lines are the very objects that were taken out of the
/// tree; the document keeps them alive, so restoring puts them back.
struct UndoSnapshot {
  std::optional<bool> set;       // boxSet, msSet: the block was being set
  Json json;                     // line, newLine: the line's map without children (null: none)
  VxeLine *line = nullptr;       // the line the entry is about
  VxeLine *otherLine = nullptr;  // widget kinds: the floating line
  std::optional<std::vector<VxeLine *>> childrenCopy;        // the line's child list
  std::optional<std::vector<VxeLine *>> parentChildrenCopy;  // the parent's child list
};

class UndoItem {
 public:
  UndoType kind = UndoType::charOp;
  OptInt uid;                // undo id of the user step; none (or -1) groups the entry with nothing
  OptInt caret;              // document position of the caret to restore
  std::optional<CharOp> op;  // charOp: the record that undoes (on the redo list: redoes) the change

  UndoItem() = default;
  explicit UndoItem(UndoType kind) : kind(kind) {}
  UndoItem(const UndoItem &o);
  UndoItem &operator=(const UndoItem &o);
  UndoItem(UndoItem &&) noexcept = default;
  UndoItem &operator=(UndoItem &&) noexcept = default;

  /// A charOp entry.
  static UndoItem charOp(OptInt uid, OptInt caret, CharOp op);

  /// The snapshot fields; an empty set for record entries.
  const UndoSnapshot &snap() const;
  /// The snapshot fields for writing, created on first use.
  UndoSnapshot &snapMut();
  /// Heap bytes held beyond the entry itself (for memory accounting).
  size_t heapBytes() const;

  /// The kind's name and " - ", then "uid:", "json:" and "op:" parts for what is set, each
  /// ending in ","; the last character of the whole text is dropped. The snapshot and the
  /// record appear by their sizes where they hold the note's text ({"values": n}).
  QString toString() const;

 private:
  std::unique_ptr<UndoSnapshot> snap_;
};

/// The caret position to restore after one undo or redo.
struct ActionResult {
  OptInt offset;
};
