#pragma once
// The box of the render tree: layout, paint and hit test of one rectangle and its children.
//
// Layout protocol: a parent calls child->layout(constraints) and reads child->size(); the child
// sizes itself inside the constraints in performLayout() and places its own children with
// setOffset(). Intrinsic sizes and dry layout answer without laying out. A box whose size cannot
// change its parent (tight constraints, or a parent that ignores the size) is a relayout
// boundary: markNeedsLayout() stops there and the host lays out just that subtree again.
//
// Hit testing collects every box on the path under a point, innermost first; see HitBehavior.
//
// Intrinsic sizes and dry layouts are cached per box until markNeedsLayout(); a box whose cache
// held values also dirties its parent, whose own answers were made from them. A repaint boundary
// paints into a layer of its own that is reused while nothing inside it asked for paint.
//
// Damage: a frame repaints only what changed. A boundary whose layer went stale damages where it
// was drawn last and where it stands now; a change outside every boundary (a box painted or laid
// out anew for its own sake, a size that changed, a child that moved) damages the whole host.
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "render/geometry.h"
#include "render/pointer_event.h"

class RenderBox;
class RenderHost;

/// A handle to a box that reads null once the box is destroyed (like QPointer for QObjects).
template <class T>
class BoxPtr {
 public:
  BoxPtr() = default;
  BoxPtr(T *box);  // NOLINT: converts like a plain pointer
  T *get() const { return ref_ && *ref_ ? static_cast<T *>(*ref_) : nullptr; }
  T *operator->() const { return get(); }
  T &operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const BoxPtr &o) const { return get() == o.get(); }

 private:
  std::shared_ptr<RenderBox *> ref_;
};

/// An intrinsic size: the least width at which the content paints properly for a given height,
/// the width beyond which more width adds no height, and the same two for heights.
enum class Intrinsic { minWidth, maxWidth, minHeight, maxHeight };
inline bool isWidth(Intrinsic i) {
  return i == Intrinsic::minWidth || i == Intrinsic::maxWidth;
}

/// How a box takes part in hit testing when no child of it is hit.
enum class HitBehavior {
  deferToChild,  // hit only through a child
  opaque,        // hit anywhere inside its size; boxes beneath are not tested
  translucent,   // on the path anywhere inside its size, but boxes beneath are tested too
};

/// One box on a hit path, with the hit point in its own coordinates.
struct HitTestEntry {
  BoxPtr<RenderBox> box;
  QPointF localPosition;
  QPointF origin;  // the box's top-left corner in host coordinates at hit time
};

/// The path under one point, innermost box first.
class HitTestResult {
 public:
  explicit HitTestResult(QPointF hostPosition = {}) : position_(hostPosition) {}
  /// Appends `box`, hit at `local` (its own coordinates). Called by RenderBox::hitTest.
  void add(RenderBox *box, QPointF local) { path_.push_back({box, local, position_ - local}); }
  const std::vector<HitTestEntry> &path() const { return path_; }
  QPointF position() const { return position_; }
  /// Whether `box` is on the path.
  bool holds(const RenderBox *box) const;
  /// Puts the path of `inner` (a test at the same position) before this one's.
  void prepend(const HitTestResult &inner) {
    path_.insert(path_.begin(), inner.path_.begin(), inner.path_.end());
  }
  /// The innermost box on the path of type T, or null.
  template <class T>
  T *find() const;

 private:
  QPointF position_;
  std::vector<HitTestEntry> path_;
};

/// What a box tells assistive technology and tests about itself (render/semantics.h).
struct Semantics {
  QString key;    // names the box among its host's boxes
  QString value;  // what it shows, as plain text
};

/// What a parent keeps for each of its children: where it put the child, and whatever else its
/// layout needs of each (a flex weight). The parent chooses the kind in setupParentData.
struct ParentData {
  virtual ~ParentData() = default;
  QPointF offset;
};

class RenderBox {
 public:
  RenderBox() = default;
  RenderBox(const RenderBox &) = delete;
  RenderBox &operator=(const RenderBox &) = delete;
  /// Destroys the children; handles to this box read null from here on.
  virtual ~RenderBox();

  // ---- tree ----
  RenderBox *parent() const { return parent_; }
  const std::vector<std::unique_ptr<RenderBox>> &children() const { return children_; }
  RenderBox *child(size_t i = 0) const { return i < children_.size() ? children_[i].get() : nullptr; }
  /// Takes ownership of `child` and puts it at `index` (the end when out of range); returns it.
  RenderBox *insertChild(std::unique_ptr<RenderBox> child, size_t index = size_t(-1));
  template <class T>
  T *addChild(std::unique_ptr<T> child) {
    return static_cast<T *>(insertChild(std::move(child)));
  }
  /// Hands `child` back to the caller; null when it is not a child of this box.
  std::unique_ptr<RenderBox> removeChild(RenderBox *child);
  /// Destroys every child (a rebuild replaces them).
  void clearChildren();
  /// The host this box is shown in, or null while it is not attached to one.
  RenderHost *host() const { return host_; }
  int depth() const { return depth_; }

  // ---- layout ----
  /// Sizes this box (and lays out its subtree) for `c`. Skipped when nothing changed since the
  /// last layout. `parentUsesSize` false makes the box a relayout boundary.
  void layout(const BoxConstraints &c, bool parentUsesSize = true);
  QSizeF size() const { return size_; }
  const BoxConstraints &constraints() const { return constraints_; }
  bool needsLayout() const { return needsLayout_; }
  /// What the parent keeps for this box (null without a parent); the parent's kind of data.
  ParentData *parentData() const { return parentData_.get(); }
  /// Position of this box's top-left corner in its parent, kept in the parent data; set by the
  /// parent during layout. (0, 0) without a parent.
  QPointF offset() const { return parentData_ ? parentData_->offset : QPointF(); }
  void setOffset(QPointF o) {
    if (parentData_ && parentData_->offset != o) moveTo(o);
  }
  /// Asks for a new layout of this box (and of its parents up to the next relayout boundary),
  /// dropping its cached intrinsic sizes.
  void markNeedsLayout();
  /// Asks for a new paint at the next frame; the enclosing repaint boundary's layer is stale (or
  /// the whole host is damaged when no boundary encloses this box).
  void markNeedsPaint();

  /// The intrinsic size `which` for `extent` along the other axis (kInfinity: unlimited); cached
  /// until the next markNeedsLayout.
  qreal intrinsic(Intrinsic which, qreal extent) const;
  qreal minIntrinsicWidth(qreal height) const { return intrinsic(Intrinsic::minWidth, height); }
  qreal maxIntrinsicWidth(qreal height) const { return intrinsic(Intrinsic::maxWidth, height); }
  qreal minIntrinsicHeight(qreal width) const { return intrinsic(Intrinsic::minHeight, width); }
  qreal maxIntrinsicHeight(qreal width) const { return intrinsic(Intrinsic::maxHeight, width); }
  /// The size layout(c) would give, without laying out; cached like the intrinsic sizes.
  QSizeF dryLayout(const BoxConstraints &c) const;

  // ---- paint ----
  /// Paints this box with its top-left corner at `offset` in the painter's coordinates.
  /// The default paints the children at their offsets.
  virtual void paint(QPainter &p, QPointF offset);
  /// A repaint boundary paints its subtree into a layer of its own (an image at the device's
  /// pixel ratio, widened by overflow()), and draws that layer again while nothing inside asked
  /// for paint: a caret blinking in one line repaints that line, not the document. Its subtree
  /// sees offsets from its origin. Use it for boxes of a screenful or less: a layer larger than
  /// kMaxLayerPixels, or one under a scaling or rotating painter, is painted directly instead.
  /// So is one stale at two paints in a row (a line typed in), whose image would not be reused:
  /// at the pixel and inside the bounds the image would have, which is made again when missing.
  bool isRepaintBoundary() const { return repaintBoundary_; }
  void setRepaintBoundary(bool on);
  static constexpr qint64 kMaxLayerPixels = 4096LL * 4096;
  /// Paints `child` at `offset`, through its layer for a repaint boundary.
  static void paintChild(QPainter &p, RenderBox &child, QPointF offset);
  /// Whether this boundary's layer waits for a new paint (true while it has none).
  bool layerStale() const { return layerStale_; }

  // ---- hit testing ----
  /// Tests the point `local` (this box's coordinates); adds the boxes hit to `result`, innermost
  /// first, and answers whether the point counts as hit (which stops the test of boxes beneath).
  virtual bool hitTest(HitTestResult &result, QPointF local);
  HitBehavior hitBehavior() const { return behavior_; }
  void setHitBehavior(HitBehavior b) { behavior_ = b; }
  /// How far this box's hit area and painting reach beyond its size on each side (a drag handle
  /// that catches pointers next to it); parents that skip children outside a point or a clip
  /// widen their search by it.
  virtual QMarginsF overflow() const { return {}; }
  /// A pointer event of a pointer whose hit path holds this box (and enter/exit for hover
  /// trackers); `e.localPosition` is in this box's coordinates.
  virtual void handleEvent(const PointerEvent &e) { (void)e; }
  /// Whether the host sends this box enter and exit events.
  virtual bool tracksHover() const { return false; }
  /// The mouse cursor over this box; none defers to the boxes outside it.
  virtual std::optional<Qt::CursorShape> cursor() const { return std::nullopt; }

  // ---- accessibility ----
  /// What the host's accessible interface shows of this box; none for a box it passes over.
  virtual std::optional<Semantics> semantics() const { return std::nullopt; }

  // ---- coordinates ----
  /// `local` (this box's coordinates) in host coordinates, and back.
  QPointF localToHost(QPointF local) const;
  QPointF hostToLocal(QPointF hostPos) const { return hostPos - localToHost({}); }
  /// Whether `local` lies inside this box's size (right and bottom edges excluded).
  bool contains(QPointF local) const {
    return local.x() >= 0 && local.y() >= 0 && local.x() < size_.width() && local.y() < size_.height();
  }

 protected:
  /// Gives `child` the parent data this box keeps for it; override for a kind of its own.
  virtual void setupParentData(RenderBox &child) const;
  /// Sets size() from constraints() and lays out the children. Default: a box without children
  /// takes the smallest size; with children, each is laid out loosely at (0, 0) and the box takes
  /// the constrained size of the largest.
  virtual void performLayout();
  virtual QSizeF computeDryLayout(const BoxConstraints &c) const;
  /// Default: the largest of the children's.
  virtual qreal computeIntrinsic(Intrinsic which, qreal extent) const;
  /// Whether the box counts as hit at `local` when no child is; default: opaque behaviour.
  virtual bool hitTestSelf(QPointF local) { return behavior_ == HitBehavior::opaque && contains(local); }
  /// Tests the children, top-most (last) first, and stops at the first one hit.
  virtual bool hitTestChildren(HitTestResult &result, QPointF local);
  /// Called when the box joins or leaves a host.
  virtual void attached() {}
  virtual void detached() {}
  /// Called when markNeedsLayout made a clean box dirty (a box that keeps a registry of laid-out
  /// boxes takes itself out of it).
  virtual void onNeedsLayout() {}
  /// Called whenever markNeedsLayout reaches this box: from `child`, whose sizes may have changed
  /// (and only its), or, with null, for this box's own sake (its children or settings changed).
  /// A box that keeps what it learnt of its children's sizes beyond its own cache forgets it here.
  virtual void sizesChanged(const RenderBox *child) { (void)child; }
  void setSize(QSizeF s) { size_ = s; }
  /// Replaces `child`'s parent data (from setupParentData), keeping its offset.
  static void setParentData(RenderBox &child, std::unique_ptr<ParentData> data);

 private:
  template <class T>
  friend class BoxPtr;
  friend class RenderHost;
  void attach(RenderHost *host, int depth);
  void detach();
  std::shared_ptr<RenderBox *> &anchor();
  /// Empties the intrinsic and dry-layout caches; answers whether they held anything.
  bool dropSizeCache() const;
  void paintLayer(QPainter &p, QPointF offset);
  /// Marks the layers of this box's repaint boundaries stale (each damaged once until the host
  /// collects it), without asking for a frame.
  void markLayersStale();
  /// Whether a repaint boundary holds this box's pixels: one among its parents, or itself too
  /// with `self`.
  bool insideBoundary(bool self) const;
  /// Where this boundary's layer stands in the host now (its size widened by overflow()).
  QRectF layerHostRect() const;
  void moveTo(QPointF o);
  /// The propagation of markNeedsLayout to the parents (which are not dirty for their own sake),
  /// coming from `child` (null: from this box itself).
  void markNeedsLayoutUp(const RenderBox *child);
  /// Lays out a box the host was asked to, with the constraints of its last layout; a box that
  /// is no relayout boundary then makes its parent dirty when its size or overflow changed.
  void relayoutInPlace();

  /// One cached answer: an intrinsic size (kind, extent) or a dry layout (constraints).
  struct CachedSize {
    int kind;          // an Intrinsic, or -1 for a dry layout
    BoxConstraints c;  // the extent in minWidth for intrinsics
    QSizeF value;
  };

  RenderBox *parent_ = nullptr;
  RenderHost *host_ = nullptr;
  std::vector<std::unique_ptr<RenderBox>> children_;
  std::shared_ptr<RenderBox *> anchor_;  // shared with BoxPtr handles; cleared on destruction
  std::unique_ptr<ParentData> parentData_;
  BoxConstraints constraints_;
  QSizeF size_;
  int depth_ = 0;
  bool needsLayout_ = true;
  bool relayoutBoundary_ = false;
  bool repaintBoundary_ = false;
  bool layerStale_ = true;
  bool repaintedLast_ = false;  // the last paint of this boundary's layer painted its subtree anew
  bool damageQueued_ = false;   // the host holds this boundary in its damage list
  bool ownLayout_ = false;      // markNeedsLayout was asked of this box itself, not of a child
  QRectF paintedRect_;          // where this boundary's layer was drawn last, in host coordinates
  mutable std::vector<CachedSize> sizeCache_;
  QImage layer_;
  QRectF layerRect_;  // the layer's area in the boundary's coordinates
  HitBehavior behavior_ = HitBehavior::deferToChild;
};

template <class T>
BoxPtr<T>::BoxPtr(T *box) : ref_(box ? box->anchor() : nullptr) {}

template <class T>
T *HitTestResult::find() const {
  for (const HitTestEntry &e : path_)
    if (auto *t = dynamic_cast<T *>(e.box.get())) return t;
  return nullptr;
}
