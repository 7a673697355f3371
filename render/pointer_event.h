#pragma once
// What the render tree receives from the pointer: one event type for presses, moves, hovers,
// wheel notches and trackpad pans, in the host widget's coordinates, from the mouse or a
// tablet's pen (with its pressure).
#include <QPointF>
#include <Qt>

enum class PointerKind {
  down,     // a button went down; starts a new pointer id
  move,     // moved with a button held
  up,       // the last button was released; ends the pointer
  cancel,   // the pointer is gone without an up (the host was hidden, the grab was lost)
  hover,    // moved without a button
  enter,    // hover tracking: the pointer came over a box that tracks hovering
  exit,     // hover tracking: the pointer left it
  scroll,   // a mouse-wheel notch; scrollDelta in logical pixels, positive = content moves up
  panZoom,  // a trackpad pan update; panDelta follows the fingers, positive y = downwards
};

/// What made the pointer: a tablet's pen tip, its other end (the eraser), a finger, the mouse.
enum class PointerDevice { mouse, touch, stylus, invertedStylus, unknown };

struct PointerEvent {
  PointerKind kind = PointerKind::hover;
  int pointer = 0;           // the press this event belongs to; 0 for hover, wheel and pan
  QPointF position;          // in the host widget
  QPointF localPosition;     // in the receiving box; set by the dispatcher for each receiver
  Qt::MouseButtons buttons;  // held buttons (for down: the pressed one(s); for up: none)
  Qt::KeyboardModifiers modifiers;
  PointerDevice device = PointerDevice::mouse;
  // A device that senses pressure reports it between its minimum and maximum; the mouse has
  // none (both bounds equal).
  double pressure = 0, pressureMin = 0, pressureMax = 0;
  qint64 timeStampUs = 0;        // CoClock microseconds; distinct for every event of one host
  QPointF scrollDelta;           // scroll only
  QPointF panDelta;              // panZoom only
  mutable bool handled = false;  // scroll and panZoom: set by the box that took the signal

  bool isDown() const { return kind == PointerKind::down; }
  bool isUp() const { return kind == PointerKind::up; }
  /// The same event as seen by a box whose origin is at `origin` in host coordinates.
  PointerEvent at(QPointF origin) const {
    PointerEvent e = *this;
    e.localPosition = position - origin;
    return e;
  }
};
