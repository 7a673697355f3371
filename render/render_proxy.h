#pragma once
// A box with at most one child that takes its child's size: the base of boxes that add
// painting, hit rules or measuring around one child.
#include "render/render_box.h"

class RenderProxyBox : public RenderBox {
 public:
  RenderProxyBox() = default;
  explicit RenderProxyBox(std::unique_ptr<RenderBox> child) { setChild(std::move(child)); }
  /// Replaces the child (the old one is destroyed); null leaves the box empty. Returns the child.
  RenderBox *setChild(std::unique_ptr<RenderBox> child);
  template <class T>
  T *setChild(std::unique_ptr<T> c) {
    return static_cast<T *>(setChild(std::unique_ptr<RenderBox>(std::move(c))));
  }

 protected:
  /// Lays the child out with the box's own constraints; without a child the smallest size.
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  /// Lays the child out with `c` at (0, 0) and takes its size (the smallest of `c` without one).
  void layoutChildWith(const BoxConstraints &c);
  QSizeF dryLayoutWith(const BoxConstraints &c) const;
};

/// Adds its own limits to the parent's (kept inside them): exactly 200 wide, at least 30 high...
/// Without a child it takes the smallest size the combined limits allow.
class RenderConstrainedBox : public RenderProxyBox {
 public:
  explicit RenderConstrainedBox(BoxConstraints extra, std::unique_ptr<RenderBox> child = nullptr)
      : RenderProxyBox(std::move(child)), extra_(extra) {}
  const BoxConstraints &extra() const { return extra_; }
  void setExtra(const BoxConstraints &c);

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  BoxConstraints extra_;
};
