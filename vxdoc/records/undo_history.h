#pragma once
// The undo and redo lists of a document, its undo ids, and the grouping of entries into user
// steps. The history only holds entries; applying them is the document's (undo.cpp).
#include <cstddef>
#include <deque>
#include <span>
#include <vector>

#include "vxdoc/records/undo_item.h"

class UndoHistory {
 public:
  std::deque<UndoItem> undo;  // newest last
  std::deque<UndoItem> redo;  // newest last
  qint64 idCnt = 1;           // the last undo id handed out

  /// The next undo id; the first is 2.
  qint64 genUid() { return ++idCnt; }
  /// Appends to the undo list, or with `toRedo` to the redo list (logged).
  UndoItem &add(UndoItem item, bool toRedo);
  /// The inverses of one applied record as entries of step `uid`, in their order; the first
  /// `withoutCaret` of them (those of the records it issued) get no caret.
  /// The records are moved out of `inverses`.
  void record(qint64 uid, OptInt caret, std::span<CharOp> inverses, size_t withoutCaret, bool toRedo);
  /// Whether the newest entry of `list` continues the step `stepUid` (an entry without an undo
  /// id, or with -1, is a step alone).
  static bool continues(const std::deque<UndoItem> &list, OptInt stepUid);
};
