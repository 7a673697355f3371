#pragma once
// The caret marker of another participant of a joint edit: a green bar at that participant's
// caret in the body, with the participant's e-mail as tool tip. The body editor's selection
// overlay draws it over the document; the joint edit lays it out again whenever the
// participant's caret, the caret's line or the scroll position moves.
#include <optional>

#include "vxedit/overlay/stack_item.h"

struct JointConn;

class JointCaretMarker : public VxeStackItem {
 public:
  static constexpr QSizeF kBar{3, 20};
  static constexpr QRgb kColor = 0xFF4CAF50;

  /// `conn` outlives the marker: the joint edit takes the marker out of the overlay before it
  /// drops the participant.
  explicit JointCaretMarker(JointConn &conn);
  /// The overlay id of the participant's marker.
  static QString idOf(const JointConn &conn);

  /// The bar's rectangle in the marker (the overlay's area) after its last layout; none while
  /// the caret's line is not laid out or lies outside the overlay.
  const std::optional<QRectF> &bar() const { return bar_; }

 protected:
  void performLayout() override;
  void paint(QPainter &p, QPointF offset) override;
  bool hitTestSelf(QPointF local) override { return bar_ && bar_->contains(local); }
  bool tracksHover() const override { return true; }
  void handleEvent(const PointerEvent &e) override;

 private:
  std::optional<QRectF> place();

  JointConn &conn_;
  std::optional<QRectF> bar_;
};
