#pragma once
// What the line geometry and the floating objects ask of the block views (version-2 grids and
// tables, paper cells), found through a line's block key. Those views implement these.
#include "vxedit/lines/doc_ui.h"

/// The view state of a version-2 table: its rows and cells and their resizing.
class VxeGridTableState : public VxeLineViewState {
 public:
  /// Highlights `cell` (a cell of the table, or none) and shows it; display state only.
  virtual void setHiLine(VxeLineUi *cell) = 0;
};

/// The view state of one paper cell, on the cell line's block key.
class VxePaperCellState : public VxeLineViewState {};

/// The view state of a version-2 grid block.
class VxeGrid2State : public VxeLineViewState {
 public:
  /// The laid-out box of the grid's root node view; null while it has none.
  virtual RenderBox *rootBox() const = 0;
  /// The state of the root node when that node is a table; null otherwise.
  virtual VxeGridTableState *rootState() const = 0;
  /// Highlights `part` (a part of one of the block's divisions, or none) and shows it; display
  /// state only.
  virtual void setHiPart(const VxeLine *part) = 0;
};

/// A block view with margin and padding handles, which the settings command toggles: the
/// block's margin handles while the caret is on the block line, the padding handles of the
/// caret's cell while it is inside the block.
class VxeBlockHandles {
 public:
  virtual ~VxeBlockHandles() = default;
  virtual void marginToggle() = 0;
  virtual void paddingToggle() = 0;
};
