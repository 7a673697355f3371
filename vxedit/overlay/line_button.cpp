#include "vxedit/overlay/line_button.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "cobase/cl.h"
#include "render/render_host.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/items/icon_table.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/lines/editable_box.h"
#include "vxedit/overlay/selection_overlay.h"
#include "vxedit/views/visual_lines.h"

namespace {
const ClLogger kLog{"vxeSelection"};

/// The first editable box of the line's view; none while the view or its box is not laid out.
RenderEditableProxyBox *lineProxy(VxeLine *line) {
  VxeLineViewState *view = line ? static_cast<VxeLineUi *>(line)->lineKey.current() : nullptr;
  RenderBox *box = view ? view->renderBox() : nullptr;
  return box ? findEditableProxy(box) : nullptr;
}
}  // namespace

VxeLineButton::VxeLineButton(VxeSelectionOverlay *overlay, VxeLine *line)
    : QWidget(overlay->host()), overlay_(overlay), overlayLife_(overlay->life()), line_(line) {
  Q_ASSERT(overlay->host() && line);
  setFixedSize(kWidth, kHeight);
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::OpenHandCursor);
  fade_ = new QVariantAnimation(this);
  fade_->setStartValue(0.1);
  fade_->setEndValue(1.0);
  fade_->setDuration(kFadeMs);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    opacity_ = v.toReal();
    update();
  });
  fade_->start();
}

VxeLineButton::~VxeLineButton() {
  // A grip taken away mid-drag (a refresh of the document) must not leave the hover line frozen.
  if (dragging_ && overlay()) overlay()->controlDrag = false;
}

QString VxeLineButton::dragPayload() const {
  return QStringLiteral("line/") + QString::number(line_->uid);
}

RenderEditableProxyBox *VxeLineButton::proxy() const {
  // The document forgets a removed line as its hover line: the grip then no longer reads it.
  VxeController *c = overlay() ? overlay()->scope()->controller() : nullptr;
  return c && c->doc->hoverLine == line_ ? lineProxy(line_) : nullptr;
}

bool VxeLineButton::place() {
  RenderEditableProxyBox *proxy = this->proxy();
  RenderHost *host = overlay() ? overlay()->host() : nullptr;
  if (!proxy || !host || proxy->host() != host) {
    hide();
    return false;
  }
  const qreal left = overlay()->localToHost({}).x();
  const qreal top = proxy->localToHost({}).y() - 5;
  // Called at every paint of the overlay: only a real change touches the widget.
  const QPoint at(qRound(left), qRound(top));
  if (pos() != at) move(at);
  if (isHidden()) {
    show();
    raise();  // above the host's other floating widgets
  }
  return true;
}

void VxeLineButton::dragStarted() {
  dragging_ = true;
  if (overlay()) overlay()->controlDrag = true;
  kLog.d(QStringLiteral("start"));
  update();
}

void VxeLineButton::dragEnded(bool accepted) {
  dragging_ = false;
  if (overlay()) overlay()->controlDrag = false;
  kLog.d(QStringLiteral("end"));
  kLog.d(accepted ? QStringLiteral("complete") : QStringLiteral("cancel"));
  update();
}

void VxeLineButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  // The grip stays in place, half transparent, while the line copy travels with the pointer.
  p.setOpacity(dragging_ ? 0.5 : opacity_);
  const std::optional<IconGlyph> glyph = materialGlyph(QStringLiteral("drag_indicator"));
  const QColor color =
      VxeTunnel::g().isDark() ? palette().color(QPalette::ButtonText) : QColor::fromRgba(kGrey800);
  if (glyph)
    paintIcon(p, *glyph, QPointF((kWidth - kIconSize) / 2.0, (kHeight - kIconSize) / 2.0), kIconSize, color);
}

void VxeLineButton::mousePressEvent(QMouseEvent *e) {
  // A secondary press on the grip is taken and does nothing; a primary one may start the drag.
  e->accept();
  if (e->button() == Qt::LeftButton) pressAt_ = e->position().toPoint();
}

void VxeLineButton::mouseMoveEvent(QMouseEvent *e) {
  e->accept();
  if (!pressAt_ || !(e->buttons() & Qt::LeftButton)) return;
  if ((e->position().toPoint() - *pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
  runDrag();
}

void VxeLineButton::mouseReleaseEvent(QMouseEvent *e) {
  e->accept();
  pressAt_.reset();
}

QPixmap VxeLineButton::lineCopy() const {
  RenderEditableProxyBox *proxy = this->proxy();
  RenderHost *host = overlay() ? overlay()->host() : nullptr;
  if (!proxy || !host) return {};
  const QRect area = QRectF(proxy->localToHost({}), proxy->size()).toAlignedRect() & host->rect();
  if (area.isEmpty()) return {};
  QPixmap copy(area.size());
  copy.fill(QColor(128, 128, 128, 100));
  QPainter p(&copy);
  p.drawPixmap(0, 0, host->grab(area));
  return copy;
}

void VxeLineButton::runDrag() {
  const QPoint grabbed = *pressAt_;
  pressAt_.reset();
  // The drag belongs to the host: a drop that rebuilds the document may take this grip down.
  auto *drag = new QDrag(parentWidget());
  auto *data = new QMimeData;
  data->setText(dragPayload());
  drag->setMimeData(data);
  if (const QPixmap copy = lineCopy(); !copy.isNull()) {
    drag->setPixmap(copy);
    drag->setHotSpot(grabbed);
  }
  QPointer<VxeLineButton> alive(this);
  dragStarted();
  const Qt::DropAction done = drag->exec(Qt::MoveAction);
  drag->deleteLater();
  if (alive) dragEnded(done != Qt::IgnoreAction);
}
