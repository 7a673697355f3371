#include "vxedit/drawing/pen_layer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "cobase/clock.h"
#include "render/press_stamp.h"

QPointF pen2offset(const stroke::Point &p) {
  return {p.x, p.y};
}

std::optional<QPainterPath> getPathForLine(const PenLine &line) {
  const auto &pts = line.points;
  const bool simulate = !pts.empty() && std::all_of(pts.begin(), pts.end(), [&](const auto &p) {
    return p.pressure == pts[0].pressure;
  });
  const std::vector<stroke::Point> outline = stroke::getStroke(pts, simulate, line.width * 2);
  if (outline.empty()) return std::nullopt;
  QPainterPath path;
  if (outline.size() == 1) {
    path.addEllipse(pen2offset(outline[0]), 1.0, 1.0);
    return path;
  }
  path.moveTo(pen2offset(outline[0]));
  for (size_t i = 1; i + 1 < outline.size(); ++i)
    path.quadTo(pen2offset(outline[i]), (pen2offset(outline[i]) + pen2offset(outline[i + 1])) / 2);
  return path;
}

PenWidgetState::PenWidgetState(std::function<void(bool)> pointerSelect)
    : pointerSelect_(std::move(pointerSelect)), lastStylusMs_(CoClock::nowMs()) {}

PenWidgetState::~PenWidgetState() = default;

std::set<PenDevice> PenWidgetState::supportedPointerKinds() const {
  if (mode_ == PenPointerMode::penOnly) return {PenDevice::stylus, PenDevice::invertedStylus};
  return {PenDevice::touch,          PenDevice::mouse,    PenDevice::stylus,
          PenDevice::invertedStylus, PenDevice::trackpad, PenDevice::unknown};
}

void PenWidgetState::notify() {
  ++notifier_;
  if (onChanged) onChanged();
}

stroke::Point PenWidgetState::pointFrom(const PenPointer &e) const {
  const double range = e.pressureMax - e.pressureMin;
  const double pressure = range == 0 ? 0.5 : (e.pressure - e.pressureMin) / range;
  return {e.position.x(), e.position.y(), pressure};  // the pressure curve is the identity
}

void PenWidgetState::addPoint(const PenPointer &e) {
  if (!drawing_ || activePointerIds_.size() >= 2 || !currentLine_) return;
  const stroke::Point &last = currentLine_->points.back();
  const double d = std::hypot(e.position.x() - last.x, e.position.y() - last.y);
  if (!(d <= kMinStep)) currentLine_->points.push_back(pointFrom(e));  // not a number counts as far
}

void PenWidgetState::erasePoint(const PenPointer &e) {
  const double reach = selectedWidth_;
  std::erase_if(lines_, [&](const PenLine &l) {
    return std::any_of(l.points.begin(), l.points.end(), [&](const stroke::Point &p) {
      const double d = std::hypot(e.position.x() - p.x, e.position.y() - p.y);
      return !(d > l.width + reach);  // not a number counts as near
    });
  });
}

void PenWidgetState::finishLine() {
  if (!drawing_ || !currentLine_) return;
  lines_.push_back(std::move(*currentLine_));
  currentLine_.reset();
  ++linesVersion_;
}

void PenWidgetState::strokeStep(const PenPointer &e, bool finish) {
  if (drawing_) {
    addPoint(e);
    if (finish) finishLine();
  } else {
    erasePoint(e);
    ++linesVersion_;
  }
}

bool PenWidgetState::release(int id, std::optional<stroke::Point> indicator) {
  pointerPosition_ = indicator;
  std::erase(activePointerIds_, id);
  ++editVersion_;
  notify();
  return true;
}

bool PenWidgetState::onPointerDown(const PenPointer &e) {
  if (!allowed(e)) return false;
  PressStamp::take(e.timeStampUs);  // the document's drag selection leaves this press alone
  if (!activePointerIds_.empty()) {
    // A second pointer: a stroke barely begun is dropped, a longer one kept.
    if (drawing_ && currentLine_) {
      if (currentLine_->points.size() <= 2)
        currentLine_.reset();
      else
        finishLine();
    }
  } else if (drawing_) {
    pointerPosition_ = pointFrom(e);
    currentLine_ = PenLine{{pointFrom(e)}, color_, selectedWidth_, std::nullopt};
  }
  activePointerIds_.push_back(e.id);
  ++editVersion_;
  notify();
  return true;
}

bool PenWidgetState::onPointerUpdate(const PenPointer &e) {
  if (!allowed(e)) return false;
  if (activePointerIds_.size() >= 2) {
    pointerPosition_.reset();
    notify();
    return false;
  }
  PressStamp::take(e.timeStampUs);
  strokeStep(e, false);
  pointerPosition_ = pointFrom(e);
  ++editVersion_;
  notify();
  if (e.device == PenDevice::stylus) hoverProc();
  return true;
}

bool PenWidgetState::onPointerUp(const PenPointer &e) {
  if (!allowed(e)) return false;
  PressStamp::take(e.timeStampUs);
  // The mouse is still there after its button goes up; a lifted pen or finger is not.
  const std::optional<stroke::Point> keep =
      e.device == PenDevice::mouse ? pointerPosition_ : std::optional<stroke::Point>();
  strokeStep(e, true);
  return release(e.id, keep);
}

bool PenWidgetState::onPointerCancel(const PenPointer &e) {
  if (!allowed(e)) return false;
  strokeStep(e, true);
  return release(e.id, std::nullopt);
}

bool PenWidgetState::onPointerExit(const PenPointer &e) {
  if (!allowed(e)) return false;
  finishLine();
  return release(e.id, std::nullopt);
}

void PenWidgetState::onPointerHover(const PenPointer &e) {
  if (!allowed(e) || !active_) return;
  if (e.distance > 10000)
    pointerPosition_.reset();
  else
    pointerPosition_ = pointFrom(e);
  ++editVersion_;
  notify();
  if (e.device == PenDevice::stylus) hoverProc();
}

void PenWidgetState::hoverProc() {
  lastStylusMs_ = CoClock::nowMs();
  if (hoverTimer_ && hoverTimer_->isActive()) return;
  if (pointerSelect_) pointerSelect_(false);
  if (!hoverTimer_) {
    hoverTimer_ = std::make_unique<CoTimer>();
    QObject::connect(hoverTimer_.get(), &CoTimer::timeout, hoverTimer_.get(), [this] { stylusTick(); });
  }
  hoverTimer_->start(kStylusTickMs);
}

void PenWidgetState::stylusTick() {
  if (CoClock::nowMs() <= lastStylusMs_ + kStylusTickMs) return;
  hoverTimer_->stop();
  setAllowedPointersMode(mode_);
}

void PenWidgetState::setAllowedPointersMode(PenPointerMode mode) {
  mode_ = mode;
  notify();
  // An active layer that draws with the mouse keeps the mouse from selecting in the document.
  if (pointerSelect_) pointerSelect_(!active_ || supportedPointerKinds().count(PenDevice::mouse) == 0);
}

void PenWidgetState::setSelectedWidth(double width) {
  selectedWidth_ = width;
  notify();
}

void PenWidgetState::setColor(QRgb color) {
  drawing_ = true;
  color_ = color;
  notify();
}

void PenWidgetState::setActive() {
  pointerPosition_.reset();
  ++editVersion_;
  active_ = !active_;
  setAllowedPointersMode(mode_);
}

void PenWidgetState::clear() {
  lines_.clear();
  ++linesVersion_;
  notify();
}

void penPaintLines(QPainter &p, std::vector<PenLine> &lines, QPointF origin) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(origin);
  for (PenLine &l : lines) {
    l.path = getPathForLine(l);
    if (l.path) p.fillPath(*l.path, QColor::fromRgba(l.color));
  }
  p.restore();
}

void penPaintEditing(QPainter &p, const PenWidgetState &state, QPointF origin) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(origin);
  if (state.drawing() && state.currentLine())
    if (const std::optional<QPainterPath> path = getPathForLine(*state.currentLine()))
      p.fillPath(*path, QColor::fromRgba(state.currentLine()->color));
  if (const auto &at = state.pointerPosition()) {
    const double r = state.selectedWidth();
    if (state.drawing()) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(state.color()));
    } else {
      p.setPen(QPen(QColor::fromRgba(0xFF000000), 1));
      p.setBrush(Qt::NoBrush);
    }
    p.drawEllipse(pen2offset(*at), r, r);
  }
  p.restore();
}

// ---- the layer's boxes

/// Wins the arena of every pointer it is offered at once.
class PenWidget::Catcher : public GestureRecognizer {
 public:
  void acceptGesture(int) override {}
  void rejectGesture(int) override {}

 protected:
  bool isPointerAllowed(const PointerEvent &) const override { return true; }
  void pointerAdded(const PointerEvent &down) override {
    startTracking(down);
    resolvePointer(down.pointer, true);
  }
  void handlePointer(const PointerEvent &e) override {
    if (e.isUp() || e.kind == PointerKind::cancel) stopTracking(e.pointer);
  }
};

namespace {

/// One surface of the layer, a repaint boundary as large as the layer.
class PenSurface : public RenderBox {
 public:
  explicit PenSurface(std::function<void(QPainter &, QPointF)> paint) : paint_(std::move(paint)) {
    setRepaintBoundary(true);
  }
  void paint(QPainter &p, QPointF offset) override { paint_(p, offset); }

 protected:
  void performLayout() override { setSize(constraints().biggest()); }

 private:
  std::function<void(QPainter &, QPointF)> paint_;
};

PenDevice penDeviceOf(PointerDevice d) {
  switch (d) {
    case PointerDevice::mouse:
      return PenDevice::mouse;
    case PointerDevice::touch:
      return PenDevice::touch;
    case PointerDevice::stylus:
      return PenDevice::stylus;
    case PointerDevice::invertedStylus:
      return PenDevice::invertedStylus;
    case PointerDevice::unknown:
      break;
  }
  return PenDevice::unknown;
}

PenPointer penPointerOf(const PointerEvent &e) {
  PenPointer p;
  p.id = e.pointer;
  p.device = penDeviceOf(e.device);
  p.position = e.localPosition;
  p.pressure = e.pressure;
  p.pressureMin = e.pressureMin;
  p.pressureMax = e.pressureMax;
  p.timeStampUs = e.timeStampUs;
  return p;
}

}  // namespace

PenWidget::PenWidget(std::shared_ptr<PenWidgetState> state)
    : state_(std::move(state)), catcher_(std::make_unique<Catcher>()) {
  insertChild(std::make_unique<PenSurface>(
      [this](QPainter &p, QPointF at) { penPaintLines(p, state_->lines(), at); }));
  insertChild(
      std::make_unique<PenSurface>([this](QPainter &p, QPointF at) { penPaintEditing(p, *state_, at); }));
  state_->onChanged = [this] { changed(); };
}

PenWidget::~PenWidget() {
  state_->onChanged = nullptr;
}

bool PenWidget::catching() const {
  return state_->active() && state_->activePointerIds().size() < 2;
}

void PenWidget::changed() {
  if (paintedLines_ != state_->linesVersion()) {
    paintedLines_ = state_->linesVersion();
    children()[0]->markNeedsPaint();
  }
  children()[1]->markNeedsPaint();
}

void PenWidget::performLayout() {
  const QSizeF s = constraints().biggest();
  setSize(s);
  for (const auto &c : children()) {
    c->layout(BoxConstraints::tight(s));
    c->setOffset({});
  }
}

std::optional<Qt::CursorShape> PenWidget::cursor() const {
  // The indicator stands in for the mouse's cursor while the mouse draws.
  if (catching() && state_->supportedPointerKinds().count(PenDevice::mouse)) return Qt::BlankCursor;
  return std::nullopt;
}

bool PenWidget::hitTest(HitTestResult &result, QPointF local) {
  if (catching() && contains(local)) result.add(this, local);
  return false;
}

void PenWidget::handleEvent(const PointerEvent &e) {
  const PenPointer p = penPointerOf(e);
  switch (e.kind) {
    case PointerKind::down:
      if (state_->onPointerDown(p)) catcher_->addPointer(e);
      break;
    case PointerKind::move:
      state_->onPointerUpdate(p);
      break;
    case PointerKind::up:
      state_->onPointerUp(p);
      break;
    case PointerKind::cancel:
      state_->onPointerCancel(p);
      break;
    case PointerKind::hover:
      state_->onPointerHover(p);
      break;
    case PointerKind::exit:
      state_->onPointerExit(p);
      break;
    default:
      break;
  }
}
