#include "vxedit/settings/widget_setting.h"

#include <qcorotask.h>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "cobase/ml.h"
#include "coui/cu.h"
#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/blocks/paper.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/floating/vxv_object.h"
#include "vxedit/floating/widget_editor.h"
#include "vxedit/floating/widget_record.h"
#include "vxedit/floating/widget_view.h"
#include "vxedit/lines/color.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/settings/setting_rows.h"

namespace {

constexpr QRgb kBoxDefault = 0x010000FF;  // an empty box colour: blue at alpha 1
const char *const kFits[] = {"none", "fill", "contain", "fitWidth", "fitHeight", "cover"};

QPointer<WidgetSetting> gPanel;

QChar pairOf(QChar c) {
  switch (c.unicode()) {
    case 'l':
      return 'r';
    case 'r':
      return 'l';
    case 't':
      return 'b';
    default:
      return 't';
  }
}

QString typeOf(const VxeLine *line) {
  return line->attrGetStr(LineAttr::widgetType);
}

/// A row that runs `tapped` when pressed.
QPushButton *listRow(const QString &text, bool blue, std::function<void()> tapped) {
  auto *row = new QPushButton(text);
  row->setFlat(true);
  row->setStyleSheet(blue ? QStringLiteral("text-align: left; color: #2196F3;")
                          : QStringLiteral("text-align: left;"));
  QObject::connect(row, &QPushButton::clicked, row, std::move(tapped));
  return row;
}

QString shapeKind(const VxeVxvItem &s) {
  if (dynamic_cast<const VxeVxvPolygon *>(&s)) return QStringLiteral("polygon");
  if (dynamic_cast<const VxeVxvCircle *>(&s)) return QStringLiteral("circle");
  return QStringLiteral("rect");
}

QHBoxLayout *rowOf(QVBoxLayout *list) {
  auto *row = new QHBoxLayout;
  list->addLayout(row);
  return row;
}

}  // namespace

std::optional<QString> widgetHookToggle(const QString &hook, QChar letter, bool on, bool image) {
  QString h = hook;
  const QChar other = pairOf(letter);
  if (on) {
    if (!h.contains(letter)) h.append(letter);
    if (!image) h.remove(other);
  } else {
    h.remove(letter);
    if (!image && !h.contains(other)) h.append(other);
  }
  if (!h.contains(letter) && !h.contains(other)) return std::nullopt;
  return h;
}

WidgetSetting::WidgetSetting(QWidget *parent)
    : QScrollArea(parent), trans_(new QLineEdit(this)), strokeW_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("widgetSetting"));
  setWidgetResizable(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (QLineEdit *field : {trans_, strokeW_}) {
    field->setValidator(new QIntValidator(0, 1'000'000, field));
    field->setFixedWidth(200);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->hide();
  }
  trans_->setObjectName(QStringLiteral("widgetSetting/trans"));
  trans_->setPlaceholderText(ml("Transparency(max 255)"));
  strokeW_->setObjectName(QStringLiteral("widgetSetting/strokeW"));
  strokeW_->setPlaceholderText(ml("Stroke Width"));
  connect(trans_, &QLineEdit::textEdited, this, &WidgetSetting::transEdited);
  connect(strokeW_, &QLineEdit::textEdited, this, &WidgetSetting::strokeWEdited);
  gPanel = this;
  if (VxeWidgetEditor *e = editor()) {
    QPointer<WidgetSetting> self(this);
    e->changed = [self] {
      if (self) self->initWidget(true);
    };
  }
  initWidget(false);
  rebuild();
}

WidgetSetting::~WidgetSetting() = default;

WidgetSetting *WidgetSetting::g() {
  return gPanel;
}

VxeWidgetEditor *WidgetSetting::editor() const {
  return VxeWidgetEditor::g();
}

VxePaper *WidgetSetting::paper() const {
  VxeWidgetEditor *e = editor();
  return e ? dynamic_cast<VxePaper *>(e->block()) : nullptr;
}

VxeLineUi *WidgetSetting::line() const {
  VxeWidgetEditor *e = editor();
  return e ? e->line() : nullptr;
}

bool WidgetSetting::dark() const {
  return VxeTunnel::g().isDark();
}

void WidgetSetting::initWidget(bool refresh) {
  VxeLineUi *l = line();
  if (l) {
    trans_->setText(QString::number(l->attrGetInt(LineAttr::trans)));
    if (VxeVxvItem *shape = typeOf(l) == u"vxv" ? editor()->selectedShape() : nullptr)
      strokeW_->setText(QString::number(qint64(shape->strokeW * 10)));
  }
  if (refresh) later();
}

void WidgetSetting::later() {
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    pending_ = false;
    rebuild();
  });
}

void WidgetSetting::overlayRefresh() {
  VxeWidgetEditor *e = editor();
  if (!e) return;
  if (VxeWidget *copy = e->copyState()) copy->uiRefresh();
  e->refresh();
}

void WidgetSetting::record(const std::function<void()> &change, bool rebuildRows) {
  VxeLineUi *l = line();
  if (!l) return;
  FloatingDragRecord step(l);
  change();
  step.commit(settingCaret(l));
  overlayRefresh();
  if (rebuildRows) later();
}

// ---- the rows

void WidgetSetting::rebuild() {
  // The fields live on across builds: they keep their text, caret and focus.
  if (QWidget *old = takeWidget()) {
    for (QLineEdit *field : {trans_, strokeW_}) {
      field->hide();
      field->setParent(this);
    }
    old->deleteLater();
  }
  auto *body = new QWidget;
  auto *list = new QVBoxLayout(body);
  list->setAlignment(Qt::AlignTop);
  VxeWidgetEditor *e = editor();
  if (e && e->copyState()) {
    // A text "hookCell" (a hand edit, an old note) stands for no cell.
    if (const Json *cell = line()->attrFind(LineAttr::hookCell.key); cell && cell->is_string())
      line()->attrSetInt(LineAttr::hookCell, 0);
    conWidgetList(list);
    conShapeList(list);
    settingDivider(list);
    conSetting(list);
  }
  setWidget(body);
}

void WidgetSetting::conWidgetList(QVBoxLayout *list) {
  VxeLineUi *l = line();
  VxeLine *anchor = l->parent();
  if (!anchor || !anchor->side().widgets) return;
  int n = 0;
  for (VxeLine *w : *anchor->side().widgets) {
    QString text = QString::number(++n) + QStringLiteral(": ") + typeOf(w);
    if (typeOf(w) == u"vxv") {
      auto *ui = static_cast<VxeLineUi *>(w);
      int shapes = 0;
      try {
        shapes = int((ui->widgetSvg ? *ui->widgetSvg : VxeVxvObject::fromLine(*ui)).list.size());
      } catch (const std::exception &) {
        // A malformed drawing counts no shapes; its view shows it broken.
      }
      text += QStringLiteral("(%1)").arg(shapes);
    }
    auto *ui = static_cast<VxeLineUi *>(w);
    list->addWidget(listRow(text, w == l, [this, ui, l] {
      if (ui != l) objectChoose(ui);
    }));
  }
}

void WidgetSetting::conShapeList(QVBoxLayout *list) {
  VxeLineUi *l = line();
  if (typeOf(l) != u"vxv") return;
  settingDivider(list);
  const int selected = editor()->selectedIndex();
  list->addWidget(listRow(QStringLiteral("0: all"), selected < 0, [this, selected] {
    if (selected >= 0) shapeSelect(-1);
  }));
  const VxeVxvObject &shapes = editor()->copyState()->vxvObj();
  for (int i = 0; i < int(shapes.list.size()); ++i) {
    const VxeVxvItem &s = *shapes.list[size_t(i)];
    const QString text = QStringLiteral("%1: %2 - %3,%4 - %5,%6")
                             .arg(i + 1)
                             .arg(shapeKind(s))
                             .arg(qint64(s.x))
                             .arg(qint64(s.y))
                             .arg(qint64(s.w))
                             .arg(qint64(s.h));
    list->addWidget(listRow(text, i == selected, [this, i, selected] {
      if (i != selected) shapeSelect(i);
    }));
  }
}

void WidgetSetting::conSetting(QVBoxLayout *list) {
  VxeLineUi *l = line();
  const QString type = typeOf(l);
  const bool hasCell = type == u"img" || type == u"vxv";

  QHBoxLayout *place = rowOf(list);
  place->addWidget(settingCheck(ml("Foreground"), l->attrGetStr(LineAttr::widgetPlace) == u"fg",
                                [this](bool on) { placeSet(on); }));
  place->addWidget(
      settingCheck(ml("Clipping"), l->attrGetBool(LineAttr::widgetClip), [this](bool on) { clipSet(on); }));
  place->addStretch();

  list->addWidget(new QLabel(QStringLiteral("Pos&&Size Hook")));
  QHBoxLayout *hooks = rowOf(list);
  const QString hook = l->attrGetStr(LineAttr::hook);
  for (const char *letter : {"l", "r", "t", "b"}) {
    const QChar c = QLatin1Char(letter[0]);
    if (c == u't') {
      auto *bar = new QFrame;
      bar->setFrameShape(QFrame::VLine);
      bar->setFixedHeight(20);
      hooks->addWidget(bar);
    }
    QCheckBox *box = settingCheck(ml(QString(c.toUpper())), hook.contains(c), [this, c](bool on) {
      if (!hookSet(c, on)) later();  // a dropped change shows the stored anchors again
    });
    box->setObjectName(QStringLiteral("widgetSetting/hook/") + c);
    hooks->addWidget(box);
  }
  hooks->addStretch();

  if (hasCell) {
    QHBoxLayout *cell = rowOf(list);
    const bool empty = l->attrGetInt(LineAttr::hookCell) == 0;
    auto *target = new QPushButton(QStringLiteral("  Target Cell(") +
                                   (empty ? QStringLiteral("Empty") : QStringLiteral("Selected")) +
                                   QStringLiteral(") "));
    target->setObjectName(QStringLiteral("widgetSetting/targetCell"));
    target->setFlat(true);
    connect(target, &QPushButton::clicked, this, &WidgetSetting::hookCellPick);
    cell->addWidget(target);
    auto *clear = new QPushButton(QStringLiteral("Clear"));
    clear->setEnabled(!empty);
    connect(clear, &QPushButton::clicked, this, &WidgetSetting::hookCellClear);
    cell->addWidget(clear);
    cell->addStretch();
    if (cellPicking_ && l->parent() && !l->parent()->children().empty())
      conCellTree(list, static_cast<VxeLineUi *>(l->parent()->children()[0]), 0);
  }

  QHBoxLayout *fitRow = rowOf(list);
  fitRow->addWidget(new QLabel(ml("Fit Style: ")));
  auto *fit = new QComboBox;
  fit->setObjectName(QStringLiteral("widgetSetting/fit"));
  for (const char *f : kFits) fit->addItem(QString::fromLatin1(f));
  const QString fitNow = l->attrGetStr(LineAttr::fit);
  if (fit->findText(fitNow) < 0) fit->addItem(fitNow);  // a stored value outside the choices shows as it is
  fit->setCurrentText(fitNow);
  connect(fit, &QComboBox::textActivated, this, &WidgetSetting::fitSet);
  fitRow->addWidget(fit);
  fitRow->addWidget(
      settingCheck(ml("Clipping"), l->attrGetBool(LineAttr::imgClip), [this](bool on) { imgClipSet(on); }));
  fitRow->addStretch();

  list->addWidget(new QLabel(ml("Transparency(max 255)")));
  list->addWidget(trans_);
  trans_->show();
  QHBoxLayout *opacity = rowOf(list);
  auto *slider = new QSlider(Qt::Horizontal);
  slider->setTracking(false);  // one step when the handle is let go, not one per pixel
  slider->setObjectName(QStringLiteral("widgetSetting/transSlider"));
  slider->setRange(0, 255);
  const int transNow = int(std::clamp<qint64>(l->attrGetInt(LineAttr::trans), 0, 255));
  slider->setValue(transNow);
  opacity->addWidget(slider, 1);
  opacity->addWidget(new QLabel(QString::number(transNow)));
  connect(slider, &QSlider::valueChanged, this, &WidgetSetting::transSlid);
  settingDivider(list);

  if (type == u"rect" || type == u"circle" || type == u"svg") conBoxSection(list);
  if (type == u"vxv")
    if (VxeVxvItem *shape = editor()->selectedShape()) conShapeSection(list, shape);
  conBottomBar(list);
}

void WidgetSetting::conCellTree(QVBoxLayout *list, VxeLineUi *node, int depth) {
  QHBoxLayout *row = nullptr;
  auto indent = [&] {
    row = rowOf(list);
    row->addSpacing(depth * 30);
  };
  if (node->attrGetStr(LineAttr::paperTy) != u"c") {
    indent();
    row->addWidget(new QLabel(node->attrGetStr(LineAttr::paperTy)));
    row->addStretch();
    const auto &parts = node->children();
    if (parts.empty()) return;
    conCellTree(list, static_cast<VxeLineUi *>(parts.front()), depth + 1);
    if (parts.size() > 1) conCellTree(list, static_cast<VxeLineUi *>(parts.back()), depth + 1);
    return;
  }
  if (blockIs(node->parent(), BlockType::paper) && node->children().empty()) return;
  indent();
  auto *cell = new QPushButton(QStringLiteral("cell"));
  cell->setObjectName(QStringLiteral("widgetSetting/cell/") + QString::number(node->uid));
  cell->setFixedHeight(30);
  const qint64 uid = node->uid;
  auto marked = [cell](bool on) {
    cell->setStyleSheet(on ? QStringLiteral("color: #4CAF50; font-weight: 600;") : QString());
  };
  VxePaper *shown = paper();
  marked(shown && shown->hoverCell() == uid);
  // The pointer over the button shows its cell in the paper.
  settingOnHover(cell, [this, uid, marked](bool on) {
    if (VxePaper *p = paper()) p->setHoverCell(on ? uid : 0);
    marked(on);
  });
  connect(cell, &QPushButton::clicked, this, [this, node] {
    if (VxePaper *p = paper()) p->setHoverCell(0);
    hookCellChoose(node);
  });
  row->addWidget(cell);
  row->addStretch();
}

void WidgetSetting::conBoxSection(QVBoxLayout *list) {
  VxeLineUi *l = line();
  const QString type = typeOf(l);
  QHBoxLayout *types = rowOf(list);
  std::vector<std::pair<QString, QString>> choices{{QStringLiteral("circle"), ml("Circle")},
                                                   {QStringLiteral("rect"), ml("Rectangle")}};
  if (VxeTunnel::g().isDev()) choices.emplace_back(QStringLiteral("svg"), ml("Svg(test)"));
  for (const auto &[key, text] : choices) {
    QCheckBox *box = settingCheck(text, type == key, [this, key = key](bool) { typeSet(key); });
    box->setObjectName(QStringLiteral("widgetSetting/type/") + key);
    types->addWidget(box);
  }
  types->addStretch();

  const bool d = dark();
  for (bool border : {true, false}) {
    const LineAttr &tyKey = border ? (d ? LineAttr::blockBdTyDark : LineAttr::blockBdTy)
                                   : (d ? LineAttr::blockFillTyDark : LineAttr::blockFillTy);
    const LineAttr &crKey = border ? (d ? LineAttr::blockBdCrDark : LineAttr::blockBdCr)
                                   : (d ? LineAttr::blockFillCrDark : LineAttr::blockFillCr);
    QHBoxLayout *row = rowOf(list);
    row->addWidget(new QLabel(border ? ml("Border color: ") : ml("Fill color: ")));
    QPushButton *swatch = settingColorSwatch(hex2color(l->attrGetStr(crKey), QColor::fromRgba(kBoxDefault)),
                                             [this, border](QColor c) { boxColorChosen(border, c); });
    swatch->setObjectName(border ? QStringLiteral("widgetSetting/borderSwatch")
                                 : QStringLiteral("widgetSetting/fillSwatch"));
    row->addWidget(swatch);
    row->addWidget(settingCheck(ml("Transparent"), l->attrGetInt(tyKey) == 0,
                                [this, border](bool on) { boxTransparentSet(border, on); }));
    row->addStretch();
  }
  settingDivider(list);
}

void WidgetSetting::conShapeSection(QVBoxLayout *list, VxeVxvItem *shape) {
  auto colorRow = [&](bool stroke) {
    QHBoxLayout *row = rowOf(list);
    row->addWidget(new QLabel(stroke ? ml("Border color: ") : ml("Fill color: ")));
    const QColor c = stroke ? shape->strokeCr : shape->cr;
    row->addWidget(
        settingColorSwatch(c, [this, stroke](QColor chosen) { shapeColorChosen(stroke, chosen); }));
    row->addWidget(settingCheck(ml("Transparent"), c.alpha() == 0, [this, stroke](bool on) {
      if (on) shapeTransparent(stroke);
    }));
    row->addStretch();
  };
  colorRow(true);
  list->addWidget(new QLabel(ml("Stroke Width")));
  list->addWidget(strokeW_);
  strokeW_->show();
  auto slider = [&](const QString &label, int max, int value, std::function<void(int)> slid) {
    QHBoxLayout *row = rowOf(list);
    if (!label.isEmpty()) row->addWidget(new QLabel(label));
    auto *s = new QSlider(Qt::Horizontal);
    s->setTracking(false);
    s->setRange(0, max);
    s->setValue(std::clamp(value, 0, max));
    row->addWidget(s, 1);
    connect(s, &QSlider::valueChanged, this, std::move(slid));
    return s;
  };
  slider({}, 100, int(shape->strokeW), [this](int v) {
    strokeWSlid(v);
  })->setObjectName(QStringLiteral("widgetSetting/strokeSlider"));
  list->addWidget(new QLabel(QString::number(shape->strokeW)));
  if (auto *rect = dynamic_cast<VxeVxvRect *>(shape)) {
    slider(QStringLiteral("RX : ") + QString::number(rect->rx), 200, int(std::lround(rect->rx)),
           [this](int v) { radiusSlid(false, v); });
    slider(QStringLiteral("RY : ") + QString::number(rect->ry), 200, int(std::lround(rect->ry)),
           [this](int v) { radiusSlid(true, v); });
  }
  colorRow(false);
}

void WidgetSetting::conBottomBar(QVBoxLayout *list) {
  QHBoxLayout *bar = rowOf(list);
  auto button = [&](const char *key, const QString &text, void (WidgetSetting::*act)()) {
    auto *b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(key));
    b->setFlat(true);
    connect(b, &QPushButton::clicked, this, act);
    bar->addWidget(b);
  };
  button("btnRemove", ml("Remove"), &WidgetSetting::handleRemove);
  button("btnDuplicate", ml("Duplicate"), &WidgetSetting::handleDuplicate);
  bar->addStretch();
  button("btnClose", ml("Close"), &WidgetSetting::handleClose);
}

// ---- what the rows do

void WidgetSetting::placeSet(bool foreground) {
  record([&] { line()->attrSetValue(LineAttr::widgetPlace, foreground ? "fg" : "bg"); });
}

void WidgetSetting::clipSet(bool clip) {
  record([&] { line()->attrSetBool(LineAttr::widgetClip, clip); });
}

bool WidgetSetting::hookSet(QChar letter, bool on) {
  VxeLineUi *l = line();
  if (!l) return false;
  const std::optional<QString> hook =
      widgetHookToggle(l->attrGetStr(LineAttr::hook), letter, on, typeOf(l) == u"img");
  if (!hook) return false;
  record([&] {
    l->attrSetValue(LineAttr::hook, hook->toStdString());
    // The object keeps its place: its offsets are measured again from the new anchors.
    if (VxeWidget *copy = editor()->copyState()) copy->hookUpdatePt();
  });
  return true;
}

void WidgetSetting::hookCellPick() {
  VxeLineUi *l = line();
  if (!l || !blockIs(l->parent(), BlockType::paper)) return;
  cellPicking_ = true;
  later();
}

void WidgetSetting::hookCellChoose(VxeLineUi *cell) {
  cellPicking_ = false;
  record([&] { line()->attrSetInt(LineAttr::hookCell, cell->uid); });
}

void WidgetSetting::hookCellClear() {
  cellPicking_ = false;
  record([&] { line()->attrSetInt(LineAttr::hookCell, 0); });
}

void WidgetSetting::fitSet(const QString &fit) {
  record([&] { line()->attrSetValue(LineAttr::fit, fit.toStdString()); });
}

void WidgetSetting::imgClipSet(bool clip) {
  record([&] { line()->attrSetBool(LineAttr::imgClip, clip); });
}

void WidgetSetting::transEdited(const QString &text) {
  VxeLineUi *l = line();
  if (!l) return;
  if (text.isEmpty()) {
    // An emptied field keeps the object faintly visible rather than gone.
    record([&] { l->attrSetInt(LineAttr::trans, 10); }, false);
    return;
  }
  const qint64 v = std::min<qint64>(text.toLongLong(), 255);
  if (v != l->attrGetInt(LineAttr::trans)) record([&] { l->attrSetInt(LineAttr::trans, v); }, false);
  if (text != QString::number(v)) {
    trans_->setText(QString::number(v));
    trans_->setCursorPosition(int(trans_->text().size()));
  }
}

void WidgetSetting::transSlid(int value) {
  record([&] { line()->attrSetInt(LineAttr::trans, value); });
  initWidget(false);
}

void WidgetSetting::typeSet(const QString &type) {
  record([&] { line()->attrSetValue(LineAttr::widgetType, type.toStdString()); });
}

void WidgetSetting::boxColorChosen(bool border, const QColor &c) {
  const bool d = dark();
  record([&] {
    VxeLineUi *l = line();
    l->attrSetInt(border ? (d ? LineAttr::blockBdTyDark : LineAttr::blockBdTy)
                         : (d ? LineAttr::blockFillTyDark : LineAttr::blockFillTy),
                  2);
    l->attrSetStr(border ? (d ? LineAttr::blockBdCrDark : LineAttr::blockBdCr)
                         : (d ? LineAttr::blockFillCrDark : LineAttr::blockFillCr),
                  color2hex(c));
  });
}

bool WidgetSetting::boxTransparentSet(bool border, bool transparent) {
  VxeLineUi *l = line();
  if (!l) return false;
  const bool d = dark();
  const LineAttr &bdKey = d ? LineAttr::blockBdTyDark : LineAttr::blockBdTy;
  const LineAttr &fillKey = d ? LineAttr::blockFillTyDark : LineAttr::blockFillTy;
  const qint64 bd = l->attrGetInt(bdKey), fill = l->attrGetInt(fillKey);
  // Making one of them transparent while the other already is would leave nothing to see.
  const bool allowed = border ? (bd == 0 || fill != 0) : (fill == 0 || bd != 0);
  if (!allowed && transparent) {
    cuWarning(window(), ml("Widget"), ml("Border and color cannot be set transparently at the same time."));
    later();
    return false;
  }
  record([&] { l->attrSetInt(border ? bdKey : fillKey, transparent ? 0 : 2); });
  return true;
}

void WidgetSetting::shapeSelect(int index) {
  VxeWidgetEditor *e = editor();
  if (!e) return;
  e->setSelectedShape(index);
  initWidget(true);
}

void WidgetSetting::shapeColorChosen(bool stroke, const QColor &c) {
  record([&] {
    if (VxeVxvItem *s = editor()->selectedShape()) (stroke ? s->strokeCr : s->cr) = c;
  });
}

void WidgetSetting::shapeTransparent(bool stroke) {
  shapeColorChosen(stroke, Qt::transparent);
}

void WidgetSetting::strokeWEdited(const QString &text) {
  VxeWidgetEditor *e = editor();
  VxeVxvItem *s = e ? e->selectedShape() : nullptr;
  if (!s) return;
  const double v = text.isEmpty() ? 0 : text.toLongLong() / 10.0;
  if (text.isEmpty() || text.toLongLong() != qint64(s->strokeW * 10)) {
    record([&] { s->strokeW = v; }, false);
    strokeW_->setCursorPosition(int(text.size()));
  }
}

void WidgetSetting::strokeWSlid(int value) {
  record([&] {
    if (VxeVxvItem *s = editor()->selectedShape()) s->strokeW = value;
  });
  initWidget(false);
}

void WidgetSetting::radiusSlid(bool y, int value) {
  record([&] {
    if (auto *rect = dynamic_cast<VxeVxvRect *>(editor()->selectedShape())) (y ? rect->ry : rect->rx) = value;
  });
}

void WidgetSetting::objectChoose(VxeLineUi *other) {
  VxeLineUi *l = line();
  // Closing rebuilds the screen's side panel, this one included: the rest runs without it.
  QTimer::singleShot(0, qApp, [l, other] {
    VxeTunnel::g().showWidgetPanel(false, l);
    VxeTunnel::g().showWidgetPanel(true, other);
  });
}

void WidgetSetting::handleClose() {
  VxeLineUi *l = line();
  QTimer::singleShot(0, qApp, [l] { VxeTunnel::g().showWidgetPanel(false, l); });
}

void WidgetSetting::handleDuplicate() {
  VxeLineUi *l = line();
  if (!l) return;
  VxeLine *copy = l->widgetDuplicate(settingCaret(l));
  l->subDoc->changeMark();
  // The close is carried out first, the panel opens for the copy on the next turn.
  QTimer::singleShot(0, qApp, [l, copy] {
    VxeTunnel::g().showWidgetPanel(false, l);
    QTimer::singleShot(0, qApp, [copy] { VxeTunnel::g().showWidgetPanel(true, copy); });
  });
}

void WidgetSetting::deleteWidget() {
  VxeLineUi *l = line();
  if (!l) return;
  QTimer::singleShot(0, qApp, [l] {
    VxeLine *anchor = l->parent();
    VxeSubDoc *sub = l->subDoc;
    const OptInt caret = settingCaret(l);
    // The overlay lets go of the line before it leaves the document.
    VxeTunnel::g().showWidgetPanel(false, l);
    if (VxeWidgetEditor *open = VxeWidgetEditor::g(); open && open->line() == l) return;
    anchor->widgetRemove(caret, l);
    sub->changeMark();
  });
}

void WidgetSetting::handleRemove() {
  VxeLineUi *l = line();
  if (!l) return;
  VxeWidgetEditor *e = editor();
  if (typeOf(l) != u"vxv" || !e->selectedShape()) {
    deleteWidget();
    return;
  }
  VxeVxvObject &shapes = e->copyState()->vxvObj();
  if (shapes.list.size() <= 1) {
    deleteWidget();
    return;
  }
  const int at = e->selectedIndex();
  record([&] { shapes.list.erase(shapes.list.begin() + at); });
  e->setSelectedShape(at < int(shapes.list.size()) ? at : 0);
  e->refresh();
  initWidget(true);
}
