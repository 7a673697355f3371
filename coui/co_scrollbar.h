#pragma once
// The editor's overlay scrollbar: a thin thumb that fades in while the content scrolls and out
// after a pause, highlights under the mouse, drags, and pages the content on a track click.
//
// It sits over the viewport of any QAbstractScrollArea (the render host is one) and drives the
// area's own scroll bar, which it hides; so the area keeps its scrolling logic and wheel
// handling, and the bar only replaces how the position is shown and dragged. The area's scroll
// bar page step is taken as the viewport extent in scroll units, as Qt's own bar takes it.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "coui/co_animation.h"
#include "coui/notifier.h"
#include "coui/scrollbar_geometry.h"

class QAbstractScrollArea;
class QScrollBar;
class QMouseEvent;
class QWheelEvent;

class CoScrollbar : public QWidget, public UiRefresh {
  Q_OBJECT
 public:
  /// Draws over the bar after each of its paints (the editor's scrollbar marks).
  using PaintCallback = std::function<void(QPainter &, QSizeF size, const CoScrollbar &bar)>;
  /// True when the bar starts to appear, false once it has faded out completely.
  using ShowCallback = std::function<void(bool shown, CoScrollbar &bar)>;

  struct Options {
    /// true: once shown the thumb stays, and hovering shows the track; otherwise it fades out.
    std::optional<bool> thumbVisibility;
    int timeToFade = 600;
    PaintCallback onPaint;
    ShowCallback onShowChange;
    /// Each scroll of the area the bar follows (a new offset or a new range), with its metrics.
    std::function<void(const CoScrollMetrics &)> onScrollEvent;
  };

  static constexpr int kFadeMs = 300;
  static constexpr int kHoverMs = 200;
  static constexpr int kPageMs = 100;
  static constexpr double kPageFraction = 0.8;

  /// Lays the bar over `area`'s viewport for the given axis and hides the area's own bar there.
  CoScrollbar(QAbstractScrollArea *area, Qt::Orientation orientation, Options options);
  ~CoScrollbar() override;

  /// Changes the stay-visible flag: true shows the bar now and keeps it, otherwise it fades out.
  void setThumbVisibility(std::optional<bool> visible);
  bool showScrollbar() const { return options_.thumbVisibility.value_or(false); }

  /// The x of the thumb's left edge of a right-side vertical bar painted in `size`.
  double barX(QSizeF size) const { return coScrollbarBarX(size, look_); }
  double thickness() const { return look_.thickness; }

  /// The geometry of the last accepted metrics, absent before the area reported any.
  const std::optional<CoScrollbarGeometry> &barGeometry() const { return geometry_; }
  double fadeValue() const { return fade_.curved(); }
  bool isHovered() const { return hovered_; }
  bool isDragging() const { return dragging_; }
  QColor thumbColor() const;
  QColor trackColor() const;
  QColor trackBorderColor() const;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  /// uiRefresh() repaints the bar, and so its owner's marks.
  void rebuild() override { update(); }

 private:
  CoScrollMetrics readMetrics() const;
  CoAxisDirection axis() const;
  void followArea();
  void onScrolled(bool valueChanged);
  void acceptMetrics();
  void fadeIn();
  void fadeOut();
  void startFadeTimer();
  void onFadeStatus(CoAnimation::Status s);
  void handleHover(QPointF pos, CoPointerKind kind);
  void handleHoverExit();
  QWidget *inViewport(QObject *o) const;
  bool handlePress(QMouseEvent *e, QPointF pos);
  void handleThumbPressStart(QPointF pos);
  void handleThumbPressUpdate(QPointF pos);
  void handleThumbPressEnd();
  void pageTrack(QPointF pos);
  bool handleWheel(QWheelEvent *e, QPointF pos);
  void setValue(double v);
  double along(QPointF p) const;
  QColor onSurface(double opacity) const;
  bool isDark() const;
  void repaintBar();

  QPointer<QAbstractScrollArea> area_;
  QPointer<QScrollBar> bar_;
  Qt::Orientation orientation_;
  Options options_;
  CoScrollbarLook look_;
  std::optional<CoScrollMetrics> metrics_;
  std::optional<CoScrollbarGeometry> geometry_;
  QSize paintedSize_;
  CoAnimation fade_{kFadeMs, kFadeMs};
  CoAnimation hover_{kHoverMs, kHoverMs};
  CoAnimation page_{kPageMs, kPageMs};
  double pageFrom_ = 0, pageTo_ = 0;
  CoTimer fadeTimer_;
  bool hovered_ = false;
  bool dragging_ = false;         // colours: the thumb shows as dragged
  bool dragActive_ = false;       // the drag itself: blocks wheel scrolling over the bar
  bool forwardingWheel_ = false;  // a wheel over the bar is on its way to the viewport
  bool swallowRelease_ = false;
  QPointF dragStart_;
  std::optional<QPointF> dragLast_;
  double dragStartOffset_ = 0;
};
