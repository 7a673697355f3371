#include "vxedit/settings/grid2_trees.h"

#include <qcorotask.h>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "coui/cu.h"
#include "render/render_box.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/blocks/grid2_width.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/block_states.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/settings/setting_rows.h"

namespace {

VxeLineUi *ui(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

/// The laid-out height (`vertical`) or width of a part's view; -1 while it has none.
qreal extentOf(VxeLine *part, bool vertical) {
  const RenderBox *box = ui(part)->blockBox();
  if (!box || box->needsLayout()) return -1;
  return vertical ? box->size().height() : box->size().width();
}

VxeGrid2State *blockState(VxeLine *line) {
  VxeLine *block = blockGetRoot(line);
  return block && ui(block)->blockKey ? dynamic_cast<VxeGrid2State *>(ui(block)->blockKey->current())
                                      : nullptr;
}

void blockRefresh(VxeLine *line) {
  VxeLine *block = blockGetRoot(line);
  VxeLineViewState *view = block && ui(block)->blockKey ? ui(block)->blockKey->current() : nullptr;
  if (view) view->uiRefresh();
}

QWidget *rowWidget(QVBoxLayout *list, bool here, QHBoxLayout **row) {
  auto *w = new QWidget;
  w->setObjectName(QStringLiteral("grid2Tree/row"));
  if (here) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kGrid2TreeHere));
    w->setPalette(pal);
  }
  *row = new QHBoxLayout(w);
  (*row)->setContentsMargins(0, 0, 0, 0);
  list->addWidget(w);
  return w;
}

/// A line named across a wait: the editor that shows its document, its sub-document and its
/// uid. The dialog may stay open while the note reloads or closes.
class LineName {
 public:
  explicit LineName(VxeLine *line)
      : controller_(controllerOf(line)), doc_(line->doc()), subDoc_(line->subDoc->id), uid_(line->uid) {}
  /// The line as the document holds it now; null when its editor, document or line is gone.
  VxeLine *get() const {
    if (!controller_ || controller_->doc != doc_) return nullptr;
    try {
      return controller_->doc->subDocGet(subDoc_)->lineByUid(uid_);
    } catch (const std::exception &) {
      return nullptr;  // the sub-document went (a day memo reloaded)
    }
  }

 private:
  static VxeController *controllerOf(VxeLine *line) {
    auto *doc = dynamic_cast<VxeDocUi *>(line->doc());
    return doc && doc->scope ? doc->scope->controller() : nullptr;
  }
  QPointer<VxeController> controller_;
  const VxeDoc *doc_;  // compared, never followed
  qint64 subDoc_, uid_;
};

bool isCell(const VxeLine *l) {
  return l->attrGetStr(LineAttr::gridTy) == u"c";
}

/// A part that holds one line without content.
bool holdsNothing(const VxeLine *part) {
  return part->children().size() == 1 && part->children().front()->isEmpty();
}

/// Both parts are plain cells, or one of them holds nothing.
bool removable(const VxeLine *division) {
  const VxeLine *first = division->children().front(), *last = division->children().back();
  return (isCell(first) && isCell(last)) || holdsNothing(first) || holdsNothing(last);
}

/// Asks over the window of `from` (the panel's button), then gives the division's lines back to
/// it and makes it a cell again, as one step; the panel builds again while the button is there.
QCoro::Task<> divisionRemove(VxeLine *division, QPointer<QWidget> from, std::function<void()> rebuild) {
  const LineName name(division);
  const bool yes = co_await cuQuestion(from ? from->window() : nullptr, ml("Remove division"),
                                       ml("Do you want to remove this division?"));
  VxeLine *d = name.get();
  if (!yes || !d || d->children().size() != 2) co_return;
  VxeLine *first = d->children().front(), *last = d->children().back();
  const OptInt caret = settingCaret(d);
  const qint64 undo = d->doc()->genUndoUid();
  // The lines of both cells; otherwise those of the part beside the one that holds nothing.
  const bool both = isCell(first) && isCell(last);
  if (both || !holdsNothing(first)) first->opGiveChildren(d, undo);
  if (both || holdsNothing(first)) last->opGiveChildren(d, undo);
  first->opDelLine(caret, undo, false, true);
  last->opDelLine(caret, undo, false, true);
  d->opDocSet(true, undo);
  d->opAttrSet(LineAttr::gridTy, Json("c"), undo);
  d->subDoc->changeMark();
  blockRefresh(d);
  if (from) rebuild();
}

/// The width button of a column: the switch, then the panel builds again while the button is
/// there.
QCoro::Task<> columnFlexPressed(VxeLine *table, int index, QPointer<QWidget> context, QPointer<QWidget> from,
                                std::function<void()> rebuild) {
  co_await grid2TableColumnFlexToggle(table, index, context);
  if (from) rebuild();
}

QString sizeLabel(int size, const char *flex, const char *fixed, const char *end) {
  return size < 1 ? QString::fromLatin1(flex) + QString::number(-size) + QLatin1String(end)
                  : QString::fromLatin1(fixed) + QString::number(size) + QLatin1String(end);
}

}  // namespace

void grid2DivTree(QVBoxLayout *list, VxeLine *line, int depth, VxeLine *focus,
                  const std::function<void()> &rebuild) {
  const QString ty = line->attrGetStr(LineAttr::gridTy);
  const auto &parts = line->children();
  if ((ty != u"h" && ty != u"v") || parts.size() != 2) return;
  const bool here = focus && grid2DivCellGet(focus) == line;
  QHBoxLayout *row = nullptr;
  rowWidget(list, here, &row);
  row->addSpacing(20 * depth);
  const LineAttr &sep = ty == u"h" ? LineAttr::gridSepH : LineAttr::gridSepV;
  QCheckBox *sepBox = settingCheck(QString(), line->attrGetBool(sep), [line, &sep, rebuild](bool on) {
    settingLineWrite(line, line->doc()->genUndoUid(), [&] { line->attrSetBool(sep, on); });
    line->subDoc->changeMark();
    blockRefresh(line);
    rebuild();
  });
  sepBox->setObjectName(QStringLiteral("grid2Tree/sep"));
  row->addWidget(sepBox);
  row->addWidget(new QLabel(ty));
  for (int i : {0, 1}) {
    const int size = grid2DivSize(parts[size_t(i)]);
    auto *b = new QPushButton(sizeLabel(size, " flex:", " fixed:", " "));
    b->setObjectName(QStringLiteral("grid2Tree/part%1").arg(i));
    b->setFlat(true);
    QObject::connect(b, &QPushButton::clicked, b, [line, i, size, rebuild] {
      if (grid2DivCellSetFlex(line, i, size > 0)) rebuild();
    });
    // The part the pointer is over shows in the document.
    settingOnHover(b, [line, part = parts[size_t(i)]](bool on) {
      if (VxeGrid2State *s = blockState(line)) s->setHiPart(on ? part : nullptr);
    });
    row->addWidget(b);
  }
  if (VxeTunnel::g().isDev() && removable(line)) {
    auto *remove = new QPushButton(QStringLiteral("x"));
    remove->setObjectName(QStringLiteral("grid2Tree/remove"));
    remove->setFixedWidth(24);
    QObject::connect(remove, &QPushButton::clicked, remove, [line, remove, rebuild] {
      VxeTunnel::g().spawn(divisionRemove(line, remove, rebuild));
    });
    row->addWidget(remove);
  }
  row->addStretch();
  grid2DivTree(list, parts[0], depth + 1, focus, rebuild);
  grid2DivTree(list, parts[1], depth + 1, focus, rebuild);
}

bool grid2DivCellSetFlex(VxeLine *division, int index, bool fixedNow) {
  const auto &parts = division->children();
  if (parts.size() != 2 || index < 0 || index > 1) return false;
  const bool vertical = division->attrGetStr(LineAttr::gridTy) == u"h";
  VxeLine *part = parts[size_t(index)], *other = parts[size_t(1 - index)];
  const qreal partExtent = extentOf(part, vertical), otherExtent = extentOf(other, vertical);
  if (partExtent < 0 || otherExtent < 0) return false;
  // The sizes written are the ones shown: the grid looks the same after the switch.
  const qint64 undo = division->doc()->genUndoUid();
  int otherSize = grid2DivSize(other);
  if (!fixedNow && otherSize > 0) {
    otherSize = -int(otherExtent);
    grid2DivSizeSet(other, otherSize, undo);
  }
  const int partSize = fixedNow ? -int(partExtent) : int(partExtent);
  if (partSize < 0 && otherSize < 0) {
    grid2DivSizeSet(part, -int(partExtent), undo);
    grid2DivSizeSet(other, -int(otherExtent), undo);
  } else {
    grid2DivSizeSet(part, partSize, undo);
  }
  division->subDoc->changeMark();
  blockRefresh(division);
  return true;
}

void grid2TableTree(QVBoxLayout *list, VxeLine *cell, QWidget *context,
                    const std::function<void()> &rebuild) {
  VxeLine *rowLine = cell->parent();
  VxeLine *table = rowLine ? rowLine->parent() : nullptr;
  if (!table || table->children().empty()) return;
  VxeLine *header = table->children()[0];
  const int here = cell->parentIndex();
  for (int i = 0; i < int(header->children().size()); ++i) {
    VxeLine *h = header->children()[size_t(i)];
    QHBoxLayout *row = nullptr;
    QWidget *rowBox = rowWidget(list, i == here, &row);
    rowBox->setFixedHeight(30);
    // The cell of this column in the focus cell's row (or the merged cell over it) shows in the
    // document while the pointer is over the row.
    if (i < int(rowLine->children().size()))
      settingOnHover(rowBox, [cell = grid2MergedGet(rowLine->children()[size_t(i)])](bool on) {
        if (VxeGridTableState *s = ui(cell)->grid2TableState()) s->setHiLine(on ? ui(cell) : nullptr);
      });
    QCheckBox *show = settingCheck(ml("Col:") + QString::number(i + 1), h->attrGetBool(LineAttr::colShow),
                                   [table, i, context, rebuild](bool) {
                                     grid2TableColumnShowToggle(table, i, context);
                                     rebuild();
                                   });
    show->setObjectName(QStringLiteral("grid2Tree/col%1").arg(i));
    row->addWidget(show);
    auto *width = new QPushButton(sizeLabel(int(h->attrGetInt(LineAttr::cellW)), "(flex:", "(fixed:", ")"));
    width->setObjectName(QStringLiteral("grid2Tree/width%1").arg(i));
    width->setFlat(true);
    QObject::connect(width, &QPushButton::clicked, width, [table, i, context, width, rebuild] {
      VxeTunnel::g().spawn(columnFlexPressed(table, i, context, width, rebuild));
    });
    row->addWidget(width);
    row->addStretch();
  }
}

bool grid2TableColumnShowToggle(VxeLine *table, int index, QWidget *context) {
  VxeLine *h = table->children()[0]->children()[size_t(index)];
  try {
    grid2ColumnHiddenToggle(h);
  } catch (const std::exception &e) {
    cuException(context, ml("Hidden Column"), ml("Failed to hide the column"), e);
    return false;
  }
  h->subDoc->changeMark();
  blockRefresh(table);
  return true;
}

QCoro::Task<bool> grid2TableColumnFlexToggle(VxeLine *table, int index, QPointer<QWidget> context) {
  VxeLine *h = table->children()[0]->children()[size_t(index)];
  std::optional<CellRange> merged;
  try {
    const qint64 undo = table->doc()->genUndoUid();
    ui(table)->tableUpdateFlexSize(undo);
    if (!grid2ColumnCheckToggleable(h)) {
      cuWarning(context, ml("Toggle Flex"),
                ml("There is only one flex column, so it cannot be changed to fixed."));
      co_return false;
    }
    merged = grid2TableRangeH(h);
    if (!merged) grid2ColumnFlexToggle(h, undo);
  } catch (const std::exception &e) {
    cuException(context, ml("Toggle Flex"), ml("Failed to change flex"), e);
    co_return false;
  }
  if (merged) {
    // The cells of a merged range change together, when the user agrees.
    const LineName name(h);
    const bool yes = co_await cuQuestion(
        context, ml("Toggle Flex"),
        ml("This cell is included in a merged cell, so all the cells included in it need to be converted "
           "at once.\nWould you like to convert them all at once?"));
    h = name.get();
    if (!yes || !h) co_return false;
    try {
      grid2ColumnFlexToggleRange(h, merged->start, merged->count);
    } catch (const std::exception &e) {
      cuException(context, ml("Toggle Flex"), ml("Failed to change flex"), e);
      co_return false;
    }
    table = h->parent()->parent();
  }
  h->subDoc->changeMark();
  // A cell finds its table's view (the table line itself would not, being the block's root).
  if (VxeGridTableState *state = ui(h)->grid2TableState()) state->uiRefresh();
  blockRefresh(table);
  co_return true;
}
