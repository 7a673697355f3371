#pragma once
// A block in its row with tap areas beside it: the places left and right of a block (its
// margins, the free room its alignment leaves) take the press there, which the editor's own
// click handling then ignores, and put the caret where the block wants it.
#include <functional>
#include <memory>

#include "render/render_box.h"

/// An empty area that takes every press over its whole extent, which the editor's own click
/// handling then leaves alone (as inside `PreventEditClick`): `onDown` gets the area, the
/// press's host position and whether the secondary button made it. The area may be gone once
/// `onDown` has moved the caret (the block rebuilds as the caret enters it).
class BlockTapArea : public RenderBox {
 public:
  using OnDown = std::function<void(const BlockTapArea &area, QPointF host, bool secondary)>;
  explicit BlockTapArea(OnDown onDown);
  void handleEvent(const PointerEvent &e) override;
  /// A press at `host` as the user makes it (the tests drive the area as the pointer does).
  void press(QPointF host, bool secondary = false) const;

 protected:
  void performLayout() override { setSize(constraints().smallest()); }  // sized tight by its place

 private:
  OnDown onDown_;
};

/// The block between two optional areas, all of one height (the block's). A side of a fixed width
/// is as wide as it says; the free sides share the width the block and the fixed sides leave.
class BlockPlace : public RenderBox {
 public:
  struct Side {
    std::unique_ptr<RenderBox> area;  // none: no side
    qreal width = -1;                 // below 0: a share of the free width
  };
  /// `fills`: the block takes the width the fixed sides leave.
  BlockPlace(std::unique_ptr<RenderBox> block, Side left, Side right, bool fills = false);

  /// How far the block and its sides reach past the place's right edge (a block wider than the
  /// room it was given).
  QMarginsF overflow() const override;

 protected:
  void performLayout() override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  RenderBox *block_;
  RenderBox *left_ = nullptr, *right_ = nullptr;
  qreal leftW_, rightW_;
  qreal reach_ = 0;  // the width the block and its sides take
  bool fills_;
};
