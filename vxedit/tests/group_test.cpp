// The group view over small documents, offscreen: block dispatch, runs of paragraph children,
// gaps above lines, folded lines, the side strip, lazy hiding; and a rendered image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include "coui/my_container.h"
#include "render/render_flex.h"
#include "testing/test_log.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/tests/render_fixture.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_shot.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/views/editable_text.h"
#include "vxedit/views/error_text.h"
#include "vxedit/views/gap.h"
#include "vxedit/views/group.h"
#include "vxedit/views/group_painters.h"
#include "vxedit/views/label_box.h"

namespace {

bool isBlue(QRgb c) {
  return qBlue(c) > 200 && qRed(c) < 120;
}

struct GroupTest : ::testing::Test {
  VxeDocUi doc;
  FocusNode focusNode;
  std::unique_ptr<VxeController> controller;
  std::unique_ptr<VxeScope> scope;
  VxeRenderContext context;
  VxeGroupEnv env{nullptr, &context, false, plainParaViews()};

  void TearDown() override {
    scope.reset();
    controller.reset();
  }

  VxeLineUi *load(const char *rootJson) {
    doc.initRoot(withUids(Json::parse(rootJson)), false);
    return static_cast<VxeLineUi *>(doc.root());
  }
  VxeLineUi *line(qint64 uid) { return static_cast<VxeLineUi *>(doc.lineByUid(uid)); }
  std::unique_ptr<VxeGroup> group(VxeLineUi *l, std::optional<QMarginsF> margin = {}, bool lazy = false) {
    scope.reset();
    controller = std::make_unique<VxeController>(&doc, InterfaceMode::mouse, ControllerOpt{.useVx = false});
    scope =
        std::make_unique<VxeScope>(controller.get(), &focusNode, nullptr, nullptr, VxeEditMode::editable());
    env.scope = scope.get();
    auto g = std::make_unique<VxeGroup>(env, VxeGroupArgs{.line = l, .margin = margin, .lazy = lazy});
    g->layout(BoxConstraints{500, 500, 0, kInfinity});
    return g;
  }
};

TEST_F(GroupTest, BlocksThisBuildCannotShowShowTheNoticeAndTheirParagraph) {
  VxeLineUi *root = load(R"({"c":[""],"l":[{"a":{"p":1,"blk":"grid2"},"c":["cells"]},
                                            {"a":{"p":1,"blk":"page"},"c":["pg"]}]})");
  auto g = group(root);
  QStringList notices;
  for (LabelBox *l : findAll<LabelBox>(g.get())) notices << l->text();
  EXPECT_EQ(notices, (QStringList{"Please update your app to access this block type[grid2]",
                                  "Please update your app to access this block type[page]"}));
  EXPECT_EQ(findAll<PlainParaView>(g.get()).size(), 2u);  // the text stays reachable
}

TEST_F(GroupTest, AGridOrPaperBlockThatFailsToBuildShowsItsErrorTextAndTheRestBuilds) {
  VxeLineUi *root =
      load(R"({"c":[""],"l":[{"a":{"p":1,"blk":"grid2"},"c":["a"]},{"u":3,"a":{"p":1},"c":["b"]},
      {"a":{"p":1,"blk":"paper"},"c":["c"]},{"u":5,"a":{"p":1},"c":["after"]}]})");
  line(3)->attrSetStr(LineAttr::blk, "grid");  // loading turns version-1 grids into version-2 ones
  env.blockView = [](VxeLineUi *, const QString &kind, const VxeGroupEnv &) -> std::unique_ptr<RenderBox> {
    throw std::runtime_error(("cannot build " + kind).toStdString());
  };
  CaptureCl log;
  auto g = group(root);
  QStringList shown;
  for (ErrorTextWidget *e : findAll<ErrorTextWidget>(g.get())) shown << e->shownText();
  EXPECT_EQ(shown, (QStringList{"<BROKEN GRID2 - you can recover it from history page>",
                                "<BROKEN GRID - you can recover it from history page>",
                                "<BROKEN PAPER - you can recover it from history page>"}));
  for (const char *kind : {"grid2", "grid", "paper"}) {
    SCOPED_TRACE(kind);
    const QString logged = "broken " + QString(kind) + " - cannot build " + kind;
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                            [&](const QString &l) { return l.contains(logged); }));
  }
  EXPECT_TRUE(line(5)->paraKey.current());  // the rest of the document
}

TEST_F(GroupTest, ABlockViewStandsInARowAfterTheLinesGapAndPrefix) {
  VxeLineUi *root = load(R"({"c":[""],"l":[{"u":2,"a":{"p":1,"t":"bullet"},"c":["list"],"l":[
      {"u":3,"a":{"p":1,"blk":"grid2","pshow":true},"c":["cells"]}]},{"u":4,"a":{"p":1,"blk":"mindmap"},"c":["map"]}]})");
  std::vector<QString> asked;
  env.blockView = [&asked](VxeLineUi *, const QString &kind,
                           const VxeGroupEnv &) -> std::unique_ptr<RenderBox> {
    asked.push_back(kind);
    return kind == u"grid2"
               ? std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(std::nullopt, 40))
               : nullptr;
  };
  auto g = group(root);
  EXPECT_EQ(asked, (std::vector<QString>{"grid2", "mindmap"}));
  auto *grid = static_cast<RenderBox *>(line(3)->groupKey.current()->renderBox());
  EXPECT_TRUE(findAll<LabelBox>(grid).empty());  // the block view, not the notice
  EXPECT_FALSE(findAll<RenderVxeGap>(grid).empty());
  // A mind map without its view: the 500 px box with the notice inside.
  auto *map = static_cast<RenderBox *>(line(4)->groupKey.current()->renderBox());
  ASSERT_TRUE(findBox<CoDecoratedBox>(map));
  EXPECT_EQ(findBox<CoDecoratedBox>(map)->size(), QSizeF(500, 500));
  ASSERT_EQ(findAll<LabelBox>(map).size(), 1u);
  EXPECT_EQ(findAll<LabelBox>(map)[0]->text(), blockUpdateNotice("mindmap"));
}

TEST_F(GroupTest, AHeadingsParagraphGetsItsLevelAndItsSizeOutsideBlocks) {
  // The root is a group parent, so its headings have document levels.
  VxeLineUi *root = load(R"({"a":{"doc":"doc"},"c":[""],"l":[
      {"u":2,"a":{"p":1,"toc":1,"doc":"g"},"c":["Chapter"],"l":[{"u":3,"a":{"p":1,"toc":1},"c":["Section"]}]},
      {"u":4,"a":{"p":1},"c":["plain"]},
      {"u":5,"a":{"p":1,"blk":"grid2","doc":"g"},"c":["cells"],"l":[{"u":6,"a":{"p":1,"toc":1},"c":["in a cell"]}]}]})");
  struct Row {
    qint64 uid;
    std::optional<int> level;
    bool sized;  // given the line's own font size
  };
  const Row rows[] = {{2, 1, true}, {3, 2, true}, {4, {}, false}, {6, 2, false}};
  auto g = group(root);
  auto inBlock = std::make_unique<VxeGroup>(env, VxeGroupArgs{.line = line(5), .block = false});
  for (const Row &r : rows) {
    SCOPED_TRACE(r.uid);
    auto *para = dynamic_cast<PlainParaView *>(line(r.uid)->paraKey.current());
    ASSERT_TRUE(para);
    EXPECT_EQ(para->opts.level, r.level);
    EXPECT_EQ(para->opts.style ? para->opts.style->fontSize : std::nullopt,
              r.sized ? std::optional<qreal>(line(r.uid)->fontHeight()) : std::nullopt);
  }
}

TEST_F(GroupTest, ARightTreeJoinsItsLineToEachChildInBlue) {
  VxeLineUi *root = load(R"({"c":[""],"l":[{"u":2,"c":["centre"],"l":[{"u":3,"c":["leaf"]},
      {"u":4,"c":["branch"],"l":[{"u":5,"c":["twig"]}]}]},{"u":6,"c":["alone"]}]})");
  group(root);
  for (qint64 uid : {qint64(2), qint64(6)}) {
    SCOPED_TRACE(uid);
    auto tree =
        std::make_unique<VxeGroup>(env, VxeGroupArgs{.line = line(uid), .view = GroupView::rightTree});
    tree->layout(BoxConstraints{500, 500, 0, kInfinity});
    QImage img = paintImage(500, int(tree->size().height()), [&](QPainter &p) { tree->paint(p, {}); });
    viewShot(img, QString("group-right-tree-%1").arg(uid));
    RenderBox *own = line(uid)->paraKey.current()->renderBox();
    const QPointF start = own->localToHost({own->size().width() + 3, own->size().height() / 2});
    if (uid == 6) {
      int blue = 0;  // no children: no lines, and the line's own box is red
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) blue += isBlue(img.pixel(x, y));
      EXPECT_EQ(blue, 0);
      continue;
    }
    for (qint64 child : {3, 4}) {
      RenderBox *para = line(child)->paraKey.current()->renderBox();
      const QPointF end = para->localToHost({-3, para->size().height() / 2});
      const QPoint mid = ((start + end) / 2).toPoint();
      bool found = false;  // the hairline passes within a pixel of the midpoint
      for (int dy = -1; dy <= 1; ++dy) found = found || isBlue(img.pixel(mid.x(), mid.y() + dy));
      EXPECT_TRUE(found) << child;
    }
  }
}

TEST_F(GroupTest, AnOutlineTickStandsOnItsGroupsKeyForTheGroupsLife) {
  VxeLineUi *root =
      load(R"({"c":[""],"l":[{"u":2,"a":{"p":1},"c":["outline"],"l":[{"u":3,"a":{"p":1},"c":["child"]}]},
      {"u":4,"a":{"p":1,"t":"list"},"c":["dashes"],"l":[{"u":5,"a":{"p":1},"c":["dash"]}]}]})");
  auto g = group(root);
  auto tickOf = [this](qint64 uid) {
    return findBox<VxeGroupPainter>(line(uid)->groupKey.current()->renderBox());
  };
  VxeGroupPainter *tick = tickOf(3);
  ASSERT_TRUE(tick);
  const std::shared_ptr<VxeTickKey> key = tick->key();
  EXPECT_EQ(key->label, "vxeGroup/listPre-3");
  EXPECT_EQ(key->current(), tick);
  line(3)->groupKey.current()->uiRefresh();
  ASSERT_TRUE(tickOf(3));
  EXPECT_EQ(tickOf(3)->key(), key);  // kept by the group across builds
  EXPECT_EQ(key->current(), tickOf(3));
  // A dash takes a new key at every build.
  const std::shared_ptr<VxeTickKey> dash = tickOf(5)->key();
  EXPECT_EQ(dash->label, "group/listPre/list");
  line(5)->groupKey.current()->uiRefresh();
  EXPECT_NE(tickOf(5)->key(), dash);
  // The tick is drawn at the middle of its paragraph, in its column.
  g->layout(BoxConstraints{500, 500, 0, kInfinity});
  QImage img = paintImage(500, int(g->size().height()), [&](QPainter &p) { g->paint(p, {}); });
  viewShot(img, "group-outline-ticks");
  const QPointF at = tickOf(3)->localToHost({4, 0});
  RenderBox *para = line(3)->paraBox();
  const int y = int(para->localToHost({0, para->size().height() / 2}).y());
  EXPECT_LT(qGray(img.pixel(int(at.x()), y)), 200);
}

TEST_F(GroupTest, RunsOfParagraphChildrenAroundAPlainChild) {
  VxeLineUi *root = load(R"({"c":[""],"l":[{"u":2,"a":{"p":1},"c":["a"]},{"a":{"p":1},"c":["b"]},
      {"a":{"p":1},"c":["c"]},{"u":5,"c":["plain"]},{"u":6,"a":{"p":1},"c":["e"]},{"a":{"p":1},"c":["f"]}]})");
  auto g = group(root);
  const auto blocks = findAll<VxeGroupBlock>(g.get());
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0]->groups().size(), 3u);
  EXPECT_EQ(blocks[1]->groups().size(), 2u);
  EXPECT_EQ(line(2)->blockRowKey.current(), blocks[0]);
  EXPECT_EQ(line(6)->blockRowKey.current(), blocks[1]);
  EXPECT_TRUE(line(5)->paraKey.current());
  EXPECT_FALSE(line(5)->groupKey.current());  // a plain line without children: its paragraph alone
  EXPECT_EQ(root->groupKey.current(), g.get());
}

TEST_F(GroupTest, NoGapAboveTheFirstLineOfAPaperCell) {
  const char *doc = R"({"c":[""],"l":[{"a":{"p":1},"c":["x"],"l":[
      {"u":3,"a":{"p":1,"t":"num"%s},"c":["y"],"l":[{"u":4,"a":{"p":1},"c":["z1"]},{"u":5,"a":{"p":1},"c":["z2"]}]}]}]})";
  for (const char *extra : {"", R"(,"paperTy":"c")"}) {
    SCOPED_TRACE(extra);
    auto g = group(load(QString::asprintf(doc, extra).toUtf8().constData()));
    EXPECT_EQ(line(4)->gapTop, *extra ? 0 : 5);
    EXPECT_EQ(line(5)->gapTop, 5);
  }
}

TEST_F(GroupTest, FoldedLinesAndTheSideStrip) {
  VxeLineUi *root = load(R"({"c":[""],"l":[
      {"u":2,"a":{"p":1,"f":1},"c":["folded"],"l":[{"u":3,"a":{"p":1},"c":["hidden"]}]},
      {"u":4,"a":{"p":1,"t":"num"},"c":[],"l":[{"a":{"p":1},"c":["1"]},{"a":{"p":1},"c":["2"]},{"a":{"p":1},"c":["3"]}]}]})");
  auto g = group(root);
  EXPECT_FALSE(line(3)->paraKey.current());
  RenderBox *strip = line(4)->paraKey.current()->renderBox()->parent();
  ASSERT_TRUE(dynamic_cast<RenderConstrainedBox *>(strip));
  EXPECT_EQ(strip->size().width(), 2);
}

TEST_F(GroupTest, AFoldedLineShowsTheHostsFoldingBoxInPlaceOfItsChildren) {
  struct FoldingBoxHost : VxeTunnel {
    bool foldingBox() override { return true; }
  };
  VxeLineUi *root = load(R"({"c":[""],"l":[
      {"u":2,"a":{"p":1,"f":1},"c":["folded"],"l":[{"u":3,"a":{"p":1},"c":["hidden"]}]}]})");
  const size_t without = findAll<CoDecoratedBox>(group(root).get()).size();
  VxeTunnel::install(std::make_unique<FoldingBoxHost>());
  auto g = group(root);
  VxeTunnel::install(nullptr);
  const auto boxes = findAll<CoDecoratedBox>(g.get());
  ASSERT_EQ(boxes.size(), without + 1);
  EXPECT_EQ(boxes.back()->size(), QSizeF(400, 10));  // as wide as allowed, the least height
  EXPECT_FALSE(line(3)->paraKey.current());
}

TEST_F(GroupTest, ASubDocumentShowsItsTitleAboveItsFirstLine) {
  VxeLineUi *root = load(R"({"c":[""],"l":[{"u":2,"a":{"p":1},"c":["host"]}]})");
  VxeSubDoc *sub = doc.subDocAdd(
      line(2), withUids(Json::parse(R"({"c":[""],"l":[{"a":{"p":1},"c":["inside"]}]})")), false);
  ASSERT_TRUE(sub);
  auto g = group(static_cast<VxeLineUi *>(sub->root));
  const auto labels = findAll<LabelBox>(g.get());
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->text(), "unknown");
  EXPECT_EQ(labels[0]->color(), QColor::fromRgba(kGroupBlue));
  EXPECT_EQ(findAll<LabelBox>(group(root).get()).size(), 1u);  // once, in the host line's group
}

TEST_F(GroupTest, AnEmptyRootShowsOnlyItsMargins) {
  VxeLineUi *root = load(R"({"c":[""]})");
  auto g = group(root, QMarginsF(0, 15, 0, 200));
  EXPECT_EQ(g->size().height(), 215);
  EXPECT_EQ(findAll<RenderVxeGap>(g.get()).size(), 2u);
}

TEST_F(GroupTest, AHiddenGroupKeepsItsHeightAndComesBack) {
  VxeLineUi *root =
      load(R"({"c":[""],"l":[{"u":2,"c":["head"],"l":[{"a":{"p":1},"c":["a"]},{"a":{"p":1},"c":["b"]}]}]})");
  root->groupShown = true;
  auto g = group(root, {}, /*lazy*/ true);
  auto *head = dynamic_cast<VxeGroup *>(line(2)->groupKey.current());
  ASSERT_TRUE(head);
  const qreal h = head->size().height();
  ASSERT_GT(h, 0);
  LazyDisplay::showUpdate(*g, QRectF(0, 5000, 500, 400));  // far below the document
  EXPECT_FALSE(g->shown());
  EXPECT_EQ(root->groupH, g->size().height());
  g->layout(BoxConstraints{500, 500, 0, kInfinity});
  EXPECT_EQ(g->size().height(), root->groupH);
  EXPECT_TRUE(g->children().empty());
  LazyDisplay::showUpdate(*g, QRectF(0, 0, 500, 400));
  EXPECT_TRUE(g->shown());
  EXPECT_EQ(findAll<VxeGroupBlock>(g.get()).size(), 1u);
}

TEST_F(GroupTest, RendersAnOutline) {
  VxeLineUi *root = load(R"({"c":[""],"l":[{"a":{"p":1},"c":["Groceries"],"l":[
      {"a":{"p":1},"c":["apples"]},{"a":{"p":1},"c":["bread"]},{"a":{"p":1},"c":["cheese"]}]},
      {"a":{"p":1},"c":["Errands"]},{"a":{"p":1,"blk":"mindmap"},"c":["map"]}]})");
  auto g = group(root, QMarginsF(0, 15, 0, 20));
  QImage img = paintImage(500, int(g->size().height()), [&](QPainter &p) { g->paint(p, {}); });
  viewShot(img, "group-outline");
  EXPECT_EQ(img.height(), int(g->size().height()));
}

}  // namespace

namespace {

// The view over groups in dynamic mode: a long note keeps only the groups near the view built.
TEST(GroupInView, DynamicModeHidesTheGroupsFarFromTheView) {
  CoClock::setManual(1'000'000);
  ViewFixture f;
  f.load(viewLinesRoot(2000, /*paragraphs*/ true), [](VxeController &c) { c.dynamicMode = true; });
  VxeEditableText &view = f.open(plainGroups());
  VxeDocUi &doc = *f.doc;
  auto shownCount = [&] {
    int n = 0;
    for (VxeLine *l : doc.root()->children())
      if (auto *g = dynamic_cast<VxeGroup *>(static_cast<VxeLineUi *>(l)->groupKey.current());
          g && g->shown())
        ++n;
    return n;
  };
  // The first frame builds the lines in the 400 px view, all of them and no more.
  const int inView = shownCount();
  EXPECT_GT(inView, 10);
  EXPECT_LE(inView, 20);
  auto groupAt = [&](int i) {
    return dynamic_cast<VxeGroup *>(
        static_cast<VxeLineUi *>(doc.root()->children()[size_t(i)])->groupKey.current());
  };
  for (int i = 0; i < inView; ++i) ASSERT_TRUE(groupAt(i) && groupAt(i)->shown()) << i;
  EXPECT_GE(groupAt(inView - 1)->localToHost({0, groupAt(inView - 1)->size().height()}).y(), 400);
  // The frame after its paint builds the rest of the reach, 500 px below the view.
  view.host()->pump();
  EXPECT_GT(shownCount(), inView + 10);
  EXPECT_LT(shownCount(), 70);  // 1400 px of lines at most
  auto *first = static_cast<VxeLineUi *>(doc.root()->children()[0]);
  ASSERT_TRUE(first->groupShown);
  const qreal firstH = first->groupH;
  EXPECT_GT(firstH, 0);
  viewShot(view.grab().toImage(), "group-view-dynamic");
  // Far from the view a line's group is gone, its measured height kept for its empty box.
  view.verticalScrollBar()->setValue(20000);
  view.host()->pump();
  EXPECT_FALSE(first->groupShown);
  EXPECT_FALSE(first->groupKey.current());
  EXPECT_EQ(first->groupH, firstH);
  EXPECT_GT(shownCount(), 20);
  EXPECT_LT(shownCount(), 70);  // 1400 px of lines at most
  // Back within reach it is built again.
  view.verticalScrollBar()->setValue(0);
  view.host()->pump();
  EXPECT_TRUE(first->groupKey.current());
  CoClock::setReal();
}

// Without dynamic mode a long note opens with the groups near the view alone built, and a group
// once built stays wherever the view goes; a short note and a capture copy, which photographs
// every line, build them all at once.
TEST(GroupInView, ALongNoteBuildsNearTheViewAndKeepsWhatItBuiltUnlessCaptured) {
  CoClock::setManual(1'000'000);
  auto shownCount = [](ViewFixture &f) {
    int n = 0;
    for (VxeLine *l : f.doc->root()->children())
      n += static_cast<VxeLineUi *>(l)->paraKey.current() != nullptr;
    return n;
  };
  struct Case {
    const char *name;
    int lines;
    bool capture;
    bool all;  // every line built at once
  };
  for (const Case &k : {Case{"short", VxeController::kLongDocumentLines, false, true},
                        Case{"long", VxeController::kLongDocumentLines + 1, false, false},
                        Case{"long, captured", 2000, true, true}}) {
    SCOPED_TRACE(k.name);
    ViewFixture f;
    f.load(viewLinesRoot(k.lines, /*paragraphs*/ true), [&](VxeController &c) { c.captureView = k.capture; });
    VxeEditableText &view = f.open(plainGroups());
    view.host()->pump();
    if (k.all) {
      EXPECT_EQ(shownCount(f), k.lines);
      f.close();
      continue;
    }
    EXPECT_LT(shownCount(f), 70);  // the view and 500 px below it
    auto *first = static_cast<VxeLineUi *>(f.doc->root()->children()[0]);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.host()->pump();
    view.host()->pump();
    EXPECT_TRUE(first->paraKey.current()) << "far above the view, the first line stays built";
    EXPECT_TRUE(static_cast<VxeLineUi *>(f.doc->root()->children().back())->paraKey.current());
    f.close();
  }
  CoClock::setReal();
}

// A long run is left open under lazy display: opening the note walks only the lines it shows.
// Scrolled down to where it ends, the run finds its end; the plain line after it, its child and
// the run after that are built as a view without lazy display builds them, and at the end of the
// note the bottom margin stays last.
TEST(GroupInView, ALongRunFindsItsEndOnlyWhenLazyDisplayReachesIt) {
  CoClock::setManual(1'000'000);
  Json root = viewLinesRoot(300, /*paragraphs*/ true);
  root["l"][150]["a"] = Json{{"p", 0}};  // a plain line (uid 152) with a child in the middle
  root["l"][150]["l"] = Json::array({Json{{"u", 1000}, {"c", Json::array({"child"})}}});
  auto topOf = [](ViewFixture &f, qint64 uid) {
    RenderBox *b = static_cast<VxeLineUi *>(f.doc->lineByUid(uid))->paraBox();
    return b ? b->localToHost({}).y() + f.view->scrollOffset() : -1;
  };
  auto built = [](ViewFixture &f, qint64 uid) {
    return bool(static_cast<VxeLineUi *>(f.doc->lineByUid(uid))->paraKey.current());
  };
  auto runsOf = [](ViewFixture &f) {
    return findAll<VxeGroupBlock>(
        dynamic_cast<RenderBox *>(static_cast<VxeLineUi *>(f.doc->root())->groupKey.current()));
  };
  ViewFixture lazy;
  lazy.load(root, [](VxeController &c) { c.dynamicMode = true; });
  VxeEditableText &view = lazy.open(plainGroups(), {600, 400});
  view.host()->pump();
  ASSERT_EQ(runsOf(lazy).size(), 1u);  // the first run, open: it stands for every line for now
  VxeGroupBlock *first = runsOf(lazy)[0];
  EXPECT_EQ(first->length(), 300);
  EXPECT_FALSE(built(lazy, 152));

  auto scrollUntil = [&](const std::function<bool()> &done) {
    for (int screen = 0; screen < 40 && !done(); ++screen) {
      view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 400);
      view.host()->pump();
      view.host()->pump();
    }
    return done();
  };
  ASSERT_TRUE(scrollUntil([&] { return built(lazy, 1000); }));
  EXPECT_EQ(first->length(), 150);
  EXPECT_TRUE(built(lazy, 152));
  EXPECT_EQ(runsOf(lazy).size(), 2u);
  ViewFixture full;  // every group built
  full.load(root);
  full.open(plainGroups(), {600, 400});
  EXPECT_NEAR(topOf(lazy, 1000) - topOf(lazy, 152), topOf(full, 1000) - topOf(full, 152), 0.5);

  ASSERT_TRUE(scrollUntil([&] { return view.scrollOffset() >= view.scrollView()->maxScrollExtent() - 1; }));
  view.host()->pump();
  VxeLine *last = lazy.doc->root()->children().back();
  ASSERT_TRUE(built(lazy, last->uid));
  const qreal content = view.scrollView()->maxScrollExtent() + view.host()->height();
  EXPECT_NEAR(content - (topOf(lazy, last->uid) + static_cast<VxeLineUi *>(last)->paraBox()->size().height()),
              200, 1);
  lazy.close();
  full.close();
  CoClock::setReal();
}

}  // namespace

namespace {

// The editor's own paragraph views in a group: each line's paragraph is found on its key.
TEST_F(GroupTest, BuildsTheEditorsParagraphViews) {
  VxeLineUi *root =
      load(R"({"c":[""],"l":[{"u":2,"a":{"p":1},"c":["first"],"l":[{"u":3,"a":{"p":1},"c":["child"]}]},
                                            {"u":4,"a":{"p":1},"c":["second"]}]})");
  env.paragraph = vxeParagraphViews();
  auto g = group(root, QMarginsF(0, 15, 0, 20));
  for (qint64 uid : {2, 3, 4}) {
    SCOPED_TRACE(uid);
    ASSERT_TRUE(line(uid)->paraKey.current());
    EXPECT_GT(line(uid)->paraKey.current()->renderBox()->size().height(), 0);
  }
  QImage img = paintImage(500, int(g->size().height()), [&](QPainter &p) { g->paint(p, {}); });
  viewShot(img, "group-paragraph-views");
}

}  // namespace
