#include "vxedit/views/doc_band.h"

#include <algorithm>

DocBand docBandLayout(qreal viewWidth, const DocWidth &width, const DocPadding &padding, bool centered,
                      bool noScroll, bool singleLine) {
  const bool gap = padding == DocPadding::of("normal");
  DocBand b;
  const bool bounded = width == DocWidth::of("normal") || width == DocWidth::of("wide");
  if (noScroll || !bounded || !centered) {
    b.left = gap ? kDocGap : 0;
    b.width = std::max<qreal>(0, viewWidth - b.left);
    return b;
  }
  const qreal band = width == DocWidth::of("wide") ? 1200 : 700;
  b.width = std::min(band, viewWidth);
  b.left = (viewWidth - b.width) / 2;
  if (!singleLine) {
    const qreal room = std::max<qreal>(0, viewWidth - kPageBandRightGap);
    const qreal page = std::min(band + kPageBandExtra, room);
    b.page = QRectF((room - page) / 2, 0, page, 0);
  }
  return b;
}
