#pragma once
// A row or a column: children one after the other along the main axis, sized by their content
// or, with a flex weight (kept in the flex's parent data for that child), sharing the free space
// in proportion to it.
//
// Children lie in order along the main axis, so hit tests and paints find the few children under
// a point or inside the clip by binary search: a column of thousands of lines costs a log.
//
// A long flex without weights keeps what it learnt of its children: their answers to each
// intrinsic question it was asked, and their sizes at its last layout. After a few children
// changed it asks and lays out those alone again, and moves only the children after one whose
// length changed: a line typed in a column of thousands costs that line, not one visit to each.
#include <functional>
#include <vector>

#include "render/render_box.h"

/// What a flex keeps for each child: its offset and its weight (0 sizes the child by its content;
/// above 0 the child shares the free space).
struct FlexParentData : ParentData {
  int flex = 0;
  size_t index = 0;  // the child's place among the flex's children, while the flex keeps it
};

class RenderFlex : public RenderBox {
 public:
  enum class Axis { horizontal, vertical };
  /// How the children sit across: at the start, centred, at the end, or stretched to the box.
  enum class Cross { start, center, end, stretch };
  /// min: as long as the children; max: as long as the constraints allow (when bounded).
  enum class MainSize { min, max };

  explicit RenderFlex(Axis axis, Cross cross = Cross::start, MainSize mainSize = MainSize::max)
      : axis_(axis), cross_(cross), mainSize_(mainSize) {}
  Axis axis() const { return axis_; }
  /// Adds `child` at the end with the weight `flex`; returns it.
  template <class T>
  T *addChild(std::unique_ptr<T> child, int flex = 0) {
    T *c = RenderBox::addChild(std::move(child));
    setFlex(c, flex);
    return c;
  }
  /// The weight of `child` (one of this flex's children); 0 for a box that is not one.
  static int flexOf(const RenderBox &child);
  void setFlex(RenderBox *child, int flex);
  void setCross(Cross c);
  void setMainSize(MainSize m);
  /// The children [first, last) whose main-axis extent, widened by their overflow, overlaps
  /// [from, to) along the main axis (this box's coordinates).
  std::pair<size_t, size_t> childrenAlong(qreal from, qreal to) const;

  void paint(QPainter &p, QPointF offset) override;

 protected:
  void setupParentData(RenderBox &child) const override;
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;
  bool hitTestChildren(HitTestResult &result, QPointF local) override;
  void sizesChanged(const RenderBox *child) override;

 private:
  struct Sizes {
    qreal main = 0, cross = 0;
  };
  using LayoutFn = std::function<QSizeF(RenderBox &, const BoxConstraints &)>;
  /// The one sizing pass, for layout (lays children out) and dry layout (measures only).
  Sizes computeSizes(const BoxConstraints &c, const LayoutFn &layoutChild, std::vector<QSizeF> *sizes) const;
  qreal mainOf(QSizeF s) const { return axis_ == Axis::horizontal ? s.width() : s.height(); }
  qreal crossOf(QSizeF s) const { return axis_ == Axis::horizontal ? s.height() : s.width(); }
  qreal mainOf(QPointF p) const { return axis_ == Axis::horizontal ? p.x() : p.y(); }

  /// The children's answers to one intrinsic question, and those asked again since (indices).
  struct Answers {
    Intrinsic which;
    qreal extent;
    std::vector<qreal> values;
    std::vector<size_t> stale;
  };
  /// Children from which answers and sizes are kept, and how many questions' answers.
  static constexpr size_t kKeptFrom = 64;
  static constexpr size_t kKeptQuestions = 8;
  /// Whether this flex keeps what it learns of its children: long enough, without weights.
  bool keeps() const;
  /// The place of `child` among the children (numbered again after they changed).
  size_t indexOf(const RenderBox &child) const;
  /// The intrinsic size from the children's kept answers; none where none are kept.
  std::optional<qreal> keptIntrinsic(Intrinsic which, qreal extent) const;
  /// Lays out again only the children that changed since the last layout, for the same
  /// constraints; false where it cannot (the flex changed, or too many children did).
  bool relayoutChanged();
  /// The flex's own lengths from its children's (`s`: their sum along, their largest across).
  Sizes finish(Sizes s, const BoxConstraints &c) const;
  BoxConstraints childConstraints(const BoxConstraints &c) const;
  /// What `child` answers to the question, as computeIntrinsic asks it (no weights).
  qreal childAnswer(const RenderBox &child, Intrinsic which, qreal extent) const;
  bool alongMain(Intrinsic which) const { return isWidth(which) == (axis_ == Axis::horizontal); }

  Axis axis_;
  Cross cross_;
  MainSize mainSize_;
  qreal overflow_ = 0;  // the largest main-axis overflow of a child, from the last layout
  // What is kept, valid while the children and their weights stay as they are.
  mutable std::vector<Answers> answers_;
  mutable bool numbered_ = false;  // the children's parent data hold their index
  mutable std::optional<bool> weightless_;
  std::vector<QSizeF> sizes_;  // the children's sizes at the last layout
  BoxConstraints laidFor_;     // that layout's constraints
  bool relayoutAll_ = true;    // false: only the children in changed_ need a layout
  std::vector<size_t> changed_;
};
