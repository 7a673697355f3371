#include "vxdoc/records/undo_history.h"

#include "cobase/cl.h"

namespace {

const ClLogger kHistoryLog(QStringLiteral("undo"));

}  // namespace

UndoItem &UndoHistory::add(UndoItem item, bool toRedo) {
  std::deque<UndoItem> &list = toRedo ? redo : undo;
  kHistoryLog.d([&] {
    return QString(toRedo ? "    redoAdd[" : "    undoAdd[") + QString::number(list.size()) + "] - " +
           item.toString();
  });
  list.push_back(std::move(item));
  return list.back();
}

void UndoHistory::record(qint64 uid, OptInt caret, std::span<CharOp> inverses, size_t withoutCaret,
                         bool toRedo) {
  for (size_t i = 0; i < inverses.size(); ++i)
    add(UndoItem::charOp(uid, i < withoutCaret ? OptInt() : caret, std::move(inverses[i])), toRedo);
}

bool UndoHistory::continues(const std::deque<UndoItem> &list, OptInt stepUid) {
  return stepUid && *stepUid != -1 && !list.empty() && list.back().uid == stepUid;
}
