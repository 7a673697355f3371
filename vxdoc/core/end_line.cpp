// The end line: the empty line a sub-document keeps after its last real line, so that there is
// always a place to click and type below the content.
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"
#include "vxdoc/stored/json_depth.h"

namespace {

bool isEndLineShape(const VxeLine *root) {
  const VxeLine *last = root->last();
  return root->childrenCount() > 1 && last->children().empty() && last->length() == 0;
}

}  // namespace

VxeLine *VxeSubDoc::endLineGet() const {
  if (!useEndLine || !isEndLineShape(root)) return nullptr;
  return root->last();
}

VxeLine *VxeSubDoc::endLineCorrect() {
  return endLineEnsure(true);
}

VxeLine *VxeSubDoc::endLineEnsure(bool byRecord) {
  if (!useEndLine || root->children().empty()) return nullptr;
  if (isEndLineShape(root)) {
    endLine = root->last();
    return nullptr;
  }
  if (uidCnt >= kMaxId) return nullptr;  // no uid left for it: the note still loads and edits
  // Undo id 0: the end line is part of no user step; undoing the step that made it necessary
  // leaves it, as a reload would add it again.
  endLine = byRecord ? root->opAddLine(true, OptInt(), 0) : root->lineAdd(true);
  return endLine;
}

void VxeSubDoc::endLineRemove() {
  if (!useEndLine) return;
  VxeLine *last = root->lineLast();
  if (last == root || last->parent() != root || !last->isEmpty()) return;
  last->remove();
  if (endLine == last) endLine = nullptr;
}
