#pragma once
// Applying one edit record to a document, apart from recording it.
#include <cstddef>
#include <vector>

#include "vxdoc/core/inline_vector.h"
#include "vxdoc/records/char_op.h"
#include "vxdoc/records/doc_change.h"

class VxeDoc;

/// What applying one record did.
struct CharOpApplied {
  CharOpResult result;
  /// What the record and the records it issued changed.
  DocChange change;
  /// The records the record issued itself (children handed over, a fold reset), in the order
  /// they were applied; they are reported and recorded with it.
  std::vector<CharOp> issued;
  /// The inverse records, in the order they go on the undo list: those of the issued records
  /// first (`issuedInverses` of them), the record's own last. Empty: nothing changed. Most
  /// records have one, which stays inside the result: a keystroke allocates no list for it.
  InlineVector<CharOp> inverses;
  size_t issuedInverses = 0;
};

/// Applies `op` and the records it issues to `doc`, and returns the inverses and what changed.
/// Nothing is recorded and no record is reported (line notices are sent). addLine and sepLine
/// write the new line's uid into `op`, an add without ids its fresh ids, a join the line it
/// joined into, so that a replay of `op` does the same. A record that does not fit the document
/// throws std::runtime_error naming its kind, and the document is left as it was; an add or del
/// on a missing line changes nothing. Without `exactInverses` (a peer's record, or one that no
/// undo keeps) the inverses need not give back the markers and runs exactly, and the content
/// they would take that from is not copied.
CharOpApplied charOpApply(VxeDoc &doc, CharOp &op, bool exactInverses);
