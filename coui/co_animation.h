#pragma once
// Timed 0..1 values for fades, hover highlights and animated scrolls.
//
// Runs on CoClock through a CoTimer, so tests move animations with CoClock::advance instead of
// waiting for frames.
#include <QObject>
#include <optional>

#include "cobase/clock.h"

/// A cubic easing curve through (0,0), (a,b), (c,d), (1,1), as CSS cubic-bezier().
struct CoCubic {
  double a, b, c, d;
  /// The eased value at `t` in 0..1.
  double transform(double t) const;
};

inline constexpr CoCubic kFastOutSlowIn{0.4, 0.0, 0.2, 1.0};
inline constexpr CoCubic kEaseInOut{0.42, 0.0, 0.58, 1.0};
inline constexpr CoCubic kEaseOut{0.0, 0.0, 0.58, 1.0};

/// A value that runs from 0 to 1 (forward) or back to 0 (reverse) over a duration.
class CoAnimation : public QObject {
  Q_OBJECT
 public:
  enum class Status { dismissed, forward, reverse, completed };

  CoAnimation(int forwardMs, int reverseMs, QObject *parent = nullptr);

  /// Linear progress 0..1.
  double value() const { return value_; }
  /// Progress shaped by the curve (linear when none is set).
  double curved() const { return curve_ ? curve_->transform(value_) : value_; }
  void setCurve(const CoCubic &curve) { curve_ = curve; }
  Status status() const { return status_; }
  bool isAnimating() const { return tick_.isActive(); }

  /// Runs toward 1 from the current value; the status turns forward at once.
  void forward();
  /// Runs toward 0 from the current value; the status turns reverse at once.
  void reverse();
  /// Jumps to `v` without animating (status dismissed at 0, completed otherwise).
  void setValue(double v);
  void stop() { tick_.stop(); }

 signals:
  void changed();
  void statusChanged(CoAnimation::Status status);

 private:
  void run(double target, int fullMs, Status running);
  void onTick();
  void nextFrame(qint64 elapsed);
  void setStatus(Status s);

  int forwardMs_, reverseMs_;
  double value_ = 0, from_ = 0, target_ = 0;
  qint64 startMs_ = 0, spanMs_ = 0;
  Status status_ = Status::dismissed;
  std::optional<CoCubic> curve_;
  CoTimer tick_;
};
