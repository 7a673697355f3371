#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include "render/render_host.h"
#include "render/semantics.h"
#include "test_boxes.h"

namespace {

/// A box that names itself to assistive technology.
class NamedBox : public FixedBox {
 public:
  NamedBox(QString key, QString value) : FixedBox(QSizeF(100, 20)), s_{std::move(key), std::move(value)} {}
  std::optional<Semantics> semantics() const override { return s_; }

 private:
  Semantics s_;
};

TEST(Semantics, TheHostsInterfaceHasOneChildPerNamedBoxWithItsKeyTextAndPlace) {
  RenderHost host;
  host.resize(200, 100);
  auto *root = host.setRoot(std::make_unique<FixedBox>(QSizeF(200, 100)));
  auto *column = root->addChild(std::make_unique<FixedBox>(QSizeF(200, 100)));
  auto *first = column->addChild(std::make_unique<NamedBox>("knowLines/2", "buy milk"));
  // A named box inside another is a child of the host's interface as well, after it.
  auto *second = first->addChild(std::make_unique<NamedBox>("knowLines/3", "and bread"));
  auto *third = column->addChild(std::make_unique<NamedBox>("knowLines/4", ""));
  third->setOffset({0, 40});
  host.flushLayout();

  EXPECT_EQ(semanticBoxes(host.root()), (std::vector<RenderBox *>{first, second, third}));
  EXPECT_EQ(findSemantics(host.root(), "knowLines/3"), second);
  EXPECT_EQ(findSemantics(host.root(), "knowLines/9"), nullptr);

  QAccessibleInterface *hostIf = QAccessible::queryAccessibleInterface(&host);
  ASSERT_NE(hostIf, nullptr);
  ASSERT_EQ(hostIf->childCount(), 3);
  QAccessibleInterface *a = hostIf->child(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text(kSemanticsKeyText), "knowLines/2");
  EXPECT_EQ(a->text(QAccessible::Value), "buy milk");
  EXPECT_EQ(a->text(QAccessible::Name), "buy milk");
  EXPECT_EQ(a->role(), QAccessible::Paragraph);
  EXPECT_EQ(a->parent(), hostIf);
  EXPECT_EQ(hostIf->indexOfChild(a), 0);
  EXPECT_EQ(hostIf->child(0), a);  // one interface per box
  QAccessibleInterface *c = hostIf->child(2);
  EXPECT_EQ(c->rect(), QRect(host.mapToGlobal(QPoint(0, 40)), QSize(100, 20)));
  EXPECT_EQ(hostIf->childAt(host.mapToGlobal(QPoint(5, 45)).x(), host.mapToGlobal(QPoint(5, 45)).y()), c);

  // A box taken out of the tree leaves the interface: its own interface turns invalid.
  std::unique_ptr<RenderBox> gone = column->removeChild(first);
  EXPECT_FALSE(a->isValid());
  EXPECT_EQ(hostIf->childCount(), 1);
  EXPECT_EQ(hostIf->child(0)->text(kSemanticsKeyText), "knowLines/4");
  EXPECT_EQ(hostIf->child(1), nullptr);

  // A widget over the host (a scroll bar) stays a child, before the boxes.
  QWidget bar(&host);
  bar.setAccessibleName("bar");
  ASSERT_EQ(hostIf->childCount(), 2);
  EXPECT_EQ(hostIf->child(0)->text(QAccessible::Name), "bar");
  EXPECT_EQ(hostIf->child(1)->text(kSemanticsKeyText), "knowLines/4");
  EXPECT_EQ(hostIf->indexOfChild(hostIf->child(1)), 1);
  EXPECT_EQ(hostIf->indexOfChild(hostIf->child(0)), 0);
}

}  // namespace
