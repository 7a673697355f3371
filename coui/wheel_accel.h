#pragma once
// Accelerated mouse-wheel and trackpad scrolling, shared by every long scroll view: notches that
// follow each other within 150 ms add up from where the previous notch aimed, not from where
// its still running animation has got to. The scroll views themselves accept user scrolling only
// while userScrollAllowed() is set: while a pointer is down on a wrapped view and while one of
// its wheel or trackpad events is handled.
//
// The logic is one; two adapters wrap it: wheelAccel() for a Qt scroll area and WheelAccelBox
// for a scroll view of the render tree.
#include <QPointer>
#include <functional>
#include <optional>

#include "render/render_proxy.h"

class QAbstractScrollArea;

/// What accelerated scrolling moves: one vertical scroll position.
class WheelScrollTarget {
 public:
  virtual ~WheelScrollTarget() = default;
  virtual qreal position() const = 0;
  virtual qreal maxExtent() const = 0;
  /// Moves to `target` over `ms` milliseconds, linearly.
  virtual void animateTo(qreal target, int ms) = 0;
  virtual void jumpTo(qreal target) = 0;
};

/// Returns a time stamp (PointerEvent::timeStampUs) before which events are ignored, or none.
using IgnoreTsFn = std::function<std::optional<qint64>()>;

class WheelAccel {
 public:
  static constexpr int kWindowMs = 150;  // notches closer than this add up; also the animation time

  /// True while a pointer is down on a wrapped view or while one of its events is handled.
  static bool userScrollAllowed();
  /// A pointer went down (true) or up (false) on a wrapped view.
  static void pointerDown(bool down);
  /// A wheel notch: `delta` is the vertical scroll delta (positive scrolls down); animated.
  static void wheel(WheelScrollTarget &t, qreal delta, qint64 stampUs, int multiplier,
                    const IgnoreTsFn &ignore);
  /// A trackpad pan update: `panDeltaY` follows the fingers; the view jumps by -2 × it × multiplier.
  static void trackpad(WheelScrollTarget &t, qreal panDeltaY, qint64 stampUs, int multiplier,
                       const IgnoreTsFn &ignore);
  /// The position the last accelerated scroll aimed at.
  static qreal lastTarget();
  /// Forgets the shared values (tests).
  static void reset();

 private:
  static void step(WheelScrollTarget &t, qreal delta, qint64 stampUs, bool animate, int multiplier,
                   const IgnoreTsFn &ignore);
};

/// Wraps a Qt scroll area: its viewport's wheel and trackpad events scroll the vertical bar with
/// acceleration (they are not passed on), presses set userScrollAllowed. The filter lives as a
/// child of the area.
void wheelAccel(QAbstractScrollArea *area, int multiplier, IgnoreTsFn ignoreTsCb = {});

/// The same for a scroll view of the render tree: the box covers its whole area for hits (also
/// where the child paints nothing) and takes the wheel events over it.
class WheelAccelBox : public RenderProxyBox {
 public:
  /// `target` must outlive the box (it is the scroll view the box wraps).
  WheelAccelBox(WheelScrollTarget *target, int multiplier, IgnoreTsFn ignoreTsCb,
                std::unique_ptr<RenderBox> child);
  void handleEvent(const PointerEvent &e) override;

 private:
  WheelScrollTarget *target_;
  int multiplier_;
  IgnoreTsFn ignore_;
};
