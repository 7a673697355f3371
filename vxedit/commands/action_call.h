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
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/view_api.h"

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

/// Writes one of the switches undo leaves alone (folding, a check box's tick, a table or paper
/// kind, a fixed header, a paper cell's padding, a legacy table's column width): a record with undo id 0, so
/// that peers and the saved note get it while the undo and redo lists stay as they were; the note is marked
/// changed for the next save.
inline void attrSetWithoutUndo(VxeLine *line, const LineAttr &a, Json value) {
  line->opAttrSet(a, std::move(value), 0);
  line->subDoc->changeMark();
}

/// Runs `fn` once the document view has drawn its next frame (the next event-loop turn); the
/// call is dropped when `owner` is gone by then.
inline void vxeAfterFrame(QObject *owner, std::function<void()> fn) {
  QMetaObject::invokeMethod(owner, std::move(fn), Qt::QueuedConnection);
}
