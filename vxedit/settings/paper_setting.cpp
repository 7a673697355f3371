#include "vxedit/settings/paper_setting.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "cobase/ml.h"
#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/content.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/blocks/paper.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/color.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/settings/setting_rows.h"

namespace {

constexpr QRgb kSwatchDefault = 0xFF0000FF;

struct ColorKeys {
  const LineAttr &type;
  const LineAttr &color;
};

/// The keys a colour row writes, the dark twins while the host is dark.
ColorKeys colorKeys(const QString &which) {
  const bool d = VxeTunnel::g().isDark();
  if (which == u"border")
    return {d ? LineAttr::blockBdTyDark : LineAttr::blockBdTy,
            d ? LineAttr::blockBdCrDark : LineAttr::blockBdCr};
  if (which == u"cell")
    return {d ? LineAttr::cellFillTyDark : LineAttr::cellFillTy,
            d ? LineAttr::cellFillCrDark : LineAttr::cellFillCr};
  return {d ? LineAttr::blockFillTyDark : LineAttr::blockFillTy,
          d ? LineAttr::blockFillCrDark : LineAttr::blockFillCr};
}

/// The block's description line: a last child after the tree, which holds no lines itself.
VxeLine *descLine(VxeLine *block) {
  const auto &kids = block->children();
  if (kids.size() < 2 || !kids.back()->children().empty()) return nullptr;
  return kids.back();
}

}  // namespace

PaperSetting::PaperSetting(VxeScope *scope, VxeLineUi *block, QWidget *parent)
    : QScrollArea(parent),
      scope_(scope),
      doc_(block->doc()),
      blockUid_(block->uid),
      block_(block),
      bdRadius_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("paperSetting"));
  setWidgetResizable(true);
  bdRadius_->setObjectName(QStringLiteral("paperSetting/radius"));
  bdRadius_->setValidator(new QIntValidator(0, 1'000'000, bdRadius_));
  bdRadius_->setInputMethodHints(Qt::ImhDigitsOnly);
  bdRadius_->setFixedWidth(60);
  bdRadius_->setText(QString::number(block_->attrGetInt(LineAttr::blockBdRadius)));
  connect(bdRadius_, &QLineEdit::textEdited, this, &PaperSetting::radiusEdited);
  if (VxeController *c = scope_->controller())
    connect(c, &VxeController::changed, this, [this] {
      // A change of the caret or of the note: shown again unless the user is typing here.
      QWidget *focus = QApplication::focusWidget();
      if (!focus || !isAncestorOf(focus)) later();
    });
  rebuild();
}

bool PaperSetting::blockCheck() {
  // An undo or a peer may have taken the block away since the rows were built.
  VxeLine *l = doc_->lineByUid(blockUid_);
  block_ = l && l->inTree() && blockIs(l, BlockType::paper) ? static_cast<VxeLineUi *>(l) : nullptr;
  return block_ != nullptr;
}

VxePaper *PaperSetting::paper() const {
  return block_ && block_->blockKey ? dynamic_cast<VxePaper *>(block_->blockKey->current()) : nullptr;
}

VxeLine *PaperSetting::cell() const {
  VxeController *c = block_ ? scope_->controller() : nullptr;
  VxeLine *focus = c ? c->getFocusLine().line : nullptr;
  VxeLine *cell = focus ? paperCellGet(focus) : nullptr;
  return cell && cell->attrGetStr(LineAttr::paperTy) == u"c" && paperGetRoot(cell) == block_ ? cell : nullptr;
}

void PaperSetting::later() {
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    pending_ = false;
    rebuild();
  });
}

void PaperSetting::change(const std::function<void(qint64 undo)> &work) {
  work(block_->doc()->genUndoUid());
  block_->subDoc->changeMark();
  if (VxePaper *p = paper()) p->uiRefresh();
  later();
}

void PaperSetting::rebuild() {
  if (QWidget *old = takeWidget()) {
    bdRadius_->hide();
    bdRadius_->setParent(this);
    old->deleteLater();
  }
  auto *body = new QWidget;
  auto *list = new QVBoxLayout(body);
  list->setAlignment(Qt::AlignTop);
  setWidget(body);
  if (!blockCheck()) return;

  settingTitle(list, ml("Paper Setting"));
  auto flag = [&](const LineAttr &key, const QString &text) {
    QCheckBox *box =
        settingCheck(text, block_->attrGetBool(key), [this, &key](bool on) { flagSet(key, on); });
    box->setObjectName(QStringLiteral("paperSetting/") + QLatin1String(key.key));
    list->addWidget(box);
  };
  flag(LineAttr::fillH, ml("Fill horizontally"));
  if (block_->attrGetBool(LineAttr::fillH)) flag(LineAttr::noLeftMargin, ml("No Left Margin(web)"));
  flag(LineAttr::screenH, ml("Screen height"));
  QCheckBox *desc =
      settingCheck(ml("Use Description Line"), descLine(block_) != nullptr, [this](bool on) { descSet(on); });
  desc->setObjectName(QStringLiteral("paperSetting/desc"));
  list->addWidget(desc);

  list->addWidget(new QLabel(QStringLiteral("Paper Tree(fixed size)")));
  if (!block_->children().empty()) divTree(list, block_->children()[0], 0);

  colorRow(list, QStringLiteral("block"), ml("Fill color: "));
  colorRow(list, QStringLiteral("border"), ml("Border color: "));
  QHBoxLayout *radius = new QHBoxLayout;
  list->addLayout(radius);
  QCheckBox *radiusBox = settingCheck(ml("Border Radius: "), block_->attrGetInt(LineAttr::blockBdRadius) > 0,
                                      [this](bool on) { radiusCheck(on); });
  radiusBox->setObjectName(QStringLiteral("paperSetting/radiusCheck"));
  radius->addWidget(radiusBox);
  radius->addWidget(bdRadius_);
  bdRadius_->show();
  radius->addStretch();

  settingTitle(list, QStringLiteral("Cell Setting"));
  if (cell()) colorRow(list, QStringLiteral("cell"), ml("Cell color: "));
  const auto &widgets = block_->side().widgets;
  const int n = widgets ? int(widgets->size()) : 0;
  auto *edit = new QPushButton(QStringLiteral("Edit Widgets[%1]").arg(n));
  edit->setObjectName(QStringLiteral("paperSetting/editWidgets"));
  edit->setEnabled(n > 0);
  connect(edit, &QPushButton::clicked, this, &PaperSetting::editWidgets);
  list->addWidget(edit);
}

void PaperSetting::divTree(QVBoxLayout *list, VxeLine *node, int depth) {
  const QString ty = node->attrGetStr(LineAttr::paperTy);
  const auto &parts = node->children();
  if (ty == u"c" || parts.size() != 2) return;
  auto *row = new QHBoxLayout;
  list->addLayout(row);
  row->addSpacing(depth * 30);
  auto *label = new QLabel(ty);
  label->setObjectName(QStringLiteral("paperSetting/division"));
  row->addWidget(label);
  row->addSpacing(10);
  for (int i : {0, 1}) {
    QCheckBox *box = settingCheck(QString(), parts[size_t(i)]->attrGetInt(LineAttr::paperSize) > 0,
                                  [this, node, i](bool on) {
                                    if (!cellSetFixed(node, i, on)) later();
                                  });
    box->setObjectName(QStringLiteral("paperSetting/fixed/%1/%2").arg(node->uid).arg(i));
    row->addWidget(box);
  }
  row->addStretch();
  divTree(list, parts[0], depth + 1);
  divTree(list, parts[1], depth + 1);
}

void PaperSetting::colorRow(QVBoxLayout *list, const QString &which, const QString &text) {
  VxeLine *line = which == u"cell" ? cell() : block_;
  const ColorKeys keys = colorKeys(which);
  auto *row = new QHBoxLayout;
  list->addLayout(row);
  QCheckBox *box = settingCheck(text, line->attrGetInt(keys.type) == 2,
                                [this, which](bool on) { colorTypeSet(which, on); });
  box->setObjectName(QStringLiteral("paperSetting/color/") + which);
  row->addWidget(box);
  row->addWidget(settingColorSwatch(hex2color(line->attrGetStr(keys.color), QColor::fromRgba(kSwatchDefault)),
                                    [this, which](QColor c) { colorChosen(which, c); }));
  row->addStretch();
}

// ---- what the rows do

void PaperSetting::flagSet(const LineAttr &key, bool on) {
  if (!blockCheck()) return;
  change([&](qint64 undo) { settingLineWrite(block_, undo, [&] { block_->attrSetBool(key, on); }); });
}

void PaperSetting::descSet(bool on) {
  if (!blockCheck()) return;
  VxeLine *desc = descLine(block_);
  if (on == (desc != nullptr)) return;
  const OptInt caret = settingCaret(block_);
  change([&](qint64 undo) {
    if (on) {
      VxeLine *added = block_->opAddLine(true, caret, undo);
      added->opAddObjs(0, contentFromJson(Json::array({"desc"})), caret, undo);
    } else {
      desc->opDelLine(caret, undo);
    }
  });
}

bool PaperSetting::cellSetFixed(VxeLine *division, int index, bool fixed) {
  if (!blockCheck()) return false;
  VxePaper *p = paper();
  const auto &parts = division->children();
  if (!p || parts.size() != 2 || index < 0 || index > 1) return false;
  const bool vertical = division->attrGetStr(LineAttr::paperTy) == u"h";
  VxeLine *part = parts[size_t(index)], *other = parts[size_t(1 - index)];
  const qreal partSize = p->partExtent(part, vertical), otherSize = p->partExtent(other, vertical);
  if (partSize < 0 || otherSize < 0) return false;
  // The sizes are written as they are shown: the block looks the same after the click.
  const qint64 undo = division->doc()->genUndoUid();
  if (fixed && other->attrGetInt(LineAttr::paperSize) > 0)
    settingLineWrite(other, undo, [&] { other->attrSetInt(LineAttr::paperSize, 0); });
  settingLineWrite(part, undo, [&] { part->attrSetInt(LineAttr::paperSize, fixed ? qint64(partSize) : 0); });
  if (part->attrGetInt(LineAttr::paperSize) <= 0 && other->attrGetInt(LineAttr::paperSize) <= 0) {
    settingLineWrite(part, undo, [&] { part->attrSetInt(LineAttr::paperFlex, qint64(partSize)); });
    settingLineWrite(other, undo, [&] { other->attrSetInt(LineAttr::paperFlex, qint64(otherSize)); });
  }
  block_->subDoc->changeMark();
  later();
  return true;
}

void PaperSetting::colorTypeSet(const QString &which, bool on) {
  if (!blockCheck()) return;
  VxeLine *line = which == u"cell" ? cell() : block_;
  if (!line) return;
  change([&](qint64 undo) {
    settingLineWrite(line, undo, [&] { line->attrSetInt(colorKeys(which).type, on ? 2 : 0); });
  });
}

void PaperSetting::colorChosen(const QString &which, const QColor &c) {
  if (!blockCheck()) return;
  VxeLine *line = which == u"cell" ? cell() : block_;
  if (!line) return;
  const ColorKeys keys = colorKeys(which);
  change([&](qint64 undo) {
    settingLineWrite(line, undo, [&] {
      line->attrSetInt(keys.type, 2);
      line->attrSetStr(keys.color, color2hex(c));  // stamps the line's change time
    });
  });
}

void PaperSetting::radiusCheck(bool on) {
  if (!blockCheck()) return;
  const qint64 v = on ? 5 : 0;
  change([&](qint64 undo) {
    settingLineWrite(block_, undo, [&] { block_->attrSetInt(LineAttr::blockBdRadius, v); });
  });
  bdRadius_->setText(QString::number(v));
}

void PaperSetting::radiusEdited(const QString &text) {
  if (!blockCheck()) return;
  bool number = false;
  const qint64 v = text.toLongLong(&number);
  // An emptied field is no radius of 0: the stored one stays until a number is typed.
  if (!number || v == block_->attrGetInt(LineAttr::blockBdRadius)) return;
  settingLineWrite(block_, block_->doc()->genUndoUid(),
                   [&] { block_->attrSetInt(LineAttr::blockBdRadius, v); });
  block_->subDoc->changeMark();
  if (VxePaper *p = paper()) p->uiRefresh();
}

void PaperSetting::editWidgets() {
  if (!blockCheck()) return;
  const auto &widgets = block_->side().widgets;
  if (!widgets || widgets->empty()) return;
  // The screen puts the object's panel in place of this one: that happens after this press.
  VxeLine *first = widgets->front();
  QTimer::singleShot(0, qApp, [first] { VxeTunnel::g().showWidgetPanel(true, first); });
}
