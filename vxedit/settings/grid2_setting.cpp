// The grid2 section of the cell settings panel: the block line (width, box style, horizontal
// filling, caption), the table that holds the focus cell (box style when nested, even rows,
// separators, header rows) and the focus cell or the selected cells.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cobase/ml.h"
#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/blocks/grid2_width.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/settings/cell_setting.h"
#include "vxedit/settings/grid2_trees.h"

namespace {

bool isTy(const VxeLine *line, std::string_view ty) {
  return grid2TyKey(line) == ty;
}

// The width the user set for the block line. A table without flexible columns takes the change
// in its last column, so that its columns still add up to its width.
void widthSet(CellSetting &panel, VxeLine *block, VxeLine *cell, VxeLine *table) {
  bool ok = false;
  const int width = panel.cellWCtrl->text().toInt(&ok);
  if (!ok) return;  // not a whole number: nothing to set
  if (block->attrGetBool(LineAttr::fillH)) {
    panel.warn(ml(QStringLiteral("Fill horizontally")),
               ml(QStringLiteral("It's not set because fill horizontally is set")));
    return;
  }
  const bool inTable = cell && cell->parent() && isTy(cell->parent(), "r") && table;
  if (!inTable && isTy(block, "v") && block->childrenCount() == 2 &&
      block->first()->attrGetInt(LineAttr::cellW) > 0 && block->last()->attrGetInt(LineAttr::cellW) > 0) {
    panel.warn(ml(QStringLiteral("Width")),
               ml(QStringLiteral("The width is changable only when there is a flexible cell")));
    return;
  }
  const qint64 undoUid = block->doc()->genUndoUid();
  if (inTable && grid2TableFlexCount(table) == 0 && table->first() && table->first()->last()) {
    VxeLine *last = table->first()->last();
    const qint64 lastW = last->attrGetInt(LineAttr::cellW);
    CellSetting::attrWrite(last, LineAttr::cellW, width + lastW - table->attrGetInt(LineAttr::cellW),
                           undoUid);
  }
  CellSetting::attrWrite(block, LineAttr::cellW, width, undoUid);
  panel.changed();
}

}  // namespace

void CellSetting::buildForGrid2(QVBoxLayout *list) {
  VxeLine *blk = block();
  VxeLine *cell = grid2CellGet(line_);
  VxeLine *tableCell = cell ? grid2TableCellGet(cell) : nullptr;
  VxeLine *table = tableCell ? tableCell->parent()->parent() : nullptr;
  const qint64 caret = controller_->selection().extent;

  heading(list, ml(QStringLiteral("Grid2 Setting")));
  auto *widthRow = new QWidget;
  auto *widthBox = new QHBoxLayout(widthRow);
  widthBox->setAlignment(Qt::AlignLeft);
  widthBox->addWidget(new QLabel(QStringLiteral("W: ")));
  cellWCtrl->setFixedWidth(60);
  widthBox->addWidget(cellWCtrl);
  cellWCtrl->show();
  auto *set = new QPushButton(QStringLiteral("Set"));
  set->setObjectName(QStringLiteral("cellSetting/widthSet"));
  widthBox->addWidget(set);
  list->addWidget(widthRow);
  connect(set, &QPushButton::clicked, this, [this, blk, cell, table] { widthSet(*this, blk, cell, table); });

  boxStyleRows(list, blk, ml(QStringLiteral("Auto color for grid")), bd,
               [](VxeLine *target, int type) { opGridFillType(target, type, VxeTunnel::g().isDark()); });

  const bool fillH = blk->attrGetBool(LineAttr::fillH);
  checkRow(list, ml(QStringLiteral("Fill horizontally")), fillH, [this, blk](bool on) {
    if (on && isTy(blk, "t") && grid2TableFlexCount(blk) == 0) {
      warn(ml(QStringLiteral("Fill horizontally")),
           ml(QStringLiteral("It's not set because flex column does not exist")));
      rebuild();  // the box shows the stored value again
      return;
    }
    act([&](qint64 u) { attrWrite(blk, LineAttr::fillH, on, u); });
  });
  if (fillH) flagRow(list, ml(QStringLiteral("No Left Margin(web)")), blk, LineAttr::noLeftMargin);
  checkRow(list, ml(QStringLiteral("Use Description Line")), blk->desc() != nullptr,
           [this, blk, caret](bool on) {
             grid2TableDescSet(blk, on, caret);
             rebuild();
             changed();
           });

  if (!isTy(blk, "t")) {
    list->addSpacing(5);
    label(list, QStringLiteral("Division Tree"));
    grid2DivTree(list, blk, 0, line_, [this] { rebuild(); });
  }
  if (tableCell) {
    list->addSpacing(5);
    label(list, QStringLiteral("Table Tree(hide column)"));
    grid2TableTree(list, tableCell, this, [this] { rebuild(); });
    if (table != blk) {
      boxStyleRows(list, table, ml(QStringLiteral("Auto color for table")), tblBd,
                   [](VxeLine *target, int type) {
                     attrWrite(target, themed(LineAttr::blockFillTy, LineAttr::blockFillTyDark), type,
                               target->doc()->genUndoUid());
                   });
    }
    flagRow(list, ml(QStringLiteral("Mark Even Rows")), table, LineAttr::gridEvenRow);
    list->addSpacing(5);
    label(list, ml(QStringLiteral("Show Separator Line")));
    auto *seps = new QWidget;
    auto *sepBox = new QHBoxLayout(seps);
    sepBox->setAlignment(Qt::AlignLeft);
    for (auto [text, attr] : {std::pair{"V", &LineAttr::gridSepV}, std::pair{"H", &LineAttr::gridSepH},
                              std::pair{"Bottom Line", &LineAttr::gridSepLastH}})
      flagRow(sepBox, ml(QString::fromLatin1(text)), table, *attr);
    list->addWidget(seps);

    const qint64 header = table->attrGetInt(LineAttr::gridHeader);
    auto headerSet = [this, table](int value) {
      act([&](qint64 u) { attrWrite(table, LineAttr::gridHeader, value, u); });
    };
    auto *headerRow = new QWidget;
    auto *headerBox = new QHBoxLayout(headerRow);
    headerBox->setAlignment(Qt::AlignLeft);
    auto *headerCheck = new QCheckBox(ml(QStringLiteral("Use Header Row")));
    headerCheck->setChecked(header > 0);
    headerBox->addWidget(headerCheck);
    connect(headerCheck, &QCheckBox::clicked, this, [headerSet](bool on) { headerSet(on ? 1 : 0); });
    for (int n : {1, 2}) {
      auto *count = new QPushButton(QString::number(n));
      count->setObjectName(QStringLiteral("cellSetting/header%1").arg(n));
      count->setFixedWidth(40);
      count->setStyleSheet(header == n ? QStringLiteral("color: #2196f3") : QStringLiteral("color: #9e9e9e"));
      headerBox->addWidget(count);
      connect(count, &QPushButton::clicked, this, [headerSet, n] { headerSet(n); });
    }
    list->addWidget(headerRow);
    headerStyleRows(list, table, header > 0);

    if (!isTy(tableCell, "c")) {
      list->addSpacing(5);
      checkRow(list, QStringLiteral("Div Tree in the Cell"), grid2DivSepShownAll(tableCell),
               [this, tableCell](bool on) {
                 grid2DivSepSetAll(tableCell, on, tableCell->doc()->genUndoUid());
                 changed();
                 rebuild();
               });
    }
  }
  if (cell) cellRows(list, ml(QStringLiteral("Cell Setting")), cell, controller_->grid2TargetCells(), true);
}
