// The rows the block sections of the cell settings panel share: actions under one undo id, the
// colour swatch and its picker, check rows, the box style of a block or table, the header style
// and the cell's fill and code highlighting.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "cobase/ml.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/code/code_highlight.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/color.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/settings/cell_setting.h"

namespace {

constexpr QRgb kNoColor = 0xFF0000FF;  // what a swatch shows for an empty colour text
const QString kGrey = QStringLiteral("color: #9e9e9e");

QWidget *rowOf(QVBoxLayout *list, int indent = 0) {
  auto *row = new QWidget;
  auto *h = new QHBoxLayout(row);
  h->setContentsMargins(indent, 0, 0, 0);
  h->setAlignment(Qt::AlignLeft);
  list->addWidget(row);
  return row;
}

QHBoxLayout *hbox(QWidget *row) {
  return static_cast<QHBoxLayout *>(row->layout());
}

QLabel *greyable(const QString &text, bool grey) {
  auto *l = new QLabel(text);
  if (grey) l->setStyleSheet(kGrey);
  return l;
}

}  // namespace

const LineAttr &CellSetting::themed(const LineAttr &light, const LineAttr &dark) {
  return VxeTunnel::g().isDark() ? dark : light;
}

void CellSetting::attrWrite(VxeLine *line, const LineAttr &a, Json value, qint64 undoUid) {
  bool named = true;
  try {
    LineAttr::fromStr(a.key);
  } catch (const std::runtime_error &) {
    named = false;
  }
  if (named) {
    line->opAttrSet(a, std::move(value), undoUid);
    return;
  }
  Json map = line->attr();
  if (!map.is_object()) map = Json::object();
  if (a.isDefault(value))
    map.erase(std::string(a.key));
  else
    map[std::string(a.key)] = std::move(value);
  line->opAttrSetFull(std::move(map), {}, undoUid);
}

QColor CellSetting::attrColor(const VxeLine *line, const LineAttr &a) {
  return hex2color(line->attrGetStr(a), QColor::fromRgba(kNoColor));
}

void CellSetting::act(const std::function<void(qint64)> &work) {
  lineCheck();
  if (!line_) return;
  work(line_->doc()->genUndoUid());
  rebuild();
  changed();
}

QToolButton *CellSetting::conColorPick(const QColor &color, std::function<void()> onTap) {
  auto *swatch = new QToolButton;
  swatch->setFixedSize(22, 22);
  swatch->setAutoRaise(false);
  swatch->setStyleSheet(
      QStringLiteral("QToolButton { background: %1; border: 1px solid #9e9e9e; border-radius: 4px; }")
          .arg(color.name(QColor::HexArgb)));
  swatch->setProperty("swatchColor", color);
  connect(swatch, &QToolButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
  return swatch;
}

void CellSetting::pickColor(VxeLine *line, QColor start,
                            std::function<void(VxeLine *, QColor, qint64)> write) {
  VxeTunnel::g().spawn(colorTask(line->uid, start, std::move(write)));
}

QCoro::Task<> CellSetting::colorTask(qint64 lineUid, QColor start,
                                     std::function<void(VxeLine *, QColor, qint64)> write) {
  QPointer<CellSetting> self(this);
  QWidget *context = this;
  const std::optional<QColor> chosen = co_await colorChoose(context, start);
  if (!self || !chosen) co_return;
  // The document may have changed while the dialog was open: write only to a line still in it.
  lineCheck();
  VxeLine *line = line_ ? subDoc_->lineByUid(lineUid) : nullptr;
  if (!line) co_return;
  act([&](qint64 undoUid) { write(line, *chosen, undoUid); });
}

void CellSetting::heading(QVBoxLayout *list, const QString &title) {
  auto *l = new QLabel(title);
  QFont bold = l->font();
  bold.setBold(true);
  l->setFont(bold);
  list->addWidget(l);
  auto *rule = new QFrame;
  rule->setFrameShape(QFrame::HLine);
  list->addWidget(rule);
}

QLabel *CellSetting::label(QVBoxLayout *list, const QString &text) {
  auto *l = new QLabel(text);
  list->addWidget(l);
  return l;
}

QCheckBox *CellSetting::checkRow(QBoxLayout *list, const QString &text, bool checked,
                                 std::function<void(bool)> onClick) {
  auto *box = new QCheckBox(text);
  box->setChecked(checked);
  list->addWidget(box);
  connect(box, &QCheckBox::clicked, this, [onClick = std::move(onClick)](bool on) { onClick(on); });
  return box;
}

QCheckBox *CellSetting::flagRow(QBoxLayout *list, const QString &text, VxeLine *line, const LineAttr &a) {
  return checkRow(list, text, line->attrGetBool(a), [this, line, attr = &a](bool on) {
    act([&](qint64 u) { attrWrite(line, *attr, on, u); });
  });
}

void CellSetting::boxStyleRows(QVBoxLayout *list, VxeLine *target, const QString &autoLabel,
                               const BorderFields &fields, const FillWrite &fillWrite) {
  const LineAttr *bdTy = &themed(LineAttr::blockBdTy, LineAttr::blockBdTyDark);
  const LineAttr *bdCr = &themed(LineAttr::blockBdCr, LineAttr::blockBdCrDark);
  const LineAttr *fillTy = &themed(LineAttr::blockFillTy, LineAttr::blockFillTyDark);
  const LineAttr *fillCr = &themed(LineAttr::blockFillCr, LineAttr::blockFillCrDark);
  const qint64 borderType = target->attrGetInt(*bdTy);
  const bool automatic = borderType == 1;

  checkRow(list, autoLabel, automatic, [this, target, bdTy, fillTy](bool on) {
    act([&](qint64 u) {
      attrWrite(target, *bdTy, on ? 1 : 0, u);
      attrWrite(target, *fillTy, on ? 1 : 0, u);
    });
  });

  QWidget *border = rowOf(list, 10);
  auto *borderCheck = new QCheckBox;
  borderCheck->setChecked(borderType == 2);
  borderCheck->setEnabled(!automatic);
  hbox(border)->addWidget(borderCheck);
  hbox(border)->addWidget(greyable(ml(QStringLiteral("Border color: ")), automatic));
  connect(borderCheck, &QCheckBox::clicked, this,
          [this, target, bdTy](bool on) { act([&](qint64 u) { attrWrite(target, *bdTy, on ? 2 : 0, u); }); });
  hbox(border)->addWidget(conColorPick(attrColor(target, *bdCr), [this, target, automatic, bdTy, bdCr] {
    if (automatic) return;
    pickColor(target, attrColor(target, *bdCr), [bdTy, bdCr](VxeLine *l, QColor c, qint64 u) {
      attrWrite(l, *bdTy, 2, u);
      attrWrite(l, *bdCr, color2hex(c).toStdString(), u);
    });
  }));

  const std::pair<const char *, QLineEdit *> borderFields[] = {{"Border Dotted: ", fields.dotted},
                                                               {"Border Radius: ", fields.radius},
                                                               {"Border Width: ", fields.width}};
  for (const auto &[text, field] : borderFields) {
    QWidget *row = rowOf(list, 10);
    hbox(row)->addWidget(greyable(ml(QString::fromLatin1(text)), automatic));
    field->setFixedWidth(100);
    field->setReadOnly(borderType == 0);
    hbox(row)->addWidget(field);
    field->show();
  }

  const qint64 fillType = target->attrGetInt(*fillTy);
  QWidget *fill = rowOf(list, 10);
  auto *fillCheck = new QCheckBox;
  fillCheck->setChecked(fillType == 2);
  fillCheck->setEnabled(!automatic);
  hbox(fill)->addWidget(fillCheck);
  hbox(fill)->addWidget(greyable(ml(QStringLiteral("Fill color: ")), automatic));
  connect(fillCheck, &QCheckBox::clicked, this, [this, target, fillWrite](bool on) {
    fillWrite(target, on ? 2 : 0);
    rebuild();
    changed();
  });
  hbox(fill)->addWidget(conColorPick(attrColor(target, *fillCr), [this, target, fillTy, fillCr] {
    pickColor(target, attrColor(target, *fillCr), [fillTy, fillCr](VxeLine *l, QColor c, qint64 u) {
      attrWrite(l, *fillTy, 2, u);
      attrWrite(l, *fillCr, color2hex(c).toStdString(), u);
    });
  }));
}

void CellSetting::headerStyleRows(QVBoxLayout *list, VxeLine *table, bool headerOn) {
  const bool dark = VxeTunnel::g().isDark();
  const LineAttr *headerCr = dark ? &LineAttr::gridHeaderCrDart : &LineAttr::gridHeaderCr;
  QWidget *row = rowOf(list, 10);
  hbox(row)->addWidget(greyable(ml(QStringLiteral("Color: ")), !headerOn));
  hbox(row)->addSpacing(7);
  hbox(row)->addWidget(conColorPick(attrColor(table, *headerCr), [this, table, headerOn, headerCr] {
    if (!headerOn) return;
    pickColor(table, attrColor(table, *headerCr), [headerCr](VxeLine *l, QColor c, qint64 u) {
      attrWrite(l, *headerCr, color2hex(c).toStdString(), u);
    });
  }));
  auto *reset = new QPushButton(QStringLiteral("Reset"));
  reset->setObjectName(QStringLiteral("cellSetting/headerReset"));
  reset->setEnabled(headerOn);
  hbox(row)->addWidget(reset);
  connect(reset, &QPushButton::clicked, this, [this, table, dark, headerCr] {
    const QColor byTheme = QColor::fromRgba(dark ? 0xFF2196F3 : 0xFF90CAF9);
    act([&](qint64 u) { attrWrite(table, *headerCr, color2hex(byTheme).toStdString(), u); });
  });

  QWidget *fixed = rowOf(list, 10);
  auto *fixedCheck = new QCheckBox;
  fixedCheck->setChecked(table->attrGetBool(LineAttr::tblFixedHeader));
  fixedCheck->setEnabled(headerOn);
  hbox(fixed)->addWidget(fixedCheck);
  hbox(fixed)->addWidget(greyable(ml(QStringLiteral("Fixed Header")), !headerOn));
  connect(fixedCheck, &QCheckBox::clicked, this, [this, table](bool on) {
    act([&](qint64 u) { attrWrite(table, LineAttr::tblFixedHeader, on, u); });
  });
}

void CellSetting::cellRows(QVBoxLayout *list, const QString &title, VxeLine *focusCell,
                           const std::vector<VxeLine *> &cells, bool langList) {
  list->addSpacing(10);
  heading(list, title);
  const LineAttr *fillTy = &themed(LineAttr::cellFillTy, LineAttr::cellFillTyDark);
  const LineAttr *fillCr = &themed(LineAttr::cellFillCr, LineAttr::cellFillCrDark);
  QWidget *row = rowOf(list);
  auto *colorCheck = new QCheckBox(ml(QStringLiteral("Color :")));
  colorCheck->setChecked(focusCell->attrGetInt(*fillTy) == 2);
  hbox(row)->addWidget(colorCheck);
  hbox(row)->addSpacing(10);
  // Turning the colour off also stores the blue a swatch shows, so that turning it on again
  // later shows and paints the same colour.
  const bool noColorText = focusCell->attrGetStr(*fillCr).isEmpty();
  connect(colorCheck, &QCheckBox::clicked, this, [this, cells, noColorText, fillTy, fillCr](bool on) {
    act([&](qint64 u) {
      for (VxeLine *c : cells) {
        attrWrite(c, *fillTy, on ? 2 : 0, u);
        if (noColorText) attrWrite(c, *fillCr, color2hex(QColor::fromRgba(kNoColor)).toStdString(), u);
      }
    });
  });
  // The cells are captured by uid: the picker is awaited and the cells may go meanwhile.
  std::vector<qint64> uids;
  for (VxeLine *c : cells) uids.push_back(c->uid);
  hbox(row)->addWidget(conColorPick(attrColor(focusCell, *fillCr), [this, focusCell, uids, fillTy, fillCr] {
    pickColor(focusCell, attrColor(focusCell, *fillCr),
              [uids, fillTy, fillCr](VxeLine *l, QColor c, qint64 u) {
                for (qint64 uid : uids) {
                  VxeLine *cell = l->subDoc->lineByUid(uid);
                  if (!cell) continue;
                  attrWrite(cell, *fillTy, 2, u);
                  attrWrite(cell, *fillCr, color2hex(c).toStdString(), u);
                }
              });
  }));

  const QString code = focusCell->attrGetStr(LineAttr::code);
  auto codeSet = [this, focusCell](const QString &value) {
    attrWrite(focusCell, LineAttr::code, value.toStdString(), focusCell->doc()->genUndoUid());
    auto *cell = static_cast<VxeLineUi *>(focusCell);
    cell->subDoc->changeMark();
    cell->codeLangInit = false;
    langInit(*cell);
    VxeLineViewState *view = cell->blockKey ? cell->blockKey->current() : nullptr;
    if (view) view->uiRefresh();
    rebuild();
    changed();
  };
  checkRow(list, ml(QStringLiteral("Code Highlighter")), !code.isEmpty(),
           [codeSet](bool on) { codeSet(on ? QStringLiteral("_auto") : QString()); });
  if (!langList || code.isEmpty()) return;
  auto *langs = new QComboBox;
  langs->setObjectName(QStringLiteral("cellSetting/codeLang"));
  langs->addItem(QStringLiteral("Auto"), QStringLiteral("_auto"));
  for (const char *id : {"javascript", "dart", "java", "cpp", "xml", "json", "sql", "yaml", "markdown",
                         "python", "go", "php", "rust", "swift"})
    langs->addItem(QString::fromLatin1(id), QString::fromLatin1(id));
  // An id outside the list is shown as it stands, so the list never claims another language.
  if (langs->findData(code) < 0) langs->addItem(code, code);
  langs->setCurrentIndex(langs->findData(code));
  list->addWidget(langs, 0, Qt::AlignLeft);
  connect(langs, &QComboBox::activated, this,
          [langs, codeSet](int index) { codeSet(langs->itemData(index).toString()); });
}
