#pragma once
// The one Qt widget that shows a render tree.
//
// It owns the root box and the overlay entries stacked above it, all laid out to the widget's
// size. It turns Qt's mouse, wheel, key, focus and input-method events into events for the
// tree: a press is hit-tested once and its path, innermost box first, receives every event of
// that pointer; the PointerRouter then gets the event, and the GestureArena is closed after the
// press and swept after the release. Boxes that track hovering get enter and exit; the cursor is
// the innermost box's that has one. A frame lays out what asked for it, paints, and then runs the
// post-frame callbacks.
//
// A frame repaints only its damage (see RenderBox): the stale layers where they were and where
// they are, or the whole host. On screen the damage goes to Qt as the update region (Qt's backing
// store keeps the rest); pump() keeps a frame image of its own the same way.
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "render/focus_node.h"
#include "render/render_box.h"

class RenderHost : public QWidget {
  Q_OBJECT
 public:
  /// Logical pixels one wheel notch (120 eighths of a degree) scrolls.
  static constexpr qreal kWheelNotchPx = 50;

  explicit RenderHost(QWidget *parent = nullptr);
  ~RenderHost() override;

  /// Replaces the root box (the old one is destroyed); returns the new one.
  RenderBox *setRoot(std::unique_ptr<RenderBox> root);
  template <class T>
  T *setRoot(std::unique_ptr<T> root) {
    return static_cast<T *>(setRoot(std::unique_ptr<RenderBox>(std::move(root))));
  }
  RenderBox *root() const { return root_; }

  // ---- overlays: boxes above the root, each laid out to the host's size; later ones on top ----
  /// Adds `entry` on top, or just below the overlay entry `below` when given; returns it.
  RenderBox *insertOverlay(std::unique_ptr<RenderBox> entry, RenderBox *below = nullptr);
  /// Takes `entry` off the stack and hands it back (null when it is not an entry).
  std::unique_ptr<RenderBox> removeOverlay(RenderBox *entry);
  std::vector<RenderBox *> overlays() const;

  // ---- frames ----
  /// Asks for a frame: a layout of what asked for it and a repaint of what changed. The frame
  /// runs from the event loop while the host is shown (or at the next pump()).
  void scheduleFrame();
  /// Asks for a frame that repaints the whole host.
  void repaintAll();
  /// `box` (a relayout boundary) needs a new layout; called by RenderBox::markNeedsLayout.
  void scheduleLayout(RenderBox *box);
  /// Runs `fn` once after the next paint (scheduling a frame).
  void addPostFrameCallback(std::function<void()> fn);
  /// Lays out every box that asked for it.
  void flushLayout();
  /// Runs `fn` after every layout; when it answers that it changed the tree, the tree is laid out
  /// and `fn` runs again (a few rounds at most), so what it builds is in the same frame.
  void setAfterLayout(std::function<bool()> fn) { afterLayout_ = std::move(fn); }
  /// A whole frame now, without a screen: layout, the damage repainted into frame(), post-frame
  /// callbacks.
  void pump();
  /// The image pump() keeps (transparent where nothing paints), and the region its last pump
  /// repainted.
  const QImage &frame() const { return frame_; }
  const QRegion &lastDamage() const { return lastDamage_; }
  /// Lays out and paints the whole tree into a new image of the widget's size (transparent
  /// background).
  QImage renderToImage();

  // ---- events ----
  /// The path under `position` (host coordinates), top-most overlay first.
  HitTestResult hitTest(QPointF position);
  /// A box whose hit area reaches past the boxes that hold it (a handle on a block's edge, whose
  /// hit padding reaches into what lies beyond the block) while it is shown in this host: a
  /// position inside its size widened by its overflow() puts it first on the path, wherever the
  /// boxes above would have stopped the test.
  void addReach(RenderBox *box);
  void removeReach(RenderBox *box);
  /// Sends a pointer event to the tree as the Qt handlers do (tests may call it directly). A zero
  /// time stamp is replaced by a fresh one. Answers whether a box took a wheel or pan event.
  bool dispatchPointer(PointerEvent e);
  /// What a drag does over the host.
  enum class DragKind { over, leave, drop };
  /// Sends a drag with the text `payload` at `position` to the drop target under it (the Qt drag
  /// handlers call it; tests may too). Answers whether a target takes it there.
  bool dispatchDrag(DragKind kind, QPointF position, const QString &payload);
  /// The node that receives key and input-method events (its parent nodes get unhandled keys);
  /// null for none. FocusNode::requestFocus is the usual way in.
  void setFocusNode(FocusNode *node);
  FocusNode *focusNode() const { return focus_; }

 protected:
  bool event(QEvent *e) override;
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void wheelEvent(QWheelEvent *e) override;
  void tabletEvent(QTabletEvent *e) override;
  void leaveEvent(QEvent *e) override;
  void hideEvent(QHideEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dragMoveEvent(QDragMoveEvent *e) override;
  void dragLeaveEvent(QDragLeaveEvent *e) override;
  void dropEvent(QDropEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  void inputMethodEvent(QInputMethodEvent *e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;

 private:
  class View;
  friend class RenderBox;
  /// The whole host is damaged (a change outside every layer).
  void damageAll() { fullDamage_ = true; }
  /// `boundary`'s layer went stale: where it was and where it is are damaged.
  void damageLayer(RenderBox *boundary);
  /// Lays out, then turns what was damaged since the last call into a region (host coordinates),
  /// which also waits for the next pump().
  QRegion collectDamage();
  /// The frame asked by scheduleFrame: layout, and the damage handed to Qt.
  void beginFrame();
  void queuePostFrame();
  void paintTree(QPainter &p);
  void runPostFrame();
  void deliver(const std::vector<HitTestEntry> &path, const PointerEvent &e);
  void updateHover(const HitTestResult &r, const PointerEvent &e);
  void exitHover(const PointerEvent &e);
  PointerEvent fromMouse(PointerKind kind, QMouseEvent *e) const;
  PointerEvent fromTablet(PointerKind kind, QTabletEvent *e) const;
  void press(QMouseEvent *e);
  /// Cancels the pointer in progress when `e` shows that its release never came here.
  void cancelLostPointer(QMouseEvent *e);
  bool sendKey(QKeyEvent *e);

  std::unique_ptr<View> view_;  // parent of the root and the overlay entries
  RenderBox *root_ = nullptr;
  std::vector<BoxPtr<RenderBox>> dirty_;
  std::vector<BoxPtr<RenderBox>> staleLayers_;  // boundaries damaged since the last collect
  bool fullDamage_ = true;
  bool framePending_ = false;  // a beginFrame is queued
  QImage frame_;
  QRegion frameDamage_;  // collected, not yet repainted into frame_
  QRegion lastDamage_;
  std::vector<std::function<void()>> postFrame_;
  std::function<bool()> afterLayout_;
  bool postFrameQueued_ = false;
  std::map<int, std::vector<HitTestEntry>> paths_;  // pointer -> hit path of its press
  std::vector<BoxPtr<RenderBox>> reach_;            // see addReach, each while attached here
  std::vector<BoxPtr<RenderBox>> hovered_;          // hover trackers under the mouse, innermost first
  BoxPtr<RenderBox> dropOver_;                      // the drop target a drag is over
  QPointer<FocusNode> focus_;
  int activePointer_ = 0;  // the mouse or pen press in progress, 0 when none
};
