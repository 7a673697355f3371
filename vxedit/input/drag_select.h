#pragma once
// Drag selection over the document: updates reach the selection at most once per 50 ms (the
// latest position wins, the end of the drag flushes it), and a drag only starts selecting once
// the pointer has moved 5 px away from where it went down.
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>

class CoTimer;

class DragSelect {
 public:
  static constexpr int kThrottleMs = 50;
  static constexpr qreal kDeadZonePx = 5;

  struct Hooks {
    /// Whether document gestures are on (resize bars switch them off during their drags).
    std::function<bool()> docGestures;
    /// Whether another control took the press with this stamp (the drag is not the editor's).
    std::function<bool(qint64 stampUs)> ignoresStart;
    /// Whether an update with this stamp comes too early after a press another control took.
    std::function<bool(qint64 stampUs)> ignoresUpdate;
    /// Asks for keyboard focus when the editor has none.
    std::function<void()> focus;
    /// Selects: collapsed at `from` when `to` is none, from the current base to `to` when `from`
    /// is none. Points are global.
    std::function<void(std::optional<QPointF> from, std::optional<QPointF> to)> selectPositionAt;
    /// A failure while applying an update.
    std::function<void(const std::exception &)> onError;
  };

  explicit DragSelect(Hooks hooks);
  ~DragSelect();

  void start(QPointF global, qint64 stampUs);
  void update(QPointF global, qint64 stampUs);
  void end();
  /// Applies the pending update now (also the auto-scroll's way to follow the pointer).
  void flush();
  bool throttling() const;
  std::optional<QPointF> startPoint() const { return start_; }
  /// The latest update's point, none before the first.
  std::optional<QPointF> lastPoint() const;

 private:
  struct Update {
    QPointF global;
    qint64 stampUs = 0;
  };
  void apply();

  Hooks hooks_;
  std::optional<QPointF> start_;
  std::optional<Update> last_;  // kept after it was applied: the auto-scroll applies it again
  std::unique_ptr<CoTimer> timer_;
};
