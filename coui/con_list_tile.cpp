#include "coui/con_list_tile.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "render/press_stamp.h"

namespace {
const char *const kBoxName = "conCheckTile/box";

QWidget *rowOf(const ConCheckTile::Props &p) {
  auto *row = new QWidget;
  auto *l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto *box = new QCheckBox;
  box->setObjectName(kBoxName);
  auto *slot = new QWidget;
  slot->setFixedWidth(20);
  auto *slotLayout = new QHBoxLayout(slot);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  slotLayout->addWidget(box);
  l->addWidget(slot);
  l->addSpacing(5);
  for (QWidget *c : p.children) l->addWidget(c);
  if (p.fullWidth) l->addStretch(1);
  return row;
}
}  // namespace

ConListTile::ConListTile(QWidget *child, Props props, QWidget *parent)
    : QWidget(parent), props_(std::move(props)) {
  setObjectName(props_.key);
  setAttribute(Qt::WA_Hover);
  auto *l = new QHBoxLayout(this);
  l->setContentsMargins(props_.padding.value_or(QMargins()));
  l->addWidget(child);
  tap_.onTap = props_.onTap;
  tap_.onSecondaryTap = props_.onSecondaryTap;
  if (props_.onSecondaryTapDown)
    tap_.onSecondaryTapDown = [this](const GestureDetails &d) { props_.onSecondaryTapDown(d.localPosition); };
  doubleTap_.onDoubleTap = props_.onDoubleTap;
  if (props_.onLongPress) longPress_.onLongPress = [this](const GestureDetails &) { props_.onLongPress(); };
}

bool ConListTile::wantsGestures() const {
  return props_.onTap || props_.onDoubleTap || props_.onLongPress || props_.onSecondaryTap ||
         props_.onSecondaryTapDown;
}

void ConListTile::send(PointerKind kind, QMouseEvent *e, int pointer) {
  PointerEvent p;
  p.kind = kind;
  p.pointer = pointer;
  p.position = p.localPosition = e->position();
  p.buttons = kind == PointerKind::up ? Qt::NoButton : e->buttons();
  p.modifiers = e->modifiers();
  p.timeStampUs = PressStamp::next();
  if (kind == PointerKind::down)
    for (GestureRecognizer *r : std::initializer_list<GestureRecognizer *>{&tap_, &doubleTap_, &longPress_})
      r->addPointer(p);
  routePointer(p);
}

void ConListTile::cancelLostPointer(QMouseEvent *e) {
  if (!pointer_ || !releaseWasLost(e->buttons(), e->button())) return;
  send(PointerKind::cancel, e, std::exchange(pointer_, 0));
}

void ConListTile::mousePressEvent(QMouseEvent *e) {
  e->accept();
  cancelLostPointer(e);
  if (pointer_) return send(PointerKind::move, e, pointer_);  // a further button while one is held
  pointer_ = newPointerId();
  send(PointerKind::down, e, pointer_);
}

void ConListTile::mouseMoveEvent(QMouseEvent *e) {
  cancelLostPointer(e);
  if (pointer_) send(PointerKind::move, e, pointer_);
}

void ConListTile::mouseReleaseEvent(QMouseEvent *e) {
  e->accept();
  if (!pointer_) return;
  if (e->buttons() != Qt::NoButton) return send(PointerKind::move, e, pointer_);
  // Last: the tap may rebuild the owner's rows and so destroy this one.
  send(PointerKind::up, e, std::exchange(pointer_, 0));
}

void ConListTile::enterEvent(QEnterEvent *e) {
  QWidget::enterEvent(e);
  setHovered(true);
}

void ConListTile::leaveEvent(QEvent *e) {
  QWidget::leaveEvent(e);
  setHovered(false);
}

void ConListTile::setHovered(bool on) {
  if (hovered_ == on) return;
  hovered_ = on;
  if (props_.onHover) props_.onHover(on);
  update();
}

void ConListTile::paintEvent(QPaintEvent *) {
  QPainter p(this);
  if (props_.tileColor) p.fillRect(rect(), *props_.tileColor);
  if (!hovered_) return;
  if (props_.hoverColor)
    p.fillRect(rect(), *props_.hoverColor);
  else if (wantsGestures())
    p.fillRect(rect(), QColor(0, 0, 0, 10));
}

ConCheckTile::ConCheckTile(Props props, QWidget *parent)
    : ConListTile(rowOf(props),
                  {.padding = props.padding, .onTap = [this] { change(); }, .onHover = props.onHover},
                  parent),
      box_(findChild<QCheckBox *>(kBoxName)),
      value_(props.value),
      onChanged_(std::move(props.onChanged)) {
  box_->setChecked(value_);
  box_->setEnabled(bool(onChanged_));
  connect(box_, &QCheckBox::clicked, this, [this] { change(); });
  setSizePolicy(props.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Preferred);
}

void ConCheckTile::setValue(bool v) {
  value_ = v;
  box_->setChecked(v);
}

void ConCheckTile::change() {
  box_->setChecked(value_);  // the box shows the owner's value until the owner changes it
  if (onChanged_) onChanged_(!value_);
}
