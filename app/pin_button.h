#pragma once
// The pin button of the main window's and the note windows' title bars: a tap pins the window
// on top, a long press turns its transparency on or off, and a drag along x that starts at the
// press sets the alpha, one step per pixel.
#include <QElapsedTimer>
#include <QToolButton>
#include <functional>

class PinButton : public QToolButton {
  Q_OBJECT
 public:
  static constexpr int kLongPressMs = 500;
  /// A move this far from the press makes the press a drag.
  static constexpr int kDragStartPx = 4;
  /// The alpha a drag can reach; 255 (opaque) is only the long press's "off".
  static constexpr int kMinAlpha = 50, kMaxAlpha = 250;

  struct Actions {
    std::function<void()> tap;
    std::function<void()> longPress;
    /// The drag began.
    std::function<void()> dragStart;
    /// The drag is `dx` pixels right (negative: left) of its press.
    std::function<void(int dx)> dragTo;
  };

  PinButton(Actions actions, QWidget *parent);

  /// The alpha a drag `dx` pixels from its press gives, starting at `start`.
  static int dragAlpha(int start, int dx);

 protected:
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;

 private:
  Actions actions_;
  QElapsedTimer held_;
  int pressX_ = 0;
  bool pressed_ = false;
  bool dragging_ = false;
};
