#pragma once
// Attribute writes of the grid operations, for the grid files only: through an attribute
// record under the step's undo id, or, given none, directly (a live drag).
#include "cobase/json.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"

namespace grid2rec {

inline void attrSet(VxeLine *l, const LineAttr &a, Json v, OptInt undoUid) {
  if (undoUid)
    l->opAttrSet(a, std::move(v), undoUid);
  else
    l->attrSetValue(a, std::move(v));
}

/// Asks the note layer to run the line's scripts; no undo entry.
inline void scriptRun(VxeLine *l) {
  CharOp op = CharOp::scriptRun(l->subDoc->id, l->uid);
  l->doc()->charOpDo(OpFrom::local(), op, {}, 0);
}

}  // namespace grid2rec
