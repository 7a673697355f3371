#pragma once
// VxeLineButton: the grip at the left edge of the document view beside the line under the mouse.
// Dragging it carries the text "line/<uid>" to a paragraph, which moves the line after its own
// (the paragraph view takes the drop). It stands 5 px above the line's top and fades in; any
// scroll of the document takes it away. While its drag lasts the overlay's `controlDrag` is set,
// so the hover line stays and no other grip is made.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QVariantAnimation;
class RenderEditableProxyBox;
class VxeLine;
class VxeSelectionOverlay;

class VxeLineButton : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 22;
  static constexpr int kHeight = 30;
  static constexpr int kIconSize = 15;
  static constexpr int kFadeMs = 800;
  static constexpr QRgb kGrey800 = 0xFF424242;

  /// A grip for `line` (which must outlive it or take it down first) over `overlay`'s host.
  VxeLineButton(VxeSelectionOverlay *overlay, VxeLine *line);
  ~VxeLineButton() override;

  VxeLine *line() const { return line_; }
  /// What a drag of the grip carries.
  QString dragPayload() const;
  /// Puts the grip beside its line; false (and hidden) while the line has no laid-out box.
  bool place();
  /// The drag's start and its three endings: they set and clear the overlay's `controlDrag`.
  void dragStarted();
  /// `accepted`: a target took the drop ("end", then "complete"); else "end", then "cancel".
  void dragEnded(bool accepted);
  bool dragging() const { return dragging_; }

 protected:
  void paintEvent(QPaintEvent *) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;

 private:
  /// The line's laid-out box while the line is still the document's hover line; none otherwise.
  RenderEditableProxyBox *proxy() const;
  /// The line's look under the pointer: its laid-out area of the window on translucent grey.
  QPixmap lineCopy() const;
  void runDrag();

  /// The overlay while it lives: a grip hidden mid-drag outlives its place in it.
  VxeSelectionOverlay *overlay() const { return overlayLife_.expired() ? nullptr : overlay_; }

  VxeSelectionOverlay *overlay_;
  std::weak_ptr<const int> overlayLife_;
  VxeLine *line_;
  std::optional<QPoint> pressAt_;
  bool dragging_ = false;
  qreal opacity_ = 0.1;
  QVariantAnimation *fade_ = nullptr;
};
