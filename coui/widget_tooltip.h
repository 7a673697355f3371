#pragma once
// A hover tooltip whose content is a widget the owner builds each time it opens (the document's
// links to notes show a preview of the linked note this way).
//
// It waits 800 ms after the mouse enters the owner, fades in over the owner's window, stays while
// the mouse is over the owner or the tooltip, fades out 100 ms after it left both, and closes at
// once on any press in the application. Touch pointers never open it.
#include <QMargins>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <memory>

#include "coui/co_animation.h"

/// Where a tooltip box of size `box` goes inside an overlay of size `overlay` for a target point:
/// below when it fits there (or fits neither way), else above; kept `margin` from the edges and
/// centred in the overlay when it is too wide for them. Returns the box's top-left corner.
QPointF tooltipPosition(QSizeF overlay, QSizeF box, QPointF target, double verticalOffset = 10,
                        bool preferBelow = true, double margin = 10);

class WidgetTooltip : public QObject {
  Q_OBJECT
 public:
  using Builder = std::function<QWidget *()>;

  static constexpr int kWaitMs = 800;        // hover before showing
  static constexpr int kHoverHideMs = 100;   // delay of the hide after the mouse left
  static constexpr int kPressHideMs = 1500;  // the same after a long press on the owner
  static constexpr int kLongPressMs = 500;
  static constexpr int kFadeInMs = 150;
  static constexpr int kFadeOutMs = 75;
  static constexpr double kVerticalOffset = 10;  // from the owner's centre

  /// Attaches to `owner` (and dies with it); `builder` makes the content on every opening.
  WidgetTooltip(QWidget *owner, Builder builder);
  ~WidgetTooltip() override;

  /// The desktop's standard tooltip height, padding and font size, for builders that want to
  /// look like a standard tooltip.
  static int defaultHeight() { return 24; }
  static QMargins defaultPadding() { return QMargins(8, 0, 8, 0); }
  static int defaultFontSize() { return 10; }

  /// Opens the tooltip now; false when it was open already or the owner is not shown.
  bool ensureTooltipVisible();
  /// The open tooltip box (a child of the owner's window), or null.
  QWidget *box() const { return box_; }
  double opacity() const { return fade_.curved(); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void showLater();
  void hide(bool immediately = false);
  void createEntry();
  void removeEntry();
  bool onOwnerEvent(QEvent *event);
  void onGlobalPointer(QEvent *event);

  QPointer<QWidget> owner_;
  Builder builder_;
  QPointer<QWidget> box_;
  CoAnimation fade_{kFadeInMs, kFadeOutMs};
  CoTimer showTimer_, hideTimer_, longPress_;
  std::unique_ptr<QObject> route_;  // the application-wide pointer route while open
  bool pressActivated_ = false;
};
