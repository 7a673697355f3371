#include "coui/expand_resizer.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "render/gesture_arena.h"
#include "render/pointer_router.h"
#include "render/press_stamp.h"
#include "render/render_host.h"

namespace {

struct StampHooks {
  std::function<qint64()> read = [] { return PressStamp::lastTaken(); };
  std::function<void(qint64)> write = [](qint64 us) { PressStamp::take(us); };
};

StampHooks &hooks() {
  static StampHooks h;
  return h;
}

const QColor kDividerGrey(0x9E, 0x9E, 0x9E);

}  // namespace

void expandResizerInit(std::function<qint64()> readTaken, std::function<void(qint64)> writeTaken) {
  hooks().read = std::move(readTaken);
  hooks().write = std::move(writeTaken);
}

/// Joins the pointer's arena only to win it at once: the drag needs nothing from the arena.
class ExpandResizer::Claim : public GestureArenaMember {
 public:
  void acceptGesture(int) override {}
  void rejectGesture(int) override {}
};

/// While a drag runs, ends it when the host's window loses the focus or the host is hidden.
class ExpandResizer::FocusGuard : public QObject {
 public:
  FocusGuard(ExpandResizer *owner, QWidget *host) : owner_(owner), host_(host), window_(host->window()) {
    host_->installEventFilter(this);
    window_->installEventFilter(this);
  }
  /// The drag is over: no more calls, and the guard goes once the current event is delivered.
  void retire() {
    owner_ = nullptr;
    deleteLater();
  }
  ~FocusGuard() override {
    if (host_) host_->removeEventFilter(this);
    if (window_) window_->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    const bool lost = (watched == window_ && e->type() == QEvent::WindowDeactivate) ||
                      (watched == host_ && e->type() == QEvent::Hide);
    if (lost && owner_) owner_->release();
    return false;
  }

 private:
  ExpandResizer *owner_;
  QPointer<QWidget> host_, window_;
};

ExpandResizer::ExpandResizer() : claim_(std::make_unique<Claim>()) {
  setHitBehavior(HitBehavior::translucent);
}

ExpandResizer::~ExpandResizer() {
  stopTracking();
  GestureArena::g().removeMember(claim_.get());
}

void ExpandResizer::setShowDivider(ShowDivider s) {
  if (s == show_) return;
  show_ = s;
  markNeedsPaint();
}

void ExpandResizer::setCursorShape(Qt::CursorShape c) {
  if (c == cursorShape) return;
  cursorShape = c;
  markNeedsPaint();
}

std::optional<Qt::CursorShape> ExpandResizer::cursor() const {
  if (disabled) return std::nullopt;
  return cursorShape;
}

bool ExpandResizer::hitTest(HitTestResult &result, QPointF local) {
  const QRectF area(-hitPadding.left(), -hitPadding.top(),
                    size().width() + hitPadding.left() + hitPadding.right(),
                    size().height() + hitPadding.top() + hitPadding.bottom());
  if (!area.contains(local)) return false;
  const bool hit = hitTestChildren(result, local);
  result.add(this, local);  // on the path either way; the boxes beneath are still tested
  return hit;
}

void ExpandResizer::handleEvent(const PointerEvent &e) {
  switch (e.kind) {
    case PointerKind::down:
      pointerDown(e);
      break;
    case PointerKind::up:
      pointerUp(e);
      break;
    case PointerKind::cancel:
      if (tracking_ && e.pointer == lastPointer_) release();
      break;
    case PointerKind::enter:
      hovered_ = true;
      if (onEnter && !disabled) onEnter(e);
      break;
    case PointerKind::exit:
      hovered_ = false;
      if (onExit) onExit(e);
      break;
    default:
      break;
  }
}

void ExpandResizer::pointerDown(const PointerEvent &e) {
  if (disabled) return;
  const auto &read = hooks().read;
  if (read && read() == e.timeStampUs && e.timeStampUs / 1000 != 0) return;  // taken elsewhere
  lastButtons_ = e.buttons;
  lastDownUs_ = e.timeStampUs;
  lastPointer_ = e.pointer;
  if (e.buttons != Qt::LeftButton) return;
  if (hooks().write) hooks().write(e.timeStampUs);
  startTracking(e);
  GestureArena::g().add(e.pointer, claim_.get());
  GestureArena::g().resolve(e.pointer, claim_.get(), true);
  // The callbacks run from copies, last: an owner may rebuild and so destroy this handle in them.
  if (auto start = onDragStart) start({e.position, e.localPosition, {}, e.buttons, e.timeStampUs});
}

void ExpandResizer::pointerUp(const PointerEvent &e) {
  // Only the release of the press this handle took counts.
  if (e.pointer != lastPointer_) return;
  if (lastButtons_ == Qt::RightButton && e.timeStampUs < lastDownUs_ + kSecondaryClickUs) {
    if (auto click = onSecondaryClick) click(e.position);
    return;
  }
  if (lastButtons_ != Qt::LeftButton || !tracking_) return;
  const int pointer = e.pointer;
  release();
  GestureArena::g().sweep(pointer);
}

void ExpandResizer::startTracking(const PointerEvent &down) {
  tracking_ = true;
  PointerRouter::g().addRoute(down.pointer, this, [this](const PointerEvent &e) {
    if (auto update = onDragUpdate; update && e.kind == PointerKind::move)
      update({e.position, e.position, {}, e.buttons, e.timeStampUs});
  });
  if (host()) guard_ = std::make_unique<FocusGuard>(this, host());
}

void ExpandResizer::stopTracking() {
  if (!tracking_) return;
  tracking_ = false;
  PointerRouter::g().removeRoute(lastPointer_, this);
  if (guard_) guard_.release()->retire();
}

void ExpandResizer::release() {
  if (!tracking_) return;
  stopTracking();
  if (auto end = onDragEnd) end();
}

void ExpandResizer::attached() {
  // Its padding reaches past the block it stands on the edge of.
  host()->addReach(this);
}

void ExpandResizer::detached() {
  host()->removeReach(this);
  release();
  // The host never tells a handle that is gone that the pointer left it: the owner hears it now,
  // so no hover state outlives the handle (an owner that rebuilds its handles is told by the
  // old ones).
  if (std::exchange(hovered_, false))
    if (auto exit = onExit) exit(PointerEvent{.kind = PointerKind::exit});
}

void ExpandResizer::paint(QPainter &p, QPointF offset) {
  RenderBox::paint(p, offset);
  if (show_ == ShowDivider::no) return;
  const qreal x = offset.x(), y = offset.y(), w = size().width(), h = size().height();
  QColor c = kDividerGrey;
  QRectF r;
  if (show_ == ShowDivider::show) {
    c.setAlpha(0x5A);
    r = horizontal ? QRectF(x, y, w, 1) : QRectF(x, y + 1, 1, h);
  } else {
    c.setAlpha(0x64);
    // A band thinner boxes sit in the middle of.
    const qreal across = horizontal ? h : w;
    const qreal a = across >= 3 ? 0 : qreal(int(across / 2) - 1);
    r = horizontal ? QRectF(x, y + a, w, 3) : QRectF(x + a, y, 3, h);
  }
  p.fillRect(r, c);
}
