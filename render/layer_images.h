#pragma once
// The images of repaint-boundary layers, kept for reuse once their boxes drop them.
//
// Scrolling a long document drops the layers of the lines that go out of view and makes those of
// the lines that come in, mostly of the same size: a kept image saves the allocation of its pixels
// (a large block, whose allocation first merges every small block freed since) and the paint
// engine Qt makes for each new image. A taken image holds whatever it held: its user fills it.
#include <QImage>

namespace layer_images {

/// An image of `pixels` in premultiplied ARGB32: a kept one of that size, else a new one.
QImage take(QSize pixels);
/// Keeps `image` for a later take when it is shared with no one and the kept images stay
/// within their budget; the caller's image is null afterwards.
void give(QImage &image);

}  // namespace layer_images
