// Applying an edit record to a document: the one function that changes the document for a
// record (`charOpApply`); recording its inverses, reporting it and replaying it elsewhere are
// the callers' (VxeDoc::charOpDo, the undo history, the replay twin).
//
// Every record is checked whole before anything changes: a record names lines by uid, and a
// peer's record may name a line that a local edit has just deleted. A record that fails the
// check throws and leaves the document as it was. Records that applying a record issues itself
// (children handed over, a fold state reset) are applied here too and listed in the result, so
// the caller records and reports them with the record.
#include "vxdoc/records/char_op_applier.h"

using namespace charop_apply;

CharOpApplied charOpApply(VxeDoc &doc, CharOp &op, bool exactInverses) {
  CharOpApplied out;
  VxeSubDoc *sd = doc.subDocGet(op.sid);
  Applier main(doc, *sd, op, out, out.result, exactInverses);
  Inverses own = main.run();
  main.finish(!own.empty());
  out.issuedInverses = out.inverses.size();
  for (CharOp &i : own) out.inverses.push_back(std::move(i));
  return out;
}
