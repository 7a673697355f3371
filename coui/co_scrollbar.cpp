#include "coui/co_scrollbar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QScrollBar>
#include <QWheelEvent>

#include "render/recognizers.h"

namespace {

CoPointerKind pointerKind(const QPointerEvent *e) {
  const QPointingDevice *d = e->pointingDevice();
  if (!d) return CoPointerKind::mouse;
  switch (d->type()) {
    case QInputDevice::DeviceType::Mouse:
      return CoPointerKind::mouse;
    case QInputDevice::DeviceType::TouchPad:
      return CoPointerKind::trackpad;
    case QInputDevice::DeviceType::TouchScreen:
      return CoPointerKind::touch;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
      return d->pointerType() == QPointingDevice::PointerType::Eraser ? CoPointerKind::invertedStylus
                                                                      : CoPointerKind::stylus;
    default:
      return CoPointerKind::unknown;
  }
}

bool hoverKind(CoPointerKind k) {
  return k == CoPointerKind::mouse || k == CoPointerKind::trackpad;
}

QColor withOpacity(QColor c, double opacity) {
  c.setAlphaF(opacity);
  return c;
}

QColor lerp(const QColor &a, const QColor &b, double t) {
  auto mix = [t](double x, double y) { return x + (y - x) * t; };
  return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                          mix(a.alphaF(), b.alphaF()));
}

QColor faded(QColor c, double fade) {
  c.setAlphaF(c.alphaF() * fade);
  return c;
}

}  // namespace

CoScrollbar::CoScrollbar(QAbstractScrollArea *area, Qt::Orientation orientation, Options options)
    : QWidget(area), UiRefresh(this), area_(area), orientation_(orientation), options_(std::move(options)) {
  bar_ = orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
  if (orientation == Qt::Vertical)
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  else
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);

  fade_.setCurve(kFastOutSlowIn);
  page_.setCurve(kEaseInOut);
  fadeTimer_.setSingleShot(true);
  connect(&fade_, &CoAnimation::changed, this, &CoScrollbar::repaintBar);
  connect(&fade_, &CoAnimation::statusChanged, this, &CoScrollbar::onFadeStatus);
  connect(&hover_, &CoAnimation::changed, this, &CoScrollbar::repaintBar);
  connect(&page_, &CoAnimation::changed, this,
          [this] { setValue(pageFrom_ + (pageTo_ - pageFrom_) * page_.curved()); });
  connect(&fadeTimer_, &CoTimer::timeout, this, [this] { fade_.reverse(); });
  connect(bar_, &QScrollBar::valueChanged, this, [this] { onScrolled(true); });
  connect(bar_, &QScrollBar::rangeChanged, this, [this] { onScrolled(false); });

  qApp->installEventFilter(this);
  area->viewport()->setMouseTracking(true);
  followArea();
  acceptMetrics();
  if (showScrollbar()) fadeIn();
}

CoScrollbar::~CoScrollbar() {
  qApp->removeEventFilter(this);
}

void CoScrollbar::setThumbVisibility(std::optional<bool> visible) {
  const bool was = showScrollbar();
  options_.thumbVisibility = visible;
  if (showScrollbar() == was) return;
  if (showScrollbar()) {
    fadeTimer_.stop();
    fade_.forward();
  } else {
    fade_.reverse();
  }
}

CoScrollMetrics CoScrollbar::readMetrics() const {
  return {double(bar_->minimum()), double(bar_->maximum()), double(bar_->value()), double(bar_->pageStep())};
}

CoAxisDirection CoScrollbar::axis() const {
  return orientation_ == Qt::Vertical ? CoAxisDirection::down : CoAxisDirection::right;
}

void CoScrollbar::followArea() {
  setGeometry(area_->viewport()->geometry());
  look_.rightToLeft = area_->layoutDirection() == Qt::RightToLeft;
  raise();
}

void CoScrollbar::onScrolled(bool valueChanged) {
  const CoScrollMetrics m = readMetrics();
  if (!m.scrollable()) {
    fadeOut();
  } else if (valueChanged) {
    fadeIn();
    fadeTimer_.stop();
  } else if (showScrollbar()) {
    fadeIn();
  }
  acceptMetrics();
  // Qt reports each scroll step as a finished change: the pause before fading starts here.
  if (valueChanged && !dragActive_) startFadeTimer();
  if (options_.onScrollEvent) options_.onScrollEvent(m);
}

void CoScrollbar::acceptMetrics() {
  const CoScrollMetrics m = readMetrics();
  const bool unchanged = metrics_ && *metrics_ == m && paintedSize_ == size();
  const bool wasScrollable = metrics_ && metrics_->scrollable();
  metrics_ = m;
  paintedSize_ = size();
  geometry_ = coScrollbarGeometry(m, axis(), QSizeF(size()), look_);
  if (!unchanged && (wasScrollable || m.scrollable())) update();
}

void CoScrollbar::fadeIn() {
  if (fade_.status() != CoAnimation::Status::forward && fade_.status() != CoAnimation::Status::completed)
    fade_.forward();
}

void CoScrollbar::fadeOut() {
  if (fade_.status() != CoAnimation::Status::dismissed && fade_.status() != CoAnimation::Status::reverse)
    fade_.reverse();
}

void CoScrollbar::startFadeTimer() {
  if (showScrollbar()) return;
  fadeTimer_.start(options_.timeToFade);
}

void CoScrollbar::onFadeStatus(CoAnimation::Status s) {
  if (!options_.onShowChange) return;
  if (s == CoAnimation::Status::forward) options_.onShowChange(true, *this);
  if (s == CoAnimation::Status::dismissed) options_.onShowChange(false, *this);
}

double CoScrollbar::along(QPointF p) const {
  return orientation_ == Qt::Vertical ? p.y() : p.x();
}

QWidget *CoScrollbar::inViewport(QObject *o) const {
  auto *w = qobject_cast<QWidget *>(o);
  QWidget *vp = area_->viewport();
  return w && (w == vp || vp->isAncestorOf(w)) ? w : nullptr;
}

bool CoScrollbar::eventFilter(QObject *watched, QEvent *event) {
  if (!area_) return false;
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::LayoutDirectionChange:
      if (watched == area_ || watched == area_->viewport()) {
        followArea();
        acceptMetrics();
      }
      return false;
    case QEvent::Leave:
      if (watched == area_->viewport()) handleHoverExit();
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
      break;
    default:
      return false;
  }
  // The bar lies over the viewport's children too, so it looks at their pointer events first.
  QWidget *w = inViewport(watched);
  if (!w) return false;
  auto *pe = static_cast<QSinglePointEvent *>(event);
  const QPointF pos = w->mapTo(area_->viewport(), pe->position());
  // A pop-up or a dialog opened during the drag may have taken its release.
  if (dragActive_ && event->type() != QEvent::MouseButtonRelease &&
      releaseWasLost(pe->buttons(), pe->button()))
    handleThumbPressEnd();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return handlePress(static_cast<QMouseEvent *>(event), pos);
    case QEvent::MouseMove:
      if (dragActive_) {
        handleThumbPressUpdate(pos);
        return true;
      }
      if (pe->buttons() == Qt::NoButton) handleHover(pos, pointerKind(pe));
      return false;
    case QEvent::MouseButtonRelease: {
      if (dragActive_) {
        handleThumbPressEnd();
        return true;
      }
      const bool swallow = swallowRelease_;
      swallowRelease_ = false;
      return swallow;
    }
    default:
      return handleWheel(static_cast<QWheelEvent *>(event), pos);
  }
}

void CoScrollbar::handleHover(QPointF pos, CoPointerKind kind) {
  if (!hoverKind(kind) || !geometry_) return;
  if (geometry_->hitTestInteractive(pos, kind, fadeValue(), true)) {
    if (!hovered_) {
      hovered_ = true;
      update();
    }
    fadeIn();
    fadeTimer_.stop();
    hover_.forward();
  } else if (hovered_) {
    hovered_ = false;
    update();
    startFadeTimer();
    hover_.reverse();
  }
}

void CoScrollbar::handleHoverExit() {
  hovered_ = false;
  startFadeTimer();
  update();
  hover_.reverse();
}

bool CoScrollbar::handlePress(QMouseEvent *e, QPointF pos) {
  if (e->button() != Qt::LeftButton || !geometry_) return false;
  const CoPointerKind kind = pointerKind(e);
  if (geometry_->hitTestOnlyThumbInteractive(pos, kind, fadeValue())) {
    fadeTimer_.stop();
    handleThumbPressStart(pos);
    return true;
  }
  if (geometry_->hitTestInteractive(pos, kind, fadeValue())) {
    pageTrack(pos);
    swallowRelease_ = true;
    return true;
  }
  return false;
}

void CoScrollbar::handleThumbPressStart(QPointF pos) {
  fadeTimer_.stop();
  fadeIn();
  dragStart_ = pos;
  dragLast_.reset();
  dragStartOffset_ = coThumbScrollOffset(readMetrics(), *geometry_);
  dragging_ = dragActive_ = true;
  update();
}

void CoScrollbar::handleThumbPressUpdate(QPointF pos) {
  if (dragLast_ == pos) return;
  dragLast_ = pos;
  if (!bar_->isEnabled()) return;
  const CoScrollMetrics m = readMetrics();
  double delta = along(pos) - along(dragStart_);
  if (coIsReversed(axis())) delta = -delta;
  const double target = coTrackToScroll(m, *geometry_, delta + dragStartOffset_);
  if (target == m.pixels) return;
  // Desktop platforms never overscroll from a thumb drag.
  setValue(std::clamp(target, m.minExtent, m.maxExtent));
}

void CoScrollbar::handleThumbPressEnd() {
  dragActive_ = false;
  startFadeTimer();
  dragLast_.reset();
  dragStartOffset_ = 0;
  dragging_ = false;
  update();
}

void CoScrollbar::pageTrack(QPointF pos) {
  if (!bar_->isEnabled()) return;
  const CoScrollMetrics m = readMetrics();
  const bool back = along(pos) < geometry_->thumbOffset;
  const double step = kPageFraction * m.viewport * (back ? -1 : 1);
  pageFrom_ = m.pixels;
  pageTo_ = std::clamp(m.pixels + step, m.minExtent, m.maxExtent);
  page_.setValue(0);
  page_.forward();
}

bool CoScrollbar::handleWheel(QWheelEvent *e, QPointF pos) {
  if (forwardingWheel_ || !geometry_ || dragActive_ || !geometry_->hitTest(pos, fadeValue())) return false;
  const QPoint delta = e->angleDelta().isNull() ? e->pixelDelta() : e->angleDelta();
  const int d = orientation_ == Qt::Vertical ? delta.y() : delta.x();
  const bool canMove = d > 0 ? bar_->value() > bar_->minimum() : bar_->value() < bar_->maximum();
  if (d == 0 || !canMove || !bar_->isEnabled()) return false;
  // Over the bar the wheel scrolls as it does beside it, by the event's own distance through the
  // viewport's handling (wheel acceleration), not by the scroll bar's line steps. The bar takes
  // it even where a child of the viewport lies beneath.
  QWheelEvent moved(pos, e->globalPosition(), e->pixelDelta(), e->angleDelta(), e->buttons(), e->modifiers(),
                    e->phase(), e->inverted(), e->source());
  moved.setTimestamp(e->timestamp());
  forwardingWheel_ = true;
  QCoreApplication::sendEvent(area_->viewport(), &moved);
  forwardingWheel_ = false;
  return true;
}

void CoScrollbar::setValue(double v) {
  bar_->setValue(int(std::lround(v)));
}

bool CoScrollbar::isDark() const {
  return palette().color(QPalette::Window).lightnessF() < 0.5;
}

QColor CoScrollbar::onSurface(double opacity) const {
  return withOpacity(isDark() ? QColor(0xE6, 0xE1, 0xE5) : QColor(0x1C, 0x1B, 0x1F), opacity);
}

QColor CoScrollbar::thumbColor() const {
  const QColor drag = onSurface(isDark() ? 0.75 : 0.6);
  const QColor hover = onSurface(isDark() ? 0.65 : 0.5);
  const QColor idle = onSurface(isDark() ? 0.3 : 0.1);
  if (dragging_) return drag;
  if (hovered_) return hover;
  return lerp(idle, hover, hover_.value());
}

QColor CoScrollbar::trackColor() const {
  if (!(showScrollbar() && hovered_)) return Qt::transparent;
  return onSurface(isDark() ? 0.05 : 0.03);
}

QColor CoScrollbar::trackBorderColor() const {
  if (!(showScrollbar() && hovered_)) return Qt::transparent;
  return onSurface(isDark() ? 0.25 : 0.1);
}

void CoScrollbar::repaintBar() {
  if (geometry_) update(geometry_->track.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void CoScrollbar::paintEvent(QPaintEvent *) {
  if (!geometry_ || !geometry_->paintable) return;
  QPainter p(this);
  const double f = fadeValue();
  const CoScrollbarGeometry &g = *geometry_;
  if (f != 0) {
    p.fillRect(g.track, faded(trackColor(), f));
    p.setPen(QPen(faded(trackBorderColor(), f), 1));
    p.drawLine(g.border);
    p.setPen(Qt::NoPen);
    p.setBrush(faded(thumbColor(), f));
    p.setRenderHint(QPainter::Antialiasing);
    p.drawRoundedRect(g.thumb, look_.radius, look_.radius);
    p.setRenderHint(QPainter::Antialiasing, false);
  }
  if (options_.onPaint) options_.onPaint(p, QSizeF(size()), *this);
}
