#include "vxedit/floating/floating_image.h"

#include <QPainter>
#include <QPainterPath>
#include <map>

#include "cobase/cl.h"
#include "vxedit/controller/tunnel.h"

namespace {

/// Loads the image of `state` through the host; a failure is logged and leaves it unloaded.
QCoro::Task<> loadImageInto(std::shared_ptr<FloatingImageState> state) {
  try {
    const QString id = state->id;
    QCoro::Task<QImage> pending = VxeTunnel::g().loadImage(id);
    QImage image = co_await pending;
    state->image = std::move(image);
    state->loaded = true;
    state->fade.setValue(0);
    state->fade.forward();
  } catch (const std::exception &e) {
    Cl::g().ex("vxeWidget", "floating image", e);
  }
  emit state->finished();
}

}  // namespace

std::shared_ptr<FloatingImageState> FloatingImageState::forId(const QString &id) {
  static std::map<QString, std::weak_ptr<FloatingImageState>> live;
  std::weak_ptr<FloatingImageState> &slot = live[id];
  if (std::shared_ptr<FloatingImageState> kept = slot.lock()) return kept;
  auto state = std::make_shared<FloatingImageState>(id);
  slot = state;
  loadImageInto(state);
  return state;
}

QRectF imageFitRect(ImageFit fit, QSizeF image, QSizeF box) {
  QSizeF s = image;
  switch (fit) {
    case ImageFit::fill:
      s = box;
      break;
    case ImageFit::contain:
      s = image.scaled(box, Qt::KeepAspectRatio);
      break;
    case ImageFit::cover:
      s = image.scaled(box, Qt::KeepAspectRatioByExpanding);
      break;
    case ImageFit::fitWidth:
      if (image.width() > 0) s = image * (box.width() / image.width());
      break;
    case ImageFit::fitHeight:
      if (image.height() > 0) s = image * (box.height() / image.height());
      break;
    case ImageFit::none:
      break;
  }
  return {QPointF(box.width() - s.width(), box.height() - s.height()) / 2, s};
}

FloatingImageBox::FloatingImageBox(std::shared_ptr<FloatingImageState> state, std::function<QSizeF()> size,
                                   ImageFit fit, bool clip, bool fades)
    : state_(std::move(state)), size_(std::move(size)), fit_(fit), clip_(clip), fades_(fades) {
  QObject::connect(state_.get(), &FloatingImageState::finished, &guard_, [this] { markNeedsPaint(); });
  QObject::connect(&state_->fade, &CoAnimation::changed, &guard_, [this] {
    if (fades_) markNeedsPaint();
  });
}

void FloatingImageBox::paint(QPainter &p, QPointF offset) {
  const QRectF box(offset, size());
  p.save();
  if (!state_->loaded || state_->image.isNull()) {
    p.setPen(QPen(QColor::fromRgba(kOutline), 1));
    p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
    return;
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (clip_) {
    QPainterPath clip;
    clip.addRect(box);
    p.setClipPath(clip, Qt::IntersectClip);
  }
  if (fades_) p.setOpacity(p.opacity() * kEaseOut.transform(state_->fade.value()));
  p.drawImage(imageFitRect(fit_, QSizeF(state_->image.size()), size()).translated(offset), state_->image);
  p.restore();
}
