#include "vxedit/views/ui_util.h"

#include <QBuffer>
#include <QPainter>

#include "vxedit/views/scroll_view.h"

VxeScrollView *findChildViewport(const RenderBox *box) {
  for (const std::unique_ptr<RenderBox> &c : box->children()) {
    if (auto *v = dynamic_cast<VxeScrollView *>(c.get())) return v;
    if (VxeScrollView *v = findChildViewport(c.get())) return v;
  }
  return nullptr;
}

QByteArray img2png(const QImage &image) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  image.save(&buf, "PNG");
  return bytes;
}

QImage boundaryCaptureImage(RenderBox &boundary, qreal pixelRatio) {
  const QSize px = (boundary.size() * pixelRatio).toSize();
  QImage shot(px, QImage::Format_ARGB32_Premultiplied);
  shot.setDevicePixelRatio(pixelRatio);
  shot.fill(Qt::transparent);
  {
    QPainter p(&shot);
    boundary.paint(p, {});
  }
  QImage out(px, QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(pixelRatio);
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(QPointF(), shot);
  return out;
}
