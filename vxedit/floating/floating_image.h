#pragma once
// The picture of an "img" floating object: loaded once per image id through the host
// (`VxeTunnel::loadImage`) and shared by every view of it while one lives, so the rebuilds of
// its block do not load it again; fitted into the object's box by its "fit".
#include <QImage>
#include <QObject>
#include <functional>
#include <memory>

#include "coui/co_animation.h"
#include "render/render_box.h"
#include "vxedit/floating/widget_view.h"

class FloatingImageState : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFadeMs = 2000;
  explicit FloatingImageState(QString id) : id(std::move(id)) {}
  /// The state of `id`, shared while a view holds it; a new one starts loading.
  static std::shared_ptr<FloatingImageState> forId(const QString &id);

  const QString id;
  QImage image;
  bool loaded = false;  // a failed load stays unloaded: the placeholder shows
  CoAnimation fade{kFadeMs, kFadeMs};

 signals:
  void finished();
};

/// Where an image of `image` size lands in a box of `box` size for `fit` (centred).
QRectF imageFitRect(ImageFit fit, QSizeF image, QSizeF box);

/// The object's box: the placeholder outline until the image is there, then the image fitted by
/// `fit` (clipped to the box, anti-aliased, with `clip`), fading in over 2 s with `fades`.
class FloatingImageBox : public RenderBox {
 public:
  static constexpr QRgb kOutline = 0x322196F3;  // blue 0xFF2196F3 at alpha 50
  FloatingImageBox(std::shared_ptr<FloatingImageState> state, std::function<QSizeF()> size, ImageFit fit,
                   bool clip, bool fades);
  void paint(QPainter &p, QPointF offset) override;

 protected:
  void performLayout() override { setSize(constraints().constrain(size_())); }
  QSizeF computeDryLayout(const BoxConstraints &c) const override { return c.constrain(size_()); }
  qreal computeIntrinsic(Intrinsic which, qreal) const override {
    return isWidth(which) ? size_().width() : size_().height();
  }

 private:
  std::shared_ptr<FloatingImageState> state_;
  std::function<QSizeF()> size_;
  ImageFit fit_;
  bool clip_, fades_;
  QObject guard_;  // ends the connections with the box
};
