#include "vxedit/settings/cell_setting.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <map>

#include "cobase/ml.h"
#include "coui/cu.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/editor/color_picker.h"
#include "vxedit/lines/doc_ui.h"

namespace {

// The block sections, by the block kind of the enclosing block.
const std::map<std::string, void (CellSetting::*)(QVBoxLayout *), std::less<>> &sections() {
  static const std::map<std::string, void (CellSetting::*)(QVBoxLayout *), std::less<>> table{
      {"grid2", &CellSetting::buildForGrid2},
      {"grid", &CellSetting::buildForGrid},
  };
  return table;
}

QLineEdit *fieldMake(QWidget *owner, const char *name, const QString &pattern) {
  auto *field = new QLineEdit(owner);
  field->setObjectName(QString::fromLatin1(name));
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->hide();
  return field;
}

// The table that holds the line's grid2 table cell; null outside tables.
VxeLine *tableOf(VxeLine *line) {
  VxeLine *cell = line ? grid2TableCellGet(line) : nullptr;
  VxeLine *row = cell ? cell->parent() : nullptr;
  return row ? row->parent() : nullptr;
}

void fieldsFill(const CellSetting::BorderFields &f, const VxeLine *line) {
  const QSignalBlocker b1(f.dotted), b2(f.radius), b3(f.width);
  f.dotted->setText(line ? line->attrGetStr(LineAttr::blockBdDotted) : QString());
  f.radius->setText(line ? QString::number(line->attrGetInt(LineAttr::blockBdRadius)) : QString());
  f.width->setText(line ? QString::number(line->attrGetDouble(), 'g', QLocale::FloatingPointShortest)
                        : QString());
}

}  // namespace

CellSetting::CellSetting(VxeLineUi *line, VxeController *controller, QWidget *parent)
    : QScrollArea(parent),
      line_(line),
      controller_(controller),
      subDoc_(line ? line->subDoc : nullptr),
      lineUid_(line ? line->uid : 0) {
  setObjectName(QStringLiteral("cellSetting"));
  setWidgetResizable(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  colorChoose = [](QWidget *context, QColor start) { return colorPickerDialog(context, start); };
  warn = [this](const QString &title, const QString &text) { cuWarning(this, title, text); };
  const QString digits = QStringLiteral("[0-9]*"), real = QStringLiteral("[0-9.]*");
  bd = {fieldMake(this, "bdDotted", digits), fieldMake(this, "bdRadius", digits),
        fieldMake(this, "bdWidth", real)};
  tblBd = {fieldMake(this, "tblBdDotted", digits), fieldMake(this, "tblBdRadius", digits),
           fieldMake(this, "tblBdWidth", real)};
  cellWCtrl = fieldMake(this, "cellW", real);
  fieldsAttach(bd, false);
  fieldsAttach(tblBd, true);
  fieldsBind();
  rebuild();
}

CellSetting::~CellSetting() = default;

VxeLine *CellSetting::block() const {
  return line_ ? blockGetRoot(line_, false) : nullptr;
}

VxeLine *CellSetting::table() const {
  return tableUid_ && subDoc_ ? subDoc_->lineByUid(tableUid_) : nullptr;
}

void CellSetting::setLine(VxeLineUi *line) {
  line_ = line;
  subDoc_ = line ? line->subDoc : nullptr;
  lineUid_ = line ? line->uid : 0;
  if (block() != fieldsBlock_ || tableOf(line_) != table()) fieldsBind();
  rebuild();
}

void CellSetting::fieldsBind() {
  fieldsBlock_ = block();
  VxeLine *table = tableOf(line_);
  tableUid_ = table ? table->uid : 0;
  fieldsFill(bd, fieldsBlock_);
  fieldsFill(tblBd, table);
  const QSignalBlocker blocker(cellWCtrl);
  cellWCtrl->setText(fieldsBlock_ ? QString::number(fieldsBlock_->attrGetInt(LineAttr::cellW)) : QString());
}

// The fields write only what the user types (textEdited): filling them writes nothing. The
// block fields find the block again at each change; the table fields keep the bound table.
void CellSetting::fieldsAttach(const BorderFields &fields, bool forTable) {
  auto write = [this, forTable](const LineAttr &a, std::optional<Json> value) {
    lineCheck();
    VxeLine *target = forTable ? table() : block();
    if (!target || !value) return;
    attrWrite(target, a, std::move(*value), target->doc()->genUndoUid());
    changed();
  };
  connect(fields.dotted, &QLineEdit::textEdited, this,
          [write](const QString &t) { write(LineAttr::blockBdDotted, Json(t.toStdString())); });
  connect(fields.radius, &QLineEdit::textEdited, this, [write](const QString &t) {
    bool ok = false;
    const int v = t.toInt(&ok);
    write(LineAttr::blockBdRadius, ok ? std::optional<Json>(v) : std::nullopt);
  });
  connect(fields.width, &QLineEdit::textEdited, this, [write](const QString &t) {
    bool ok = false;
    const double v = t.toDouble(&ok);
    write(LineAttr::blockBdWidth, ok ? std::optional<Json>(v) : std::nullopt);
  });
}

void CellSetting::lineCheck() {
  if (line_ && subDoc_->lineByUid(lineUid_) != line_) line_ = nullptr;
}

void CellSetting::rebuild() {
  lineCheck();
  // The fields outlive the column they stand in; the one being typed into keeps the keyboard
  // focus and its cursor across the rebuild that each keystroke's change may bring.
  QLineEdit *typing = nullptr;
  int cursor = 0;
  for (QLineEdit *f : {bd.dotted, bd.radius, bd.width, tblBd.dotted, tblBd.radius, tblBd.width, cellWCtrl}) {
    if (!typing && f->hasFocus()) {  // hiding it hands the focus to the next field
      typing = f;
      cursor = f->cursorPosition();
    }
    f->setParent(this);
    f->hide();
  }
  const int scroll = verticalScrollBar()->value();
  if (QWidget *old = takeWidget()) old->deleteLater();  // a control of it may be running now
  auto *column = new QWidget;
  column->setObjectName(QStringLiteral("cellSetting/column"));
  auto *list = new QVBoxLayout(column);
  list->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  VxeLine *blk = block();
  const std::optional<BlockType> kind = blk ? blk->attrGetBlock() : std::nullopt;
  const auto section = kind ? sections().find(kind->key) : sections().end();
  if (kind && section == sections().end()) {
    list->addWidget(new QLabel(QStringLiteral("Invalid blockType")));
    setWidget(column);
    return;
  }
  groupSection(list);
  if (kind) (this->*section->second)(list);
  footer(list);
  setWidget(column);
  column->show();  // a column set into a shown panel stays hidden otherwise
  verticalScrollBar()->setValue(scroll);
  // The rows a shown panel gains are shown from the event loop: the focus goes back after that.
  if (typing && typing->parentWidget() != this)
    QMetaObject::invokeMethod(
        typing,
        [typing, cursor] {
          typing->setFocus();
          typing->setCursorPosition(cursor);
        },
        Qt::QueuedConnection);
}

void CellSetting::changed() {
  auto *blk = static_cast<VxeLineUi *>(block());
  VxeLineViewState *view = blk && blk->blockKey ? blk->blockKey->current() : nullptr;
  if (view) view->uiRefresh();
}

void CellSetting::groupSection(QVBoxLayout *list) {
  VxeLine *parent = line_ ? line_->parent() : nullptr;
  const QString kind = parent ? parent->attrGetStr(LineAttr::t) : QString();
  if (kind != QLatin1String("num") && kind != QLatin1String("bullet")) return;
  heading(list, (kind == QLatin1String("num") ? QStringLiteral("Number") : QStringLiteral("Bullet")) +
                    ml(QStringLiteral(" Group Setting")));
  VxeLine *line = line_;
  checkRow(list, ml(QStringLiteral("Show Prefix")), line->attrGetBool(LineAttr::pshow),
           [this, line](bool on) {
             attrWrite(line, LineAttr::pshow, on, line->doc()->genUndoUid());
             rebuild();
           });
}

void CellSetting::footer(QVBoxLayout *list) {
  if (!line_) return;
  const QDateTime at = QDateTime::fromSecsSinceEpoch(line_->attrGetInt(LineAttr::m));
  auto *time =
      label(list, QStringLiteral("Line updated at ") + at.toString(QStringLiteral("yy.MM.dd HH:mm:ss")));
  time->setObjectName(QStringLiteral("cellSetting/updated"));
  heading(list, ml(QStringLiteral("Group Operations")));
  auto *toGroup = new QPushButton(ml(QStringLiteral("Change sibling to group lines")));
  toGroup->setObjectName(QStringLiteral("cellSetting/siblingsToGroup"));
  toGroup->setToolTip(ml(QStringLiteral("Change all sibling non-group lines to group lines")));
  list->addWidget(toGroup, 0, Qt::AlignLeft);
  connect(toGroup, &QPushButton::clicked, this, [this] {
    VxeLine *parent = line_ ? line_->parent() : nullptr;
    if (!parent) return;
    const qint64 undoUid = line_->doc()->genUndoUid();
    const std::vector<VxeLine *> siblings = parent->children().toVector();
    for (size_t i = size_t(line_->parentIndex()); i < siblings.size(); ++i)
      siblings[i]->opAttrSet(LineAttr::p, 1, undoUid);
    rebuild();
  });
}
