#include "vxedit/editor/toolbar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "vxdoc/blocks/block_lookup.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/toolbar_builder.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/theme/vxe_theme.h"

namespace {
// Until the application sets its own: three rows of 27, as it does.
int rowCount = 3;
int rowHeight = 27;

ToolbarTheme toolbarThemeOf(const QWidget &w) {
  const VxeThemeData t = vxeThemeFor(w);
  return t.toolbarTheme.value_or(ToolbarTheme::fallback(w.palette()));
}

const IconGlyph kArrowLeft = *materialGlyph("keyboard_arrow_left");
const IconGlyph kArrowRight = *materialGlyph("keyboard_arrow_right");
}  // namespace

int toolbarRowCount() {
  return rowCount;
}
int toolbarRowHeight() {
  return rowHeight;
}
void setToolbarRows(int count, int height) {
  rowCount = count;
  rowHeight = height;
}

// ---- VxeButtonList

VxeButtonList::VxeButtonList(QList<QWidget *> children, QWidget *parent)
    : QWidget(parent), children_(children) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(kArrowWidth, 0, kArrowWidth, 0);
  layout->setSpacing(0);
  area_ = new QScrollArea(this);
  area_->setFrameShape(QFrame::NoFrame);
  // A press on the toolbar never takes the keyboard focus from the editor.
  area_->setFocusPolicy(Qt::NoFocus);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->setWidgetResizable(true);
  area_->viewport()->setAutoFillBackground(false);
  auto *content = new QWidget;
  content->setAutoFillBackground(false);
  auto *row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (QWidget *w : children_) row->addWidget(w, 0, Qt::AlignVCenter);
  row->addStretch(1);
  area_->setWidget(content);
  content->setAutoFillBackground(false);  // setWidget turned it on; the row's colour shows through
  layout->addWidget(area_, 1);
  // The range is known only once the row is laid out in its view, which may come long after
  // it is built (a toolbar made hidden), and it changes whenever either of them changes width.
  QScrollBar *bar = area_->horizontalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, &VxeButtonList::track);
  connect(bar, &QScrollBar::rangeChanged, this, &VxeButtonList::track);
}

void VxeButtonList::track() {
  const QScrollBar *bar = area_->horizontalScrollBar();
  const bool left = bar->value() != bar->minimum(), right = bar->value() != bar->maximum();
  if (left == canLeft_ && right == canRight_) return;
  canLeft_ = left;
  canRight_ = right;
  update();
}

void VxeButtonList::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const ToolbarTheme theme = toolbarThemeOf(*this);
  const QColor bg = theme.color.value_or(palette().color(QPalette::Window));
  const QRectF left(0, 0, kArrowWidth, height()), right(width() - kArrowWidth, 0, kArrowWidth, height());
  p.fillRect(left, bg);
  p.fillRect(right, bg);
  const qreal side = 18;
  if (canLeft_) paintIcon(p, kArrowLeft, left.center() - QPointF(side / 2, side / 2), side, theme.iconColor);
  if (canRight_)
    paintIcon(p, kArrowRight, right.center() - QPointF(side / 2, side / 2), side, theme.iconColor);
}

// ---- VxeToolbarScaffold

VxeToolbarScaffold::VxeToolbarScaffold(VxeButtonList *list, VxeButton *trailing, QWidget *parent)
    : QWidget(parent), list_(list), trailing_(trailing) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(list_, 1);
  if (trailing_) layout->addWidget(trailing_);
}

void VxeToolbarScaffold::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const ToolbarTheme theme = toolbarThemeOf(*this);
  p.fillRect(rect(), theme.color.value_or(palette().color(QPalette::Window)));
}

// ---- VxeToolbar

VxeToolbar::VxeToolbar(VxeScope *scope, VxeToolbarBuilder *builder, bool mouseMode, QWidget *parent)
    : QWidget(parent), UiRefresh(this), scope_(scope), builder_(builder), mouseMode_(mouseMode) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setFixedHeight(toolbarRowCount() * toolbarRowHeight());
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  scope_->toolbarKey.attach(this);
  lastSelection_ = scope_->controller()->selection();
  updatePageCnt();
  rebuild();
}

VxeToolbar::~VxeToolbar() {
  retire();
}

void VxeToolbar::retire() {
  if (scope_) scope_->toolbarKey.detach(this);
  scope_ = nullptr;
}

VxeToolbar *VxeToolbar::of(const QWidget *context) {
  for (const QWidget *w = context; w; w = w->parentWidget())
    if (auto *t = qobject_cast<VxeToolbar *>(const_cast<QWidget *>(w))) return t;
  return nullptr;
}

QSize VxeToolbar::sizeHint() const {
  return {QWIDGETSIZE_MAX, toolbarRowCount() * toolbarRowHeight()};
}

void VxeToolbar::updatePageCnt() {
  if (!scope_) return;
  VxeController *c = scope_->controller();
  int count = 2;
  if (c->selection().start() == c->selection().end()) {
    if (VxeLine *line = c->focus().line; line && blockToolbar(line)) count = 3;
  } else if (c->selCells) {
    count = 3;
  }
  pageCnt_ = count;
  if (pageCnt_ == 2 && page_ == 2) page_ = 0;
}

void VxeToolbar::pageNext() {
  ++page_;
  if (page_ >= pageCnt_) page_ = 0;
  rebuild();
}

void VxeToolbar::markNeedsRebuild() {
  if (!scope_) return;
  updatePageCnt();
  const TextSelection now = scope_->controller()->selection();
  if (!(now == lastSelection_)) {
    lastSelection_ = now;
    for (int r = 0; r < 3; ++r) closeOverlay(r);
  }
  rebuild();
}

VxeButton *VxeToolbar::buildButton(VxeAction action) {
  return builder_->buildButton(this, action);
}

VxeToolbarScaffold *VxeToolbar::buildRow(int r) {
  std::optional<VxeAction> trailing;
  if (r == 0) {
    trailing = VxeAction::second;
  } else if (r == 1) {
    if (!mouseMode_)
      trailing = VxeAction::hideKeyboard;
    else if (!VxeTunnel::isDefault() && VxeTunnel::g().isDev())
      trailing = page_ == 1 ? VxeAction::toggleToolbar : VxeAction::setting;
  }
  VxeButton *button = trailing ? buildButton(*trailing) : nullptr;
  auto *list = new VxeButtonList(builder_->buildButtons(this, this, page_, r));
  return new VxeToolbarScaffold(list, button);
}

void VxeToolbar::rebuild() {
  if (!scope_) return;
  // A rebuild while the button that asked for it is handling its press: the old rows go once
  // the press has returned.
  for (VxeToolbarScaffold *row : rows_) {
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  const int count = toolbarRowCount() >= 3 ? 3 : 2;
  for (int r = 0; r < count; ++r) {
    VxeToolbarScaffold *row = buildRow(r);
    row->setFixedHeight(toolbarRowHeight());
    layout()->addWidget(row);
    rows_.push_back(row);
  }
}

QList<VxeButton *> VxeToolbar::buttons() const {
  QList<VxeButton *> all;
  for (VxeToolbarScaffold *row : rows_) {
    for (QWidget *w : row->list()->children())
      if (auto *b = qobject_cast<VxeButton *>(w)) all.append(b);
    if (row->trailing()) all.append(row->trailing());
  }
  return all;
}

VxeButton *VxeToolbar::button(VxeAction action) const {
  for (VxeButton *b : buttons())
    if (b->action() == action) return b;
  return nullptr;
}

void VxeToolbar::mousePressEvent(QMouseEvent *e) {
  if (e->button() == Qt::RightButton) {
    pageNext();
    e->accept();
    return;
  }
  QWidget::mousePressEvent(e);
}
