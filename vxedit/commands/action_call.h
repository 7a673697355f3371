#pragma once
// What one run of the command dispatcher carries from step to step and into the work it leaves
// for the next frame: the caller's view context, the focus line (replaced when the end-line rule
// inserts a line) and the step's undo id, taken from the document on first use so that every
// record of the command shares it.
#include <QMetaObject>
#include <QObject>
#include <functional>
#include <optional>

#include "vxdoc/core/doc.h"
#include "vxedit/controller/view_api.h"

class VxeLine;

struct VxeActionCall {
  VxeDoc *doc = nullptr;
  VxeViewContext context = nullptr;
  VxeLine *focus = nullptr;
  std::optional<qint64> undoUid;

  /// The step's undo id; the first call takes one from the document.
  qint64 undo() {
    if (!undoUid) undoUid = doc->genUndoUid();
    return *undoUid;
  }
};

/// Runs `fn` once the document view has drawn its next frame (the next event-loop turn); the
/// call is dropped when `owner` is gone by then.
inline void vxeAfterFrame(QObject *owner, std::function<void()> fn) {
  QMetaObject::invokeMethod(owner, std::move(fn), Qt::QueuedConnection);
}
