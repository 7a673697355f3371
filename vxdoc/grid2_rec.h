#pragma once
// The records the grid operations are made of, for the grid files only. Each applies one edit
// record as the local user through VxeDoc::charOpDo under the step's undo id, so that one undo
// takes back a whole grid command and a peer replaying the records builds the same grid.
#include <QString>

#include "cobase/json.h"
#include "vxdoc/char_op.h"
#include "vxdoc/doc.h"
#include "vxdoc/line.h"
#include "vxdoc/sub_doc.h"

namespace grid2rec {

inline qint64 sid(const VxeLine *l) { return l->subDoc->id; }

inline CharOpResult apply(VxeLine *l, CharOp op, OptInt caret, OptInt undoUid) {
  return l->doc()->charOpDo(OpFrom::local(), op, caret, undoUid);
}

/// The character id standing at `offset` (-1: the end of the line).
inline qint64 charIdAt(const VxeLine *l, int offset) {
  return offset >= 0 && offset < int(l->ids().size()) ? l->ids()[offset] : -1;
}

inline qint64 firstCharId(const VxeLine *l) { return charIdAt(l, 0); }

/// Sets an attribute; with no undo id it is written directly (a live drag), without a record.
inline void attrSet(VxeLine *l, const LineAttr &a, Json v, OptInt undoUid) {
  if (!undoUid) {
    l->attrSetValue(a, std::move(v));
    return;
  }
  apply(l, CharOp::attrSet(sid(l), l->uid, -1, a, std::move(v)), {}, undoUid);
}

inline void attrSetFull(VxeLine *l, Json map, OptInt caret, OptInt undoUid) {
  apply(l, CharOp::attrSetFull(sid(l), l->uid, -1, std::move(map)), caret, undoUid);
}

/// A new empty line under `parent` at `pos` (-1 appends), or its description line.
inline VxeLine *addLine(VxeLine *parent, bool isPara, OptInt caret, OptInt undoUid, int pos = -1,
                        LineType type = LineType::normal) {
  return apply(parent, CharOp::addLine(sid(parent), {}, -1, parent->uid, pos, isPara, std::nullopt, type), caret,
               undoUid)
      .addedLine;
}

inline void addText(VxeLine *l, int offset, const QString &text, OptInt caret, OptInt undoUid) {
  apply(l, CharOp::add(sid(l), l->uid, charIdAt(l, offset), Content{CNode(text)}, std::nullopt, true), caret,
        undoUid);
}

/// Removes the whole content of the line.
inline void clear(VxeLine *l, OptInt caret, OptInt undoUid) {
  if (l->length() > 0) apply(l, CharOp::del(sid(l), l->uid, -1, l->length()), caret, undoUid);
}

/// Moves `len` children from `start` (-1: all from there) under `to` at `pos` (none appends);
/// the number moved.
inline int give(VxeLine *from, VxeLine *to, OptInt undoUid, int start = 0, int len = -1, OptInt pos = {}) {
  int n = from->childrenCount();
  if (len < 0) len = n - start;
  len = std::min(len, n - start);
  if (start < 0 || len <= 0) return 0;
  std::vector<qint64> uids;
  for (int i = start; i < start + len; ++i) uids.push_back(from->children()[i]->uid);
  apply(from, CharOp::giveChildren(sid(from), from->uid, firstCharId(from), to->uid, pos, std::move(uids)), {},
        undoUid);
  return len;
}

inline void changeParent(VxeLine *l, VxeLine *parent, OptInt undoUid, OptInt pos = {}) {
  apply(l, CharOp::giveChildren(sid(l), l->uid, firstCharId(l), parent->uid, pos, {l->uid}), {}, undoUid);
}

inline CharOpResult delLine(VxeLine *l, bool full, OptInt caret, OptInt undoUid, LineType type = LineType::normal) {
  return apply(l, CharOp::delLine(sid(l), l->uid, full, type), caret, undoUid);
}

/// Asks the note layer to run the line's scripts; no undo entry.
inline void scriptRun(VxeLine *l) { apply(l, CharOp::scriptRun(sid(l), l->uid), {}, 0); }

}  // namespace grid2rec
