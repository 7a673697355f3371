#include <gtest/gtest.h>

#include "render/render_flex.h"
#include "test_boxes.h"

namespace {

using Axis = RenderFlex::Axis;
using Cross = RenderFlex::Cross;
using MainSize = RenderFlex::MainSize;

FixedBox *add(RenderFlex &f, QSizeF s, int flex = 0) {
  return f.addChild(std::make_unique<FixedBox>(s, HitBehavior::opaque), flex);
}

TEST(Flex, FlexChildrenShareTheFreeSpaceInProportion) {
  RenderFlex col(Axis::vertical);
  auto *fixed = add(col, {40, 60});
  auto *one = add(col, {10, 10}, 1);
  auto *two = add(col, {10, 10}, 2);
  col.layout(BoxConstraints::loose({100, 300}));
  EXPECT_EQ(col.size(), QSizeF(40, 300));
  EXPECT_EQ(one->size().height(), 80);
  EXPECT_EQ(two->size().height(), 160);
  EXPECT_EQ(fixed->offset(), QPointF(0, 0));
  EXPECT_EQ(one->offset(), QPointF(0, 60));
  EXPECT_EQ(two->offset(), QPointF(0, 140));
}

TEST(Flex, MinMainSizeHugsTheChildrenAndCrossAlignmentPlacesThem) {
  struct Case {
    Cross cross;
    qreal x, width;
  };
  for (const Case c : {Case{Cross::start, 0, 20}, Case{Cross::center, 40, 20}, Case{Cross::end, 80, 20},
                       Case{Cross::stretch, 0, 100}}) {
    RenderFlex col(Axis::vertical, c.cross, MainSize::min);
    add(col, {100, 10});
    auto *narrow = add(col, {20, 10});
    col.layout(BoxConstraints::loose({300, 300}));
    EXPECT_EQ(col.size(), QSizeF(c.cross == Cross::stretch ? 300 : 100, 20));
    const qreal crossSize = col.size().width();
    EXPECT_EQ(narrow->offset().x(), c.cross == Cross::end      ? crossSize - 20
                                    : c.cross == Cross::center ? (crossSize - 20) / 2
                                                               : 0);
    EXPECT_EQ(narrow->size().width(), c.cross == Cross::stretch ? 300 : 20);
  }
}

TEST(Flex, RowIntrinsicHeightIsTheTallestChild) {
  struct Tall : FixedBox {
    using FixedBox::FixedBox;
    qreal computeIntrinsic(Intrinsic which, qreal) const override {
      return isWidth(which) ? want.width() : want.height();
    }
  };
  RenderFlex row(Axis::horizontal);
  row.addChild(std::make_unique<Tall>(QSizeF(30, 12)));
  row.addChild(std::make_unique<Tall>(QSizeF(30, 44)), 1);
  EXPECT_EQ(row.minIntrinsicHeight(200), 44);
  EXPECT_EQ(row.maxIntrinsicWidth(kInfinity), 60);
  EXPECT_EQ(row.dryLayout(BoxConstraints::loose({200, 100})), QSizeF(200, 44));
}

TEST(Flex, HitTestInALongColumnTestsOnlyTheLinesNearThePoint) {
  RenderFlex col(Axis::vertical);
  std::vector<FixedBox *> lines;
  for (int i = 0; i < 10'000; ++i) lines.push_back(add(col, {100, 20}));
  col.layout(BoxConstraints(0, 100, 0, kInfinity));
  HitTestResult r({5, 20 * 7'000 + 3});
  ASSERT_TRUE(col.hitTest(r, {5, 20 * 7'000 + 3}));
  EXPECT_EQ(r.path().front().box.get(), lines[7'000]);
  int tested = 0;
  for (auto *l : lines) tested += l->hitTests;
  EXPECT_EQ(tested, 1);
}

TEST(Flex, ChildHitAreaReachingIntoItsNeighbourIsStillFound) {
  RenderFlex row(Axis::horizontal);
  add(row, {50, 20});
  auto *divider = add(row, {2, 20});
  divider->over = QMarginsF(5, 0, 5, 0);
  auto *right = add(row, {50, 20});
  right->setHitBehavior(HitBehavior::deferToChild);  // lets the point through
  row.layout(BoxConstraints::loose({200, 20}));
  HitTestResult r({55, 5});  // 3 px into the right box, within the divider's reach
  ASSERT_TRUE(row.hitTest(r, {55, 5}));
  EXPECT_EQ(r.path().front().box.get(), divider);
}

TEST(Flex, PaintSkipsChildrenOutsideTheClip) {
  RenderFlex col(Axis::vertical);
  std::vector<FixedBox *> lines;
  for (int i = 0; i < 1'000; ++i) lines.push_back(add(col, {100, 20}));
  col.layout(BoxConstraints(0, 100, 0, kInfinity));
  QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setClipRect(0, 0, 100, 100);
  col.paint(p, {0, -20 * 500});  // scrolled to line 500
  int painted = 0;
  for (auto *l : lines) painted += int(l->paintOffsets.size());
  EXPECT_EQ(painted, 5);  // lines 500 to 504; 499 and 505 only touch the edges
  EXPECT_EQ(lines[500]->paintOffsets.at(0), QPointF(0, 0));
}

}  // namespace

namespace {

/// A line of text in miniature: its intrinsic sizes are its wanted size, which it can change.
class Measured : public FixedBox {
 public:
  explicit Measured(QSizeF s) : FixedBox(s) {}
  void resize(QSizeF s) {
    want = s;
    markNeedsLayout();
  }
  int questions = 0;
  mutable int visits = 0;  // the parent reads every child's overflow when it places it
  QMarginsF overflow() const override {
    ++visits;
    return FixedBox::overflow();
  }

 protected:
  qreal computeIntrinsic(Intrinsic which, qreal) const override {
    ++const_cast<Measured *>(this)->questions;
    return isWidth(which) ? want.width() : want.height();
  }
};

struct LongColumn {
  static constexpr int kCount = 300;
  RenderFlex col{Axis::vertical, Cross::start, MainSize::min};
  std::vector<Measured *> lines;
  explicit LongColumn(const std::function<QSizeF(int)> &size = [](int i) { return QSizeF(10 + i % 7, 5); }) {
    for (int i = 0; i < kCount; ++i) lines.push_back(col.addChild(std::make_unique<Measured>(size(i))));
  }
  void layout() { col.layout(BoxConstraints{0, 500, 0, kInfinity}); }
  /// What the column answers and how it placed its children.
  std::vector<qreal> picture() {
    std::vector<qreal> out{col.maxIntrinsicWidth(kInfinity), col.maxIntrinsicHeight(500),
                           col.minIntrinsicWidth(kInfinity), col.size().width(), col.size().height()};
    for (const Measured *l : lines) out.insert(out.end(), {l->offset().y(), l->size().width()});
    return out;
  }
};

}  // namespace

TEST(Flex, ALongColumnAsksAndLaysOutOnlyTheChildThatChangedAndMovesThoseAfterIt) {
  LongColumn c;
  c.layout();
  c.picture();
  for (Measured *l : c.lines) l->questions = l->layouts = l->visits = 0;
  // A line grows wider and taller, then shrinks back below the widest of the others.
  for (const QSizeF s : {QSizeF(200, 9), QSizeF(3, 5)}) {
    SCOPED_TRACE(testing::Message() << "line 40 becomes " << s.width() << " x " << s.height());
    c.lines[40]->resize(s);
    c.layout();
    const std::vector<qreal> seen = c.picture();
    EXPECT_EQ(c.lines[10]->visits + c.lines[200]->visits, 0) << "the others are left where they are";
    EXPECT_EQ(c.lines[10]->questions + c.lines[200]->questions, 0);
    EXPECT_GT(c.lines[40]->questions, 0);
    LongColumn fresh([&](int i) { return i == 40 ? s : QSizeF(10 + i % 7, 5); });
    fresh.layout();
    EXPECT_EQ(seen, fresh.picture()) << "the same as a column laid out from scratch";
  }
  EXPECT_EQ(c.col.maxIntrinsicWidth(kInfinity), 16);
  // A new child, and many changed children, lay the column out whole again.
  Measured *added = static_cast<Measured *>(c.col.insertChild(std::make_unique<Measured>(QSizeF(50, 20)), 5));
  c.lines.insert(c.lines.begin() + 5, added);
  for (int i = 100; i < 200; ++i) c.lines[size_t(i)]->resize({30, 6});
  c.layout();
  EXPECT_EQ(c.lines[6]->offset().y(), 5 * 5 + 20);
  EXPECT_EQ(c.lines.back()->offset().y(), c.col.size().height() - 5);
  EXPECT_EQ(c.col.maxIntrinsicWidth(kInfinity), 50);
}
