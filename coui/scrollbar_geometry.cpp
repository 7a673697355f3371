#include "coui/scrollbar_geometry.h"

#include <algorithm>

namespace {

bool touchLike(CoPointerKind k) {
  return k == CoPointerKind::touch || k == CoPointerKind::trackpad;
}

/// `r` grown to include the interactive square centred on `centre`.
QRectF padToInteractive(const QRectF &r, QPointF centre) {
  const double h = kScrollbarInteractiveSize / 2;
  return r.united(QRectF(centre.x() - h, centre.y() - h, 2 * h, 2 * h));
}

}  // namespace

double CoScrollMetrics::extentInside() const {
  return viewport - std::clamp(minExtent - pixels, 0.0, viewport) -
         std::clamp(pixels - maxExtent, 0.0, viewport);
}

bool CoScrollbarGeometry::hitTest(QPointF pos, double fade) const {
  if (fade == 0 || !scrollable) return false;
  return track.contains(pos);
}

bool CoScrollbarGeometry::hitTestInteractive(QPointF pos, CoPointerKind kind, double fade,
                                             bool forHover) const {
  if (!scrollable) return false;
  const QRectF padded = padToInteractive(track, thumb.center());
  if (fade == 0) return forHover && kind == CoPointerKind::mouse && padded.contains(pos);
  return (touchLike(kind) ? padded : track).contains(pos);
}

bool CoScrollbarGeometry::hitTestOnlyThumbInteractive(QPointF pos, CoPointerKind kind, double fade) const {
  if (fade == 0 || !scrollable) return false;
  return (touchLike(kind) ? padToInteractive(thumb, thumb.center()) : thumb).contains(pos);
}

double coScrollbarBarX(QSizeF size, const CoScrollbarLook &look) {
  return size.width() - look.thickness - look.crossAxisMargin - look.padding.right();
}

CoScrollbarGeometry coScrollbarGeometry(const CoScrollMetrics &m, CoAxisDirection axis, QSizeF size,
                                        const CoScrollbarLook &look) {
  CoScrollbarGeometry g;
  const bool vertical = coIsVertical(axis);
  const QMarginsF &p = look.padding;
  const double mainPadding = vertical ? p.top() + p.bottom() : p.left() + p.right();
  const double trackExtent = (vertical ? size.height() : size.width()) - mainPadding;
  g.traversableExtent = trackExtent - 2 * look.mainAxisMargin;
  g.scrollable = m.scrollable();
  g.paintable = g.scrollable && g.traversableExtent > 0 && std::isfinite(m.maxExtent);

  const double total = m.maxExtent - m.minExtent + m.viewport;
  const double fraction = std::clamp((m.extentInside() - mainPadding) / (total - mainPadding), 0.0, 1.0);
  const double fromFraction =
      std::max(std::min(g.traversableExtent, look.minOverscrollLength), g.traversableExtent * fraction);
  double minLength = std::min(look.minLength, g.traversableExtent);
  if (!(m.extentBefore() > 0 && m.extentAfter() > 0)) {
    // Overscrolled (or at an end): the thumb shrinks toward the overscroll minimum.
    const double overscrolled = m.viewport > 0 ? 1 - m.extentInside() / m.viewport : 0.0;
    minLength *= 1 - std::clamp(overscrolled, 0.0, 0.2) / 0.2;
  }
  g.thumbExtent = std::clamp(fromFraction, minLength, std::max(minLength, g.traversableExtent));

  const double range = m.maxExtent - m.minExtent;
  double scrolled = range > 0 ? std::clamp((m.pixels - m.minExtent) / range, 0.0, 1.0) : 0.0;
  if (coIsReversed(axis)) scrolled = 1 - scrolled;
  const double leadingTrack = vertical ? p.top() : p.left();
  g.thumbOffset = scrolled * (g.traversableExtent - g.thumbExtent) + leadingTrack + look.mainAxisMargin;

  const double T = look.thickness, C = look.crossAxisMargin;
  if (vertical && !look.rightToLeft) {
    const double barX = coScrollbarBarX(size, look);
    g.thumb = QRectF(barX, g.thumbOffset, T, g.thumbExtent);
    g.track = QRectF(barX - C, leadingTrack, T + 2 * C, trackExtent);
    g.border = QLineF(g.track.left(), leadingTrack, g.track.left(), leadingTrack + trackExtent);
  } else if (vertical) {
    g.thumb = QRectF(C + p.left(), g.thumbOffset, T, g.thumbExtent);
    g.track = QRectF(p.left(), leadingTrack, T + 2 * C, trackExtent);
    g.border = QLineF(g.track.right(), leadingTrack, g.track.right(), leadingTrack + trackExtent);
  } else {
    const double thumbTop = size.height() - T - C - p.bottom();
    g.thumb = QRectF(g.thumbOffset, thumbTop, g.thumbExtent, T);
    g.track = QRectF(leadingTrack, thumbTop - C, trackExtent, T + 2 * C);
    g.border = QLineF(leadingTrack, g.track.top(), leadingTrack + trackExtent, g.track.top());
  }
  return g;
}

double coThumbScrollOffset(const CoScrollMetrics &m, const CoScrollbarGeometry &g) {
  const double range = m.maxExtent - m.minExtent;
  const double fraction = range > 0 ? std::clamp(m.pixels / range, 0.0, 1.0) : 0.0;
  return fraction * (g.traversableExtent - g.thumbExtent);
}

double coTrackToScroll(const CoScrollMetrics &m, const CoScrollbarGeometry &g, double trackOffset) {
  const double travel = g.traversableExtent - g.thumbExtent;
  return travel > 0 ? (m.maxExtent - m.minExtent) * trackOffset / travel : 0.0;
}
