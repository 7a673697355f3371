#include "app/notetab/header_icon.h"

#include <QPainter>
#include <QPixmap>

#include "vxedit/items/icon_font.h"

QIcon headerIcon(const QString &name, QColor color, const QString &corner) {
  constexpr int kSide = 32;  // drawn large, shown at the button's icon size
  QPixmap pixmap(kSide, kSide);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paintIcon(p, *materialGlyph(name), QPointF(0, 0), kSide, color);
  if (!corner.isEmpty()) {
    QFont font = p.font();
    font.setPixelSize(10 * kSide / 20);
    p.setFont(font);
    p.setPen(Qt::gray);
    p.drawText(pixmap.rect(), Qt::AlignRight | Qt::AlignBottom, corner);
  }
  p.end();
  return QIcon(pixmap);
}
