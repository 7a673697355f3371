#pragma once
// What one drag of a floating object changed, recorded at its end. While the pointer moves the
// object's attributes (and its parsed shapes) are written raw, as often as the pointer reports;
// `commit` then puts the line back to the attribute map it had at the press and writes the map
// it has now as one "attrSetFull" record under a fresh undo id (with the shapes written back
// into "widgetSvg" first when the object is a vector one). One undo thus returns the object to
// the press, peers and the stored note receive exactly the net change, and the note is marked
// changed. The settings panels record their writes the same way, for any line: a record that
// carries the whole map also carries keys no single attribute record may name (the dark twins).
#include <optional>

#include "cobase/json.h"
#include "vxdoc/core/line.h"

class VxeLineUi;

class FloatingDragRecord {
 public:
  /// Keeps `line`'s attribute map as it stands at the press.
  explicit FloatingDragRecord(VxeLineUi *line);
  VxeLineUi *line() const { return line_; }
  /// Records the change with `caret` as the place undo restores, under `undoUid` (none: a
  /// fresh one); false (nothing recorded, the note not marked) when the drag changed nothing or
  /// the line left the document.
  bool commit(OptInt caret, OptInt undoUid = {});

 private:
  VxeLineUi *line_;
  Json start_;
};
