#pragma once
// Boxes that follow another box of the tree: a toolbar, a handle or a note pinned to a line sits
// in an overlay entry, yet is painted where the line is and moves with it when the document
// scrolls or the line moves.
//
// The line's view wraps its content in a LayerLinkTarget of a LayerLink it keeps for its life;
// a LayerLinkFollower anywhere in the same host (an overlay entry, outside any repaint boundary,
// since it must be painted again whenever the target moves) paints and hit-tests its child at
// the target's top-left corner plus an offset, and shows nothing while the link has no target.
// The target's place is read at paint and hit time from the laid-out tree (every box paints its
// children at their offsets), so a follower never lags a frame behind its target.
#include <QRectF>
#include <memory>
#include <optional>

#include "render/render_proxy.h"

class LayerLink {
 public:
  LayerLink() = default;
  LayerLink(const LayerLink &) = delete;
  LayerLink &operator=(const LayerLink &) = delete;

  /// The target while it is in a host and laid out; null otherwise.
  RenderBox *target() const;
  /// The target's area in its host's coordinates; none without a target.
  std::optional<QRectF> targetRect() const;

 private:
  friend class LayerLinkTarget;
  BoxPtr<RenderBox> target_;
};

/// Its child's size; the link leads here while this box is in a host. A link has one target: a
/// second target attached to the same link takes it over, and the first one's leaving then
/// does not clear it.
class LayerLinkTarget : public RenderProxyBox {
 public:
  LayerLinkTarget(std::shared_ptr<LayerLink> link, std::unique_ptr<RenderBox> child);
  ~LayerLinkTarget() override;
  const std::shared_ptr<LayerLink> &link() const { return link_; }

 protected:
  void attached() override;
  void detached() override;

 private:
  std::shared_ptr<LayerLink> link_;
};

/// Shows its child at the link target's top-left corner plus `offset` (logical pixels), laid out
/// with the follower's constraints loosened; neither painted nor hit without a target or when
/// the target is in another host.
class LayerLinkFollower : public RenderProxyBox {
 public:
  LayerLinkFollower(std::shared_ptr<LayerLink> link, QPointF offset, std::unique_ptr<RenderBox> child);
  void setOffsetFromTarget(QPointF offset);
  QPointF offsetFromTarget() const { return offset_; }
  /// Where the child is shown, in this box's coordinates; none while it is not shown.
  std::optional<QPointF> childOrigin() const;

  void paint(QPainter &p, QPointF offset) override;
  bool hitTest(HitTestResult &result, QPointF local) override;

 protected:
  void performLayout() override;

 private:
  /// Moves the child to where the target is now; false while it is not shown.
  bool place();
  std::shared_ptr<LayerLink> link_;
  QPointF offset_;
};
