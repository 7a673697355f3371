#pragma once
// Gesture recognisers: a box hands each press on its hit path to its recognisers
// (addPointer); each one follows the pointer through the PointerRouter, competes for it in the
// GestureArena and calls its callbacks once it has won. Timing runs on CoTimer.
#include <QPointF>
#include <functional>
#include <map>
#include <memory>

#include "render/gesture_arena.h"
#include "render/pointer_event.h"

class CoTimer;

/// A new pointer id for a press; ids are unique in the process (the router and the arena are
/// shared by every event source).
int newPointerId();
/// Finishes one pointer event after the boxes (or widgets) under it have seen it: routes it,
/// then closes the pointer's arena after a press and sweeps it after a release. Every event
/// source that drives recognisers calls this once per event.
void routePointer(const PointerEvent &e);
/// For a mouse event source that follows one pointer from press to release: whether an event
/// about `button` (none for a move) with `held` buttons down shows that the release of the pointer
/// in progress never came (a pop-up menu or a dialog opened during the press took it), because
/// no other button is held. The source then cancels that pointer before going on.
inline bool releaseWasLost(Qt::MouseButtons held, Qt::MouseButton button) {
  return (held & ~button) == Qt::NoButton;
}

/// Where a gesture happened: in host and in the recogniser's box coordinates.
struct GestureDetails {
  QPointF position;
  QPointF localPosition;
  QPointF delta;  // drag updates: movement since the last update
  Qt::MouseButtons buttons;
  qint64 timeStampUs = 0;
};
using GestureCallback = std::function<void(const GestureDetails &)>;

/// A tap moves at most this far between press and release (logical pixels).
inline constexpr qreal kTouchSlop = 18;
/// A mouse drag along one axis claims the pointer once it has moved this far along it.
inline constexpr qreal kMouseDragSlop = 1;
/// A free (two-axis) mouse drag claims the pointer after this distance.
inline constexpr qreal kMousePanSlop = 2;
inline constexpr int kDoubleTapTimeoutMs = 300;
inline constexpr qreal kDoubleTapSlop = 100;
inline constexpr int kLongPressTimeoutMs = 500;

class GestureRecognizer : public GestureArenaMember {
 public:
  GestureRecognizer() = default;
  GestureRecognizer(const GestureRecognizer &) = delete;
  GestureRecognizer &operator=(const GestureRecognizer &) = delete;
  /// Stops following every pointer and leaves every arena.
  ~GestureRecognizer() override;

  /// Offers a press (`down.localPosition` in the calling box) to the recogniser; it follows the
  /// pointer when it wants this kind of press.
  void addPointer(const PointerEvent &down);

 protected:
  /// Whether this press is of interest (buttons, callbacks present). Default: primary button only.
  virtual bool isPointerAllowed(const PointerEvent &down) const;
  /// Starts following the pointer of `down`.
  virtual void pointerAdded(const PointerEvent &down) = 0;
  /// A routed event of a followed pointer (localPosition set for the box of the press).
  virtual void handlePointer(const PointerEvent &e) = 0;
  /// Enters the pointer's arena and routes its events to handlePointer.
  void startTracking(const PointerEvent &down);
  void stopTracking(int pointer);
  void resolvePointer(int pointer, bool accepted);
  GestureDetails details(const PointerEvent &e) const;
  /// Expires when this recogniser is destroyed: a callback may rebuild the view that owns it, so
  /// code after a callback checks it first.
  std::weak_ptr<void> lifetime() const { return life_; }

 private:
  std::map<int, QPointF> origins_;  // followed pointer -> the box's origin in host coordinates
  std::shared_ptr<void> life_ = std::make_shared<char>();
};

/// A press released without moving away: primary (onTap) or secondary (onSecondaryTap) button.
/// Callbacks come once the recogniser has won the pointer; onTapCancel when it will not be a tap.
class TapRecognizer : public GestureRecognizer {
 public:
  GestureCallback onTapDown, onTapUp, onSecondaryTapDown, onSecondaryTapUp;
  std::function<void()> onTap, onSecondaryTap, onTapCancel;

  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 protected:
  bool isPointerAllowed(const PointerEvent &down) const override;
  void pointerAdded(const PointerEvent &down) override;
  void handlePointer(const PointerEvent &e) override;

 private:
  void checkUp();
  void reset();
  int pointer_ = 0;
  bool won_ = false, downSent_ = false;
  PointerEvent down_;
  std::optional<PointerEvent> up_;
};

/// A recogniser with one CoTimer; it claims pointers only through its timer or its own logic,
/// so winning the arena by default changes nothing for it.
class TimedRecognizer : public GestureRecognizer {
 public:
  TimedRecognizer();
  ~TimedRecognizer() override;
  void acceptGesture(int pointer) override { (void)pointer; }

 protected:
  void startTimer(int ms);
  void stopTimer();
  virtual void timerFired() = 0;

 private:
  std::unique_ptr<CoTimer> timer_;
};

/// Two primary taps within kDoubleTapTimeoutMs and kDoubleTapSlop of each other. While it waits
/// for the second tap it holds the first press's arena, so a tap competing with it is decided
/// only when the wait ends.
class DoubleTapRecognizer : public TimedRecognizer {
 public:
  ~DoubleTapRecognizer() override;
  std::function<void()> onDoubleTap;
  void rejectGesture(int pointer) override;

 protected:
  bool isPointerAllowed(const PointerEvent &down) const override;
  void pointerAdded(const PointerEvent &down) override;
  void handlePointer(const PointerEvent &e) override;
  void timerFired() override { reset(); }

 private:
  void reset();
  std::optional<PointerEvent> firstTap_;  // the released first press, waiting for the second
  std::map<int, QPointF> downs_;          // presses being followed -> where they went down
};

/// A primary press held for kLongPressTimeoutMs without moving beyond kTouchSlop.
class LongPressRecognizer : public TimedRecognizer {
 public:
  GestureCallback onLongPress, onLongPressEnd;
  void rejectGesture(int pointer) override;

 protected:
  bool isPointerAllowed(const PointerEvent &down) const override {
    return down.buttons == Qt::LeftButton && (onLongPress || onLongPressEnd);
  }
  void pointerAdded(const PointerEvent &down) override;
  void handlePointer(const PointerEvent &e) override;
  void timerFired() override;

 private:
  void giveUp();
  int pointer_ = 0;
  bool accepted_ = false;
  PointerEvent down_;
};

/// A primary press that moves: it claims the pointer once the move passes the slop along its
/// axis, or starts at once when it wins the pointer some other way (e.g. alone in the arena).
class DragRecognizer : public GestureRecognizer {
 public:
  enum class Axis { vertical, horizontal, free };
  /// Where onStart reports the drag starting: at the press, or where the slop was passed.
  enum class StartAt { down, slop };
  explicit DragRecognizer(Axis axis = Axis::free, StartAt startAt = StartAt::slop)
      : axis_(axis), startAt_(startAt) {}
  GestureCallback onStart, onUpdate, onEnd;
  std::function<void()> onCancel;

  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 protected:
  void pointerAdded(const PointerEvent &down) override;
  void handlePointer(const PointerEvent &e) override;

 private:
  bool pastSlop(QPointF moved) const;
  void start();
  Axis axis_;
  StartAt startAt_;
  int pointer_ = 0;
  bool accepted_ = false;
  PointerEvent down_, last_;
};
