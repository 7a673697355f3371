#pragma once
// Small helpers of the editor's views: finding the scrolling window inside a subtree, and the
// image forms used by the application's captures of a window or a note.
#include <QByteArray>
#include <QImage>

class RenderBox;
class VxeScrollView;

/// The first scroll view in a depth-first walk of `box`'s children (not `box` itself); null.
VxeScrollView *findChildViewport(const RenderBox *box);
/// The image encoded as PNG.
QByteArray img2png(const QImage &image);
/// `boundary` painted at `pixelRatio` over opaque white, so its transparent parts turn white.
QImage boundaryCaptureImage(RenderBox &boundary, qreal pixelRatio);
