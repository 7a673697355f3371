#pragma once
// Box constraints and edge insets: the values the render tree's layout protocol passes around.
#include <QMarginsF>
#include <QSizeF>
#include <Qt>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

inline constexpr qreal kInfinity = std::numeric_limits<qreal>::infinity();

/// The sizes a parent allows its child: min <= width <= max, min <= height <= max.
/// A max of kInfinity means unbounded along that axis.
struct BoxConstraints {
  qreal minWidth = 0, maxWidth = kInfinity, minHeight = 0, maxHeight = kInfinity;

  static BoxConstraints tight(QSizeF s) { return {s.width(), s.width(), s.height(), s.height()}; }
  /// 0 up to `s` along both axes.
  static BoxConstraints loose(QSizeF s) { return {0, s.width(), 0, s.height()}; }
  /// Exactly `width` (when given) and `height` (when given); the other axis is unbounded.
  static BoxConstraints tightFor(std::optional<qreal> width, std::optional<qreal> height) {
    return {width.value_or(0), width.value_or(kInfinity), height.value_or(0), height.value_or(kInfinity)};
  }

  bool isTight() const { return minWidth >= maxWidth && minHeight >= maxHeight; }
  bool hasBoundedWidth() const { return maxWidth < kInfinity; }
  bool hasBoundedHeight() const { return maxHeight < kInfinity; }
  /// The same limits with every minimum dropped to 0.
  BoxConstraints loosen() const { return {0, maxWidth, 0, maxHeight}; }
  /// Shrinks both axes by the insets (never below 0): what a child inside that padding may take.
  BoxConstraints deflate(const QMarginsF &m) const {
    const qreal h = m.left() + m.right(), v = m.top() + m.bottom();
    const qreal minW = std::max<qreal>(0, minWidth - h), minH = std::max<qreal>(0, minHeight - v);
    return {minW, std::max(minW, maxWidth - h), minH, std::max(minH, maxHeight - v)};
  }
  /// These limits kept inside `outer`'s.
  BoxConstraints enforce(const BoxConstraints &outer) const {
    return {std::clamp(minWidth, outer.minWidth, outer.maxWidth),
            std::clamp(maxWidth, outer.minWidth, outer.maxWidth),
            std::clamp(minHeight, outer.minHeight, outer.maxHeight),
            std::clamp(maxHeight, outer.minHeight, outer.maxHeight)};
  }
  qreal constrainWidth(qreal w) const { return std::clamp(w, minWidth, std::max(minWidth, maxWidth)); }
  qreal constrainHeight(qreal h) const { return std::clamp(h, minHeight, std::max(minHeight, maxHeight)); }
  /// The allowed size nearest to `s`.
  QSizeF constrain(QSizeF s) const { return {constrainWidth(s.width()), constrainHeight(s.height())}; }
  QSizeF smallest() const { return {minWidth, minHeight}; }
  /// The largest allowed size; an unbounded axis gives its minimum.
  QSizeF biggest() const {
    return {hasBoundedWidth() ? maxWidth : minWidth, hasBoundedHeight() ? maxHeight : minHeight};
  }

  /// Whether `s` is a size these limits allow (finite and inside them, within rounding).
  bool isSatisfiedBy(QSizeF s) const {
    constexpr qreal eps = 1e-6;
    return std::isfinite(s.width()) && std::isfinite(s.height()) && s.width() >= minWidth - eps &&
           s.width() <= maxWidth + eps && s.height() >= minHeight - eps && s.height() <= maxHeight + eps;
  }

  bool operator==(const BoxConstraints &) const = default;
};

/// Insets that may be given relative to the reading direction (start/end instead of left/right).
struct EdgeInsets {
  qreal start = 0, top = 0, end = 0, bottom = 0;
  bool directional = false;  // start/end follow the text direction; otherwise start is left

  static EdgeInsets all(qreal v) { return {v, v, v, v, false}; }
  static EdgeInsets ltrb(qreal l, qreal t, qreal r, qreal b) { return {l, t, r, b, false}; }
  static EdgeInsets fromStart(qreal s, qreal t, qreal e, qreal b) { return {s, t, e, b, true}; }

  /// Left/right insets for `dir`; insets that are not directional ignore it.
  QMarginsF resolve(Qt::LayoutDirection dir) const {
    const bool flip = directional && dir == Qt::RightToLeft;
    return flip ? QMarginsF(end, top, start, bottom) : QMarginsF(start, top, end, bottom);
  }
  bool operator==(const EdgeInsets &) const = default;
};
