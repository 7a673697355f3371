#pragma once
// Where the scrollbar's track and thumb lie, as one pure function of the scroll metrics.
//
// Painting, hit testing and thumb dragging all read the same CoScrollbarGeometry, so what the
// user sees is exactly what reacts to the pointer.
#include <QLineF>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cmath>

/// The direction in which the scroll offset grows.
enum class CoAxisDirection { down, up, right, left };

inline bool coIsVertical(CoAxisDirection d) {
  return d == CoAxisDirection::down || d == CoAxisDirection::up;
}
inline bool coIsReversed(CoAxisDirection d) {
  return d == CoAxisDirection::up || d == CoAxisDirection::left;
}

/// A scroll position: offsets in scroll units, `viewport` the visible extent in the same units.
struct CoScrollMetrics {
  double minExtent = 0;
  double maxExtent = 0;
  double pixels = 0;
  double viewport = 0;

  bool scrollable() const { return maxExtent > minExtent; }
  double extentBefore() const { return std::max(pixels - minExtent, 0.0); }
  double extentAfter() const { return std::max(maxExtent - pixels, 0.0); }
  /// The viewport less what is overscrolled past either end.
  double extentInside() const;
  bool operator==(const CoScrollMetrics &) const = default;
};

/// The bar's fixed look; the defaults are the desktop values.
struct CoScrollbarLook {
  double thickness = 8;
  double radius = 8;
  double crossAxisMargin = 2;
  double mainAxisMargin = 0;
  double minLength = 48;
  double minOverscrollLength = 18;
  QMarginsF padding;
  bool rightToLeft = false;
};

enum class CoPointerKind { mouse, touch, trackpad, stylus, invertedStylus, unknown };

/// Interactive hit areas reach at least this far around the thumb for touch-like pointers.
inline constexpr double kScrollbarInteractiveSize = 48;

struct CoScrollbarGeometry {
  /// False when there is nothing to draw: no scroll range, no room for a track, endless content.
  bool paintable = false;
  bool scrollable = false;
  QRectF track;
  QRectF thumb;
  QLineF border;  // the one-pixel line along the track's inner edge
  double thumbExtent = 0;
  double thumbOffset = 0;
  double traversableExtent = 0;

  /// Whether a wheel over `pos` belongs to the bar: it must be visible (`fade` above 0).
  bool hitTest(QPointF pos, double fade) const;
  /// Whether the pointer hits the bar; a faded bar answers only a mouse hover, near the thumb.
  bool hitTestInteractive(QPointF pos, CoPointerKind kind, double fade, bool forHover = false) const;
  /// Whether the pointer hits the thumb of a visible bar.
  bool hitTestOnlyThumbInteractive(QPointF pos, CoPointerKind kind, double fade) const;
};

/// The x of the thumb's left edge of a right-side vertical bar painted in `size`.
double coScrollbarBarX(QSizeF size, const CoScrollbarLook &look);

/// Track, thumb and border of a bar painted in `size` for the given metrics and axis.
CoScrollbarGeometry coScrollbarGeometry(const CoScrollMetrics &m, CoAxisDirection axis, QSizeF size,
                                        const CoScrollbarLook &look);

/// The thumb's offset along the traversable track for the current position.
double coThumbScrollOffset(const CoScrollMetrics &m, const CoScrollbarGeometry &g);

/// The scroll offset (relative to the minimum) that a thumb offset along the track stands for.
double coTrackToScroll(const CoScrollMetrics &m, const CoScrollbarGeometry &g, double trackOffset);
