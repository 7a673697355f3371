#include "coui/widget_tooltip.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QPointingDevice>
#include <QVBoxLayout>
#include <algorithm>

QPointF tooltipPosition(QSizeF overlay, QSizeF box, QPointF target, double verticalOffset, bool preferBelow,
                        double margin) {
  const bool fitsBelow = target.y() + verticalOffset + box.height() <= overlay.height() - margin;
  const bool fitsAbove = target.y() - verticalOffset - box.height() >= margin;
  const bool below = preferBelow ? fitsBelow || !fitsAbove : !(fitsAbove || !fitsBelow);
  const double y = below ? std::min(target.y() + verticalOffset, overlay.height() - margin)
                         : std::max(target.y() - verticalOffset - box.height(), margin);
  double x;
  if (overlay.width() - 2 * margin < box.width()) {
    x = (overlay.width() - box.width()) / 2;
  } else {
    const double tx = std::clamp(target.x(), margin, overlay.width() - margin);
    if (tx < margin + box.width() / 2)
      x = margin;
    else if (tx > overlay.width() - margin - box.width() / 2)
      x = overlay.width() - margin - box.width();
    else
      x = tx - box.width() / 2;
  }
  return {x, y};
}

namespace {

/// Sees every event of the application while a tooltip is open.
class PointerRoute : public QObject {
 public:
  explicit PointerRoute(std::function<void(QEvent *)> fn) : fn_(std::move(fn)) {}
  bool eventFilter(QObject *, QEvent *event) override {
    fn_(event);
    return false;
  }

 private:
  std::function<void(QEvent *)> fn_;
};

}  // namespace

WidgetTooltip::WidgetTooltip(QWidget *owner, Builder builder)
    : QObject(owner), owner_(owner), builder_(std::move(builder)) {
  fade_.setCurve(kFastOutSlowIn);
  showTimer_.setSingleShot(true);
  hideTimer_.setSingleShot(true);
  longPress_.setSingleShot(true);
  connect(&showTimer_, &CoTimer::timeout, this, [this] { ensureTooltipVisible(); });
  connect(&hideTimer_, &CoTimer::timeout, this, [this] { fade_.reverse(); });
  connect(&longPress_, &CoTimer::timeout, this, [this] { pressActivated_ = true; });
  connect(&fade_, &CoAnimation::changed, this, [this] {
    if (box_) static_cast<QGraphicsOpacityEffect *>(box_->graphicsEffect())->setOpacity(fade_.curved());
  });
  connect(&fade_, &CoAnimation::statusChanged, this, [this](CoAnimation::Status s) {
    if (s == CoAnimation::Status::dismissed) hide(true);
  });
  owner->installEventFilter(this);
}

WidgetTooltip::~WidgetTooltip() {
  removeEntry();
}

void WidgetTooltip::showLater() {
  hideTimer_.stop();
  if (!showTimer_.isActive()) showTimer_.start(kWaitMs);
}

bool WidgetTooltip::ensureTooltipVisible() {
  showTimer_.stop();
  if (box_) {
    hideTimer_.stop();
    fade_.forward();
    return false;
  }
  if (!owner_ || !owner_->isVisible()) return false;
  createEntry();
  fade_.forward();
  return true;
}

void WidgetTooltip::hide(bool immediately) {
  showTimer_.stop();
  if (immediately) {
    removeEntry();
    return;
  }
  if (!hideTimer_.isActive()) hideTimer_.start(pressActivated_ ? kPressHideMs : kHoverHideMs);
  pressActivated_ = false;
}

void WidgetTooltip::createEntry() {
  QWidget *overlay = owner_->window();
  auto *box = new QWidget(overlay);
  box->setObjectName(QStringLiteral("widgetTooltip"));
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  if (QWidget *content = builder_()) layout->addWidget(content, 0, Qt::AlignCenter);
  box->setMinimumHeight(defaultHeight());
  auto *effect = new QGraphicsOpacityEffect(box);
  effect->setOpacity(0);
  box->setGraphicsEffect(effect);

  const QSize size = box->sizeHint().boundedTo(overlay->size()).expandedTo(QSize(0, defaultHeight()));
  const QPointF target = owner_->mapTo(overlay, QRectF(owner_->rect()).center());
  box->setGeometry(QRect(tooltipPosition(QSizeF(overlay->size()), QSizeF(size), target).toPoint(), size));
  box->installEventFilter(this);
  box->show();
  box->raise();
  box_ = box;
  // Any press anywhere closes the open tooltip.
  route_ = std::make_unique<PointerRoute>([this](QEvent *e) { onGlobalPointer(e); });
  qApp->installEventFilter(route_.get());
}

void WidgetTooltip::removeEntry() {
  hideTimer_.stop();
  showTimer_.stop();
  if (!box_) return;
  // The box may be receiving the press that closes it: it goes once that event is delivered.
  QWidget *box = box_;
  box_ = nullptr;
  route_.reset();
  box->removeEventFilter(this);
  box->hide();
  box->deleteLater();
  fade_.setValue(0);
}

bool WidgetTooltip::eventFilter(QObject *watched, QEvent *event) {
  if (watched == owner_) return onOwnerEvent(event);
  if (box_ && watched == box_) {
    if (event->type() == QEvent::Enter) showLater();
    if (event->type() == QEvent::Leave) hide();
  }
  return false;
}

bool WidgetTooltip::onOwnerEvent(QEvent *event) {
  switch (event->type()) {
    case QEvent::Enter: {
      // Only a mouse hovers: a touch screen's synthesized enter does not open the tooltip.
      const QPointingDevice *d = static_cast<QEnterEvent *>(event)->pointingDevice();
      if (!d || d->type() != QInputDevice::DeviceType::TouchScreen) showLater();
      break;
    }
    case QEvent::Leave:
      hide();
      longPress_.stop();
      break;
    case QEvent::MouseButtonPress:
      longPress_.start(kLongPressMs);
      break;
    case QEvent::MouseButtonRelease:
      longPress_.stop();
      break;
    default:
      break;
  }
  return false;
}

void WidgetTooltip::onGlobalPointer(QEvent *event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
      hide(true);
      break;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      hide();
      break;
    default:
      break;
  }
}
