#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "render/render_flex.h"
#include "render/render_host.h"
#include "render_fixture.h"
#include "vxedit/views/label_box.h"
#include "vxedit/views/list_prefix.h"

namespace {

using K = ListPrefixItem::Kind;

Json para(const char *text, Json attr = Json::object()) {
  attr["p"] = 1;
  return {{"a", attr}, {"c", Json::array({text})}};
}

/// Lists of `type` nested `depth` deep: each level holds "one", "two", "three", and "three" is
/// the list of the next level.
Json nested(const char *type, int depth, const char *text = "list") {
  Json list = {
      {"a", {{"doc", "g"}, {"t", type}, {"p", 1}}}, {"c", Json::array({text})}, {"l", Json::array()}};
  list["l"].push_back(para("one"));
  list["l"].push_back(para("two"));
  list["l"].push_back(depth > 1 ? nested(type, depth - 1, "three") : para("three"));
  return list;
}

Json withIds(Json root) {
  int next = 1;
  std::function<void(Json &)> give = [&](Json &l) {
    l["u"] = next++;
    if (!l.contains("c")) l["c"] = Json::array({""});
    if (l.contains("l"))
      for (Json &c : l["l"]) give(c);
  };
  give(root);
  return root;
}

struct ListPrefix : ControllerTest {
  void load(Json top) { make(withIds({{"c", {""}}, {"l", top}}).dump().c_str()); }
  /// The line reached from the root by child indexes.
  VxeLine *at(std::initializer_list<int> path) {
    VxeLine *l = doc->root();
    for (int i : path) l = l->children()[size_t(i)];
    return l;
  }
  std::vector<ListPrefixItem> plan(VxeLine *l) { return listPrefixPlan(*scope, *l); }
};

TEST_F(ListPrefix, NumberingTakesTurnsByDepthForTheThirdItem) {
  load(Json::array({nested("num", 5)}));
  controller->docWidth = DocWidth::of("normal");
  struct Row {
    std::vector<int> path;
    const char *text;
  };
  const Row rows[] = {
      {{0, 2}, "3. "},          {{0, 2, 2}, "(3) "},         {{0, 2, 2, 2}, "iii. "},
      {{0, 2, 2, 2, 2}, "c. "}, {{0, 2, 2, 2, 2, 2}, "3. "}, {{0, 2, 0}, "(1) "},
      {{0, 2, 2, 0}, "i. "},
  };
  for (const Row &r : rows) {
    VxeLine *l = doc->root();
    for (int i : r.path) l = l->children()[size_t(i)];
    const auto items = plan(l);
    ASSERT_EQ(items.size(), 1u) << r.text;
    EXPECT_EQ(items[0].kind, K::number);
    EXPECT_EQ(items[0].text, r.text);
    EXPECT_FALSE(items[0].halfOpacity);
  }
}

TEST_F(ListPrefix, AnEmptyNumberedLineShowsAHalfOpaqueNumberOnlyWhileFocused) {
  Json list = nested("num", 1);
  list["l"].push_back(para(""));
  load(Json::array({list, para("after")}));
  controller->docWidth = DocWidth::of("normal");
  VxeLine *empty = at({0, 3});
  EXPECT_EQ(listNumberIndex(*empty), -1);
  EXPECT_TRUE(plan(empty).empty());
  caret(empty->docOffset());
  ASSERT_TRUE(prefixFocus(*scope, *empty));
  const auto items = plan(empty);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "1. ");
  EXPECT_TRUE(items[0].halfOpacity);

  // As a box: the mark sits at half opacity, as tall as the row plus its gap.
  std::vector<std::unique_ptr<RenderBox>> boxes;
  listPreWidget(*scope, boxes, *empty, std::nullopt, {.lineHeight = 20, .fontHeight = 14, .gapTop = 4});
  ASSERT_EQ(boxes.size(), 1u);
  auto *opacity = dynamic_cast<OpacityBox *>(boxes[0].get());
  ASSERT_NE(opacity, nullptr);
  EXPECT_EQ(opacity->opacity(), 0.5);
  boxes[0]->layout(BoxConstraints::loose({100, 100}));
  EXPECT_EQ(boxes[0]->size().height(), 24);
}

TEST_F(ListPrefix, WideDocumentMarginUnlessNoLeftMargin) {
  load(Json::array({para("plain"), para("kept", {{"noLeftMargin", true}})}));
  auto first = plan(at({0}));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], (ListPrefixItem{K::wideMargin, 22}));
  EXPECT_EQ(first[1], (ListPrefixItem{K::tick, 14}));
  auto second = plan(at({1}));
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].kind, K::tick);
  controller->docWidth = DocWidth::of("normal");
  EXPECT_EQ(plan(at({0})).size(), 1u);
}

TEST_F(ListPrefix, GroupsBulletsDashesAndContents) {
  Json general = {{"a", {{"doc", "g"}, {"p", 1}}}, {"c", {"group"}}, {"l", Json::array({para("inside")})}};
  Json bullets = nested("bullet", 2);
  bullets["l"].push_back({{"a", {{"p", 1}, {"blk", "grid2"}}}, {"c", {""}}});
  general["l"].push_back(bullets);
  Json toc = {
      {"a", {{"doc", "g"}, {"p", 1}}}, {"c", {"toc"}}, {"l", Json::array({para("heading", {{"toc", 1}})})}};
  general["l"].push_back(toc);
  Json dashes = {
      {"a", {{"doc", "g"}, {"t", "list"}, {"p", 1}}}, {"c", {"dashes"}}, {"l", Json::array({para("d")})}};
  load(Json::array({general, dashes}));
  controller->docWidth = DocWidth::of("normal");

  EXPECT_TRUE(plan(at({0, 0})).empty());    // under a general group parent: nothing
  const auto bullet = plan(at({0, 1, 0}));  // a bullet list inside a general group
  ASSERT_EQ(bullet.size(), 3u);
  EXPECT_EQ(bullet[0], (ListPrefixItem{K::space, 10}));
  EXPECT_EQ(bullet[1].kind, K::bullet);
  EXPECT_EQ(bullet[1].depth, 1);
  EXPECT_EQ(bullet[2], (ListPrefixItem{K::space, 5}));
  const auto deeper = plan(at({0, 1, 2, 0}));
  ASSERT_EQ(deeper.size(), 2u);
  EXPECT_EQ(deeper[0].depth, 2);
  const auto grid = plan(at({0, 1, 3}));
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_TRUE(grid[1].block);
  const auto heading = plan(at({0, 2, 0}));  // a contents heading: only its indent
  ASSERT_EQ(heading.size(), 1u);
  EXPECT_EQ(heading[0], (ListPrefixItem{K::space, 20}));
  EXPECT_EQ(plan(at({1, 0})), (std::vector<ListPrefixItem>{{K::tick, 14}}));

  // A block line's bullet sits 7 px lower, at the top of its cell.
  std::vector<std::unique_ptr<RenderBox>> boxes;
  listPreWidget(*scope, boxes, *at({0, 1, 3}), std::nullopt,
                {.lineHeight = 20, .fontHeight = 14, .gapTop = 0});
  boxes[1]->layout(BoxConstraints::loose({100, 100}));
  EXPECT_EQ(boxes[1]->child()->offset().y(), 7);
}

TEST_F(ListPrefix, PrefixColumnsRender) {
  load(Json::array({nested("num", 2), nested("bullet", 1)}));
  RenderHost host;
  host.resize(120, 160);
  auto column = std::make_unique<RenderFlex>(RenderFlex::Axis::vertical);
  for (std::vector<int> path :
       {std::vector<int>{0, 0}, {0, 1}, {0, 2}, {0, 2, 0}, {0, 2, 1}, {1, 0}, {1, 1}}) {
    VxeLine *l = doc->root();
    for (int i : path) l = l->children()[size_t(i)];
    std::vector<std::unique_ptr<RenderBox>> boxes;
    listPreWidget(*scope, boxes, *l, std::nullopt, {});
    auto row = std::make_unique<RenderFlex>(RenderFlex::Axis::horizontal);
    for (auto &b : boxes) row->insertChild(std::move(b));
    row->insertChild(std::make_unique<LabelBox>(l->text(), pixelFont(14), Qt::black));
    column->insertChild(std::move(row));
  }
  host.setRoot(std::move(column));
  QImage img = host.renderToImage();
  keepImage(img, "list-prefixes");
  int ink = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < 40; ++x) ink += qAlpha(img.pixel(x, y)) > 100;
  EXPECT_GT(ink, 50);
}

}  // namespace
