#pragma once
// The structure trees of a version-2 grid block for its settings panel: the division tree (each
// division's separator flag, kind and its two parts' sizes, fixed or flexible) and the column
// tree of a table (each column's visibility and width kind). Each change is records under one
// undo id; the panel passes `rebuild`, which builds its rows again after a change.
#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "vxdoc/core/opt_int.h"

class QVBoxLayout;
class VxeLine;

/// The blue of the rows that stand for the caret's own division or column, at alpha 100.
constexpr unsigned kGrid2TreeHere = 0x642196F3;

/// Appends the rows of the division tree from `line` at `depth` (20 pixels of indent per depth):
/// one row per division, depth first, the first part's subtree before the last part's. The row
/// of the division nearest above `focus` is blue.
void grid2DivTree(QVBoxLayout *list, VxeLine *line, int depth, VxeLine *focus,
                  const std::function<void()> &rebuild);
/// Switches part `index` (0, 1) of `division` between fixed (`fixedNow`: it is fixed now and
/// becomes flexible) and flexible, at its laid-out extent; the other part becomes flexible when
/// both would be fixed, and two flexible parts get their extents as weights. False, and nothing
/// written, while a part is not laid out.
bool grid2DivCellSetFlex(VxeLine *division, int index, bool fixedNow);
/// Appends one row per column of the table that holds `cell` (a cell of a row): its visibility
/// and its width kind. Failures show in dialogs over `context`.
void grid2TableTree(QVBoxLayout *list, VxeLine *cell, QWidget *context, const std::function<void()> &rebuild);
/// Shows or hides column `index` of `table`; false when the model refuses (shown in a dialog).
bool grid2TableColumnShowToggle(VxeLine *table, int index, QWidget *context);
/// Switches column `index` of `table` between fixed and flexible width, after every flexible
/// column got its laid-out width as weight; a column under a horizontal merge switches with the
/// other columns of the merge when the user agrees to the question over `context`. False when
/// refused (the only flexible column of a filling or nested table), declined, or the line went
/// while the question was open.
QCoro::Task<bool> grid2TableColumnFlexToggle(VxeLine *table, int index, QPointer<QWidget> context);
