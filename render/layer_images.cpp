#include "render/layer_images.h"

#include <QCoreApplication>
#include <algorithm>
#include <vector>

namespace {

// A few screens of line layers; past it an image is freed as before.
constexpr size_t kMaxImages = 64;
constexpr qint64 kMaxPixels = 4 << 20;

struct Kept {
  std::vector<QImage> images;
  qint64 pixels = 0;
};

Kept &kept() {
  static Kept k;
  static const bool cleared = [] {
    // The images go while the application still stands (their paint engines with them).
    qAddPostRoutine([] {
      kept().images.clear();
      kept().pixels = 0;
    });
    return true;
  }();
  Q_UNUSED(cleared);
  return k;
}

qint64 pixelsOf(const QImage &image) {
  return qint64(image.width()) * image.height();
}

}  // namespace

namespace layer_images {

QImage take(QSize pixels) {
  Kept &k = kept();
  auto it =
      std::find_if(k.images.begin(), k.images.end(), [&](const QImage &i) { return i.size() == pixels; });
  if (it == k.images.end()) return QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  QImage image = std::move(*it);
  k.images.erase(it);
  k.pixels -= pixelsOf(image);
  return image;
}

void give(QImage &image) {
  QImage out = std::move(image);
  image = QImage();
  if (out.isNull() || !out.isDetached() || out.format() != QImage::Format_ARGB32_Premultiplied ||
      !QCoreApplication::instance())
    return;
  Kept &k = kept();
  if (k.images.size() >= kMaxImages || k.pixels + pixelsOf(out) > kMaxPixels) return;
  k.pixels += pixelsOf(out);
  k.images.push_back(std::move(out));
}

}  // namespace layer_images
