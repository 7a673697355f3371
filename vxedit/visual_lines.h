#pragma once
// Which laid-out row of a line holds an offset. The paragraph view answers it from its text
// layout; until a line has one, every line is one row.
#include "vxedit/selection.h"

class VxeLine;

class VxeVisualLines {
 public:
  virtual ~VxeVisualLines() = default;
  /// The row of `line` that holds `offset`, in the line's own offsets.
  virtual TextRange lineAt(VxeLine *line, int offset, TextAffinity affinity) = 0;
};

/// One row per line: the whole content.
class VxeOneRowPerLine : public VxeVisualLines {
 public:
  TextRange lineAt(VxeLine *line, int offset, TextAffinity affinity) override;
};
