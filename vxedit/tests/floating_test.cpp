// Floating objects: the stored vector shapes and their hit box, the placement arithmetic, the
// objects shown over a paper block (checked by geometry and by the rendered image), and the
// move and edge frames of the editing copy, whose every drag ends in one undo step.
#include <gtest/gtest.h>

#include "render/recognizers.h"
#include "render/render_host.h"
#include "testing/test_log.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/blocks/paper.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/floating/floating_image.h"
#include "vxedit/floating/move_frames.h"
#include "vxedit/floating/vxv_object.h"
#include "vxedit/floating/widget_editor.h"
#include "vxedit/floating/widget_stack.h"
#include "vxedit/floating/widget_view.h"
#include "vxedit/lines/block_states.h"
#include "vxedit/tests/paper_fixture.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_shot.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/views/error_text.h"
#include "vxedit/views/label_box.h"

namespace {

// ---- vector shapes

TEST(VxvObject, ReadsWithTheDefaultsOfEachKind) {
  const VxeVxvObject o = VxeVxvObject::fromJson(Json::parse(R"({"list": [
      {"type": "rc", "x": 1.0, "y": 2.0, "w": 30.0, "h": 40.0},
      {"type": "polygon", "x": 0.0, "y": 0.0, "w": 10.0, "h": 10.0, "pts": [{"x": 1.5, "y": 2.5}]},
      {"type": "circle", "x": 0.0, "y": 0.0, "w": 5.0, "h": 5.0, "cr": "#ff00ff00", "strokeW": 2.0}]})"));
  EXPECT_EQ(o.w, 100);
  EXPECT_EQ(o.h, 100);
  ASSERT_EQ(o.list.size(), 3u);
  const VxeVxvItem &rect = *o.list[0], &poly = *o.list[1], &circle = *o.list[2];
  EXPECT_EQ(rect.cr.rgba(), VxeVxvItem::kBlue);  // absent fill and outline colours read blue
  EXPECT_EQ(rect.strokeCr.rgba(), VxeVxvItem::kBlue);
  EXPECT_EQ(rect.strokeW, 0);
  EXPECT_EQ(poly.cr.rgba(), 0u);  // a polygon's absent fill is transparent
  EXPECT_EQ(dynamic_cast<const VxeVxvPolygon &>(poly).points, std::vector<QPointF>({{1.5, 2.5}}));
  EXPECT_EQ(circle.cr.rgba(), 0xff00ff00u);
  EXPECT_EQ(circle.strokeW, 2);
}

TEST(VxvObject, MalformedMapsFailAndUnknownShapesAreSkippedWithALogLine) {
  for (const char *bad :
       {R"({"w": 100.0})",                                                      // no list
        R"({"list": [{"type": "rc", "x": 0, "y": 0.0, "w": 1.0, "h": 1.0}]})",  // integer x
        R"({"list": [{"type": "polygon", "x": 0.0, "y": 0.0, "w": 1.0, "h": 1.0}]})", R"([1, 2])"})
    EXPECT_THROW(VxeVxvObject::fromJson(Json::parse(bad)), VxvTypeError) << bad;

  CaptureCl log;
  const VxeVxvObject o = VxeVxvObject::fromJson(Json::parse(
      R"({"list": [{"type": "star"}, {"type": "circle", "x": 0.0, "y": 0.0, "w": 1.0, "h": 1.0}]})"));
  EXPECT_EQ(o.list.size(), 1u);
  EXPECT_TRUE(log.console.contains("vxvObj.fromJson - unknown node type[star]")) << log.console.toStdString();
}

TEST(VxvObject, WritesTheStoredFormAndReadsItBackExactly) {
  VxeVxvObject o;
  o.list.push_back(std::make_unique<VxeVxvRect>(0, 0));
  EXPECT_EQ(o.toJson().dump(),
            R"({"list":[{"type":"rc","x":0.0,"y":0.0,"w":100.0,"h":100.0}],"w":100.0,"h":100.0})");

  auto rect = std::make_unique<VxeVxvRect>(0.1, 1e-9);
  rect->rx = 3.25;
  rect->ry = 7.0 / 3;
  rect->strokeW = 0.3;
  rect->cr = QColor::fromRgba(0x80123456);
  rect->strokeCr = Qt::black;
  auto poly = std::make_unique<VxeVxvPolygon>(-4.5, 2);
  poly->points = {{0, 0}, {1.0 / 3, 2}};
  poly->strokeCr = QColor::fromRgba(VxeVxvItem::kBlue);
  o.list.push_back(std::move(rect));
  o.list.push_back(std::move(poly));
  const Json stored = o.toJson();
  EXPECT_EQ(stored["list"][2]["strokeCr"], "#ff2196f3");
  EXPECT_EQ(stored["list"][2]["cr"], "#00000000");  // a polygon always writes its fill
  const VxeVxvObject back = VxeVxvObject::fromJson(stored);
  for (size_t i : {1u, 2u}) EXPECT_EQ(back.list[i]->toJson(), stored["list"][i]) << i;
  const auto &r = dynamic_cast<const VxeVxvRect &>(*back.list[1]);
  EXPECT_EQ(r.ry, 7.0 / 3);
  EXPECT_EQ(r.y, 1e-9);
  // A new rectangle's transparent fill is not written, so it reads back blue.
  EXPECT_EQ(back.list[0]->cr.rgba(), VxeVxvItem::kBlue);
}

TEST(VxvObject, PolygonNormalisingKeepsThePointsOnTheCanvas) {
  VxeVxvPolygon g(10, 10);
  g.points = {{5, 5}, {55, 30}, {5, 55}};
  g.updatePt();
  EXPECT_EQ(g.points, std::vector<QPointF>({{0, 0}, {50, 25}, {0, 50}}));
  EXPECT_EQ(QPointF(g.x, g.y), QPointF(15, 15));
  EXPECT_EQ(g.size(), QSizeF(50, 50));
  VxeVxvPolygon empty(10, 10);
  empty.updatePt();
  EXPECT_EQ(QRectF(empty.x, empty.y, empty.w, empty.h), QRectF(10, 10, 100, 100));
}

TEST(VxvObject, HitBoxIncludesTheEdgesForEveryKind) {
  VxeVxvCircle c(10, 20);  // 100 x 100
  struct Case {
    QPointF p;
    bool in;
  } cases[] = {{{110, 50}, true},  {{111, 50}, false}, {{10, 20}, true},
               {{12, 22}, true},  // a corner of the oval's box, outside the oval
               {{9.5, 50}, false}, {{50, 120}, true},  {{50, 120.5}, false}};
  for (const Case &k : cases) EXPECT_EQ(c.include(k.p), k.in) << k.p.x() << "," << k.p.y();
}

// ---- placement arithmetic

TEST(FloatingGeometry, AnchorsPlaceTheObjectFromTheirEdges) {
  FloatingAttrs a;
  a.ptX = 50, a.ptY = 60, a.ptX2 = 20, a.ptY2 = 30;
  struct Case {
    const char *hook;
    QRectF want;
  } cases[] = {{"lt", {50, 60, 40, 10}},
               {"rb", {300 - 20 - 40, 200 - 30 - 10, 40, 10}},
               {"lr", {50, 0, 230, 10}},
               {"tb", {0, 60, 40, 110}}};
  for (const Case &k : cases) {
    a.hook = k.hook;
    EXPECT_EQ(floatingPlace(a, {40, 10}, {300, 200}), k.want) << k.hook;
  }
  a.hook = "lt";  // the overlay's copy: the block box 5, 7 inside the overlay
  EXPECT_EQ(floatingPlace(a, {40, 10}, {400, 300}, {5, 7}, {95, 93}).topLeft(), QPointF(55, 67));
  a.cellW = 0, a.cellH = 25;
  EXPECT_EQ(a.requested(), QSizeF(10, 25));
}

TEST(FloatingGeometry, MovesKeepTwoThirdsInsideOnlyOnTheAnchoredStart) {
  FloatingAttrs a;
  floatingMoveTo(a, -100, -5, {90, 30});
  EXPECT_EQ(a.ptX, -60);
  EXPECT_EQ(a.ptY, -5);
  a.hook = "rb";
  floatingMoveTo(a, -1000, 400, {90, 30});
  EXPECT_EQ(a.ptX2, 1000);
  EXPECT_EQ(a.ptY2, -400);
  EXPECT_EQ(floatingMoveStart(a), QPoint(-1000, 400));
  const FloatingEdges e = floatingEdges({10.7, -3.2}, {50, 20}, {300, 200});
  EXPECT_EQ(e.ptX, 10);
  EXPECT_EQ(e.ptY, -3);
  EXPECT_EQ(e.ptX2, 239);  // 300 - 60.7, toward zero
  EXPECT_EQ(e.ptY2, 183);
}

TEST(FloatingGeometry, SavingBoundsTakeTheShapesCommonBox) {
  VxeVxvObject o;
  auto a = std::make_unique<VxeVxvRect>(-20, 10);
  a->w = a->h = 50;
  auto b = std::make_unique<VxeVxvRect>(40, 0);
  b->w = b->h = 30;
  o.list.push_back(std::move(a));
  o.list.push_back(std::move(b));
  const std::optional<VxvBounds> bounds = vxvBounds(o, {100, 100});
  ASSERT_TRUE(bounds);
  EXPECT_EQ(bounds->box, QRectF(80, 100, 90, 60));
  EXPECT_EQ(bounds->shift, QPointF(20, 0));
  EXPECT_FALSE(vxvBounds(VxeVxvObject{}, {0, 0}));
}

// ---- objects over a paper block

struct Floating : PaperFixture {
  /// The paper block with `objects` added (their attribute maps) before the view opens; the
  /// block line.
  VxeLineUi *open(const std::vector<Json> &objects) {
    VxeLineUi *block = openPaper([&](VxeLineUi *b) {
      for (const Json &o : objects) b->widgetGen(0, f.doc->genUndoUid(), o);
    });
    settle();
    return block;
  }
  /// A frame, and the layout of what its after-frame work (the paper's size report) dirtied.
  void settle() {
    f.view->host()->pump();
    f.view->host()->flushLayout();
  }
  std::vector<VxeWidget *> objects() { return findAll<VxeWidget>(f.view->host()->root()); }
  QPointF blockOrigin() { return paper()->floatingBlockBox()->localToHost({}); }
};

Json rectAt(int x, int y, const char *color, const char *place = "bg") {
  return Json{{"p", 1},
              {"widgetType", "rect"},
              {"ptX", x},
              {"ptY", y},
              {"cellW", 40},
              {"cellH", 30},
              {"blockFillCr", color},
              {"widgetPlace", place}};
}

TEST_F(Floating, ANewVectorObjectShowsItsBlueSquare50PxInsideThePaper) {
  VxeLineUi *block = open({});
  block->widgetAdd(0, f.doc->genUndoUid());
  paper()->uiRefresh();
  settle();
  ASSERT_EQ(objects().size(), 1u);
  VxeWidget *w = objects()[0];
  EXPECT_EQ(w->localToHost({}) - blockOrigin(), QPointF(50, 50));
  EXPECT_EQ(w->size(), QSizeF(100, 100));
  EXPECT_EQ(w->getX(), 50);
  const QImage img = f.view->host()->renderToImage();
  viewShot(img, "floating-vxv");
  const QPointF inside = blockOrigin() + QPointF(100, 100), outside = blockOrigin() + QPointF(40, 100);
  EXPECT_EQ(img.pixelColor(inside.toPoint()).rgba(), VxeVxvItem::kBlue);
  EXPECT_NE(img.pixelColor(outside.toPoint()).rgba(), VxeVxvItem::kBlue);
}

TEST_F(Floating, KindsOpacityAndPlacesShowAsTheirAttributesSay) {
  Json faded = rectAt(10, 150, "#ffff0000");
  faded["trans"] = 128;
  Json gone = rectAt(10, 200, "#ff00ff00", "side");
  Json loose = rectAt(280, 10, "#ff00ff00", "fg");
  loose["widgetClip"] = false;
  open({rectAt(10, 10, "", "fg"), faded, gone, loose,
        Json{{"p", 1}, {"widgetType", "svg"}, {"ptX", 100}, {"ptY", 100}, {"cellW", 5}}});
  ASSERT_EQ(objects().size(), 4u);  // the object of another place shows nowhere
  const QImage img = f.view->host()->renderToImage();
  viewShot(img, "floating-kinds");
  auto at = [&](qreal x, qreal y) { return img.pixelColor((blockOrigin() + QPointF(x, y)).toPoint()); };
  EXPECT_EQ(at(20, 20).rgba(), 0xFF0000FFu);  // an empty fill colour is opaque blue
  const QColor half = at(20, 160);            // red at 128/255 (the image's background is transparent)
  EXPECT_EQ(half.red(), 255);
  EXPECT_NEAR(half.alpha(), 128, 2);
  EXPECT_EQ(at(150, 110).rgba(), 0xFFF44336u);  // the 100 x 30 placeholder, whatever "cellW" says
  EXPECT_EQ(at(195, 110).rgba(), 0xFFF44336u);
  EXPECT_EQ(at(310, 20).rgba(), 0xFF00FF00u);  // unclipped: beyond the paper's right edge
}

TEST_F(Floating, ABrokenObjectShowsItsErrorAndTheRestStillShows) {
  Json broken{{"p", 1}, {"widgetType", "vxv"}, {"widgetSvg", Json{{"list", 3}}}};
  Json star{{"p", 1}, {"widgetType", "star"}};
  open({broken, star, rectAt(10, 10, "#ffff0000")});
  ASSERT_EQ(objects().size(), 3u);
  EXPECT_NE(findBox<ErrorTextWidget>(objects()[0]), nullptr);
  EXPECT_EQ(findBox<LabelBox>(objects()[1])->text(), "Unknown widget type[star]");
  const QImage img = f.view->host()->renderToImage();
  EXPECT_EQ(img.pixelColor((blockOrigin() + QPointF(20, 20)).toPoint()).rgba(), 0xFFFF0000u);
}

TEST_F(Floating, AnObjectPinnedToAPaperCellSitsAtTheCellsCorner) {
  VxeLineUi *block = open({});
  VxeLine *root = block->children().front();
  paperDivV(root, 0, 150);
  VxeLine *second = root->children().back();
  Json pinned = rectAt(5, 5, "#ffff0000");
  pinned["hookCell"] = second->uid;
  Json nowhere = rectAt(5, 5, "#ffff0000");
  nowhere["hookCell"] = 9999;
  block->widgetGen(0, f.doc->genUndoUid(), pinned);
  block->widgetGen(0, f.doc->genUndoUid(), nowhere);
  paper()->uiRefresh();
  settle();
  ASSERT_EQ(objects().size(), 2u);
  auto *cell = dynamic_cast<VxePaperCellState *>(static_cast<VxeLineUi *>(second)->blockKey->current());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(objects()[0]->localToHost({}), cell->renderBox()->localToHost({}));
  EXPECT_GT(objects()[0]->localToHost({}).x() - blockOrigin().x(), 100);
  EXPECT_NE(findBox<ErrorTextWidget>(objects()[1]), nullptr);  // a uid of no line
}

TEST(FloatingImage, FitsPlaceTheImageInTheBox) {
  struct Case {
    const char *fit;
    QRectF want;
  } cases[] = {{"fill", {0, 0, 40, 30}},      {"contain", {5, 0, 30, 30}},   {"cover", {0, -5, 40, 40}},
               {"fitWidth", {0, -5, 40, 40}}, {"fitHeight", {5, 0, 30, 30}}, {"stretch", {15, 10, 10, 10}}};
  for (const Case &k : cases) EXPECT_EQ(imageFitRect(str2fit(k.fit), {10, 10}, {40, 30}), k.want) << k.fit;
}

/// A host whose images are all one green square.
struct GreenImages : VxeTunnel {
  QCoro::Task<QImage> loadImage(QString) override {
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::green);
    co_return img;
  }
};

TEST_F(Floating, AnImageObjectFadesInItsFittedImage) {
  VxeTunnel::install(std::make_unique<GreenImages>());
  Json img{{"p", 1},      {"widgetType", "img"}, {"ptX", 10},     {"ptY", 10},
           {"cellW", 40}, {"cellH", 30},         {"imgId", "f1"}, {"fit", "contain"}};
  open({img});
  CoClock::advance(FloatingImageState::kFadeMs + 100);
  settle();
  const QImage shot = f.view->host()->renderToImage();
  viewShot(shot, "floating-image");
  auto at = [&](qreal x, qreal y) {
    return shot.pixelColor((blockOrigin() + QPointF(x, y)).toPoint()).rgba();
  };
  EXPECT_EQ(at(30, 25), 0xFF00FF00u);  // inside the fitted 30 x 30
  EXPECT_NE(at(12, 25), 0xFF00FF00u);  // the box's left strip stays empty
  VxeTunnel::install(nullptr);
}

// ---- the editing copy

/// The overlay's place for a copy: a stack of the block box's size at zero offsets.
struct CopyPlace : VxeFloatingEditor {
  QPointF blockLead() const override { return {}; }
  QPointF blockTrail() const override { return {}; }
};

struct FloatingCopy : Floating {
  CopyPlace place;
  std::unique_ptr<FloatingStack> stack;
  VxeWidget *copy = nullptr;
  /// The copy of `object` (the block's first floating object) over a block box of 300 x 300.
  void makeCopy(VxeLineUi *object) {
    stack = std::make_unique<FloatingStack>(false);
    stack->addChild(std::make_unique<FixedSizeBox>(QSizeF(300, 300)));
    copy = stack->addChild(std::make_unique<VxeWidget>(object, f.controller.get(), paper(), &place));
    layout();
  }
  void layout() { stack->layout(BoxConstraints::tightFor(300, 300)); }
  VxeLineUi *object(VxeLineUi *block) { return static_cast<VxeLineUi *>(block->side().widgets->front()); }
};

TEST_F(FloatingCopy, AMoveIsOneUndoStepThatRestoresThePlaceExactly) {
  VxeLineUi *block = open({rectAt(50, 50, "")});
  VxeLineUi *o = object(block);
  makeCopy(o);
  ASSERT_NE(findBox<DragMovable>(copy), nullptr);
  ASSERT_NE(findBox<Resizable2Widget>(copy), nullptr);
  f.doc->rootSubDoc()->changeClear();
  const Json before = o->attr();
  const size_t undos = f.doc->undoList.size();
  copy->onMove(MoveEvent::tap1, 0, 0, 1000);
  copy->onMove(MoveEvent::move, 70, 40, 1001);
  copy->onMove(MoveEvent::move, -100, 80, 1002);  // 40 wide: at most 2 * 13 beyond the left edge
  layout();
  EXPECT_EQ(copy->offset(), QPointF(-26, 80));
  copy->onMove(MoveEvent::end, -100, 80, 1003);
  EXPECT_EQ(o->attrGetInt(LineAttr::ptX), -26);
  EXPECT_EQ(o->attrGetInt(LineAttr::ptY), 80);
  EXPECT_EQ(f.doc->undoList.size(), undos + 1);
  EXPECT_TRUE(f.doc->rootSubDoc()->changeTime.has_value());
  f.doc->actUndo(std::nullopt);
  EXPECT_EQ(o->attr(), before);

  // A press without a move records nothing.
  copy->onMove(MoveEvent::tap1, 0, 0, 1004);
  copy->onMove(MoveEvent::end, 0, 0, 1005);
  EXPECT_EQ(f.doc->undoList.size(), undos);
}

TEST_F(FloatingCopy, EdgeDragsNeverStoreAZeroOrNegativeSize) {
  VxeLineUi *block = open({rectAt(50, 50, "")});
  VxeLineUi *o = object(block);
  makeCopy(o);
  copy->onResize(MoveEvent::width, 90);
  copy->onResize(MoveEvent::height, -30);
  copy->onResize(MoveEvent::end, 0);
  EXPECT_EQ(o->attrGetInt(LineAttr::cellW), 90);
  EXPECT_EQ(o->attrGetInt(LineAttr::cellH), FloatingAttrs::kMinShown);
  layout();
  EXPECT_EQ(copy->size(), QSizeF(90, 10));
  f.doc->actUndo(std::nullopt);
  EXPECT_EQ(o->attrGetInt(LineAttr::cellW), 40);
  EXPECT_EQ(o->attrGetInt(LineAttr::cellH), 30);
}

TEST_F(FloatingCopy, SavingAVectorObjectMovesItToItsShapesBoxAsOneStep) {
  Json shapes = Json::parse(R"({"list": [{"type": "rc", "x": -20.0, "y": 10.0, "w": 50.0, "h": 50.0},
                                         {"type": "rc", "x": 40.0, "y": 0.0, "w": 30.0, "h": 30.0}],
                                "w": 100.0, "h": 100.0})");
  VxeLineUi *block =
      open({Json{{"p", 1}, {"widgetType", "vxv"}, {"ptX", 100}, {"ptY", 100}, {"widgetSvg", shapes}}});
  VxeLineUi *o = object(block);
  makeCopy(o);
  const Json before = o->attr();
  copy->saveWidget();
  EXPECT_EQ(o->attrGetInt(LineAttr::ptX), 80);
  EXPECT_EQ(o->attrGetInt(LineAttr::ptY), 100);
  EXPECT_EQ(o->attrGetInt(LineAttr::cellW), 90);
  EXPECT_EQ(o->attrGetInt(LineAttr::cellH), 60);
  const VxeVxvObject saved = VxeVxvObject::fromLine(*o);
  EXPECT_EQ(QPointF(saved.list[0]->x, saved.list[0]->y), QPointF(0, 10));
  EXPECT_EQ(QPointF(saved.list[1]->x, saved.list[1]->y), QPointF(60, 0));
  EXPECT_EQ(QSizeF(saved.w, saved.h), QSizeF(90, 60));
  f.doc->actUndo(std::nullopt);
  EXPECT_EQ(o->attr(), before);
  // The shapes the view holds follow the undo.
  EXPECT_EQ(copy->vxvObj().list[0]->x, -20);
}

// ---- the edit overlay

TEST(WidgetEditor, PressesStepThroughOverlappingShapesAndWrapRound) {
  VxeVxvObject o;
  for (double x : {0.0, 50.0, 200.0}) o.list.push_back(std::make_unique<VxeVxvRect>(x, 0));  // 100 wide
  struct Case {
    int selected;
    QPointF p;
    int want;
  } cases[] = {{-1, {75, 10}, 0},   {0, {75, 10}, 1}, {1, {75, 10}, 0},  // two under the press
               {2, {75, 10}, 0},                                         // the selected one is elsewhere
               {1, {500, 10}, 1},                                        // nothing there: kept
               {-1, {500, 10}, -1}, {2, {250, 10}, 2}};
  for (const Case &k : cases)
    EXPECT_EQ(vxvPickShape(o, k.selected, k.p), k.want) << k.selected << " " << k.p.x();
}

struct Overlay : Floating {
  VxeWidgetEditor *editor = nullptr;
  VxeLineUi *obj = nullptr;
  /// A paper with one new vector object, and the overlay over it.
  void openEditor() {
    VxeLineUi *block = open({});
    obj = static_cast<VxeLineUi *>(block->widgetAdd(0, f.doc->genUndoUid()));
    paper()->uiRefresh();
    settle();
    editor = vxeWidgetEditorOpen(f.view->host(), obj, f.controller.get());
    ASSERT_NE(editor, nullptr);
    settle();
  }
  QPointF handleCentre(int i) {
    const VxeWidgetEditor::Handle h = editor->handles()[size_t(i)];
    return editor->localToHost(h.topLeft + QPointF(h.side() / 2, h.side() / 2));
  }
  void drag(int handle, QPointF by) {
    const QPointF from = handleCentre(handle);
    editor->handlePress(handle, from);
    editor->dragUpdate(from + by / 2);
    editor->dragUpdate(from + by);
    editor->dragEnd();
    settle();
  }
};

TEST_F(Overlay, TheCopyCoversTheHiddenObjectAndMovesAsOneUndoStep) {
  openEditor();
  VxeWidget *shown = objects()[0];  // the document's view comes first in the tree
  ASSERT_FALSE(shown->isCopy());
  EXPECT_FALSE(shown->visible());
  VxeWidget *copy = editor->copyState();
  EXPECT_EQ(copy->localToHost({}), blockOrigin() + QPointF(50, 50));
  ASSERT_EQ(editor->handles().size(), 1u);  // no shape selected: the object's move handle
  EXPECT_EQ(editor->handles()[0].target, VxeWidgetEditor::Target::objectMove);

  const Json before = obj->attr();
  const size_t undos = f.doc->undoList.size();
  f.doc->rootSubDoc()->changeClear();
  drag(0, {30, 20});
  EXPECT_EQ(obj->attrGetInt(LineAttr::ptX), 80);
  EXPECT_EQ(obj->attrGetInt(LineAttr::ptY), 70);
  EXPECT_EQ(copy->localToHost({}), blockOrigin() + QPointF(80, 70));
  EXPECT_EQ(f.doc->undoList.size(), undos + 1);
  EXPECT_TRUE(f.doc->rootSubDoc()->changeTime.has_value());
  const QImage img = f.view->host()->renderToImage();
  viewShot(img, "floating-overlay");
  EXPECT_EQ(img.pixelColor((blockOrigin() + QPointF(130, 120)).toPoint()).rgba(), VxeVxvItem::kBlue);
  f.doc->actUndo(std::nullopt);
  EXPECT_EQ(obj->attr(), before);
}

TEST_F(Overlay, APinnedObjectsMoveHandleSitsOnItAndAMouseDragTakesItOutOfItsCell) {
  VxeLineUi *block = open({});
  VxeLine *root = block->children().front();
  paperDivV(root, 0, 150);
  VxeLine *second = root->children().back();
  obj = static_cast<VxeLineUi *>(block->widgetAdd(0, f.doc->genUndoUid()));
  obj->attrSetInt(LineAttr::hookCell, second->uid);  // raw, as the panel's target cell row pins it
  paper()->uiRefresh();
  settle();
  editor = vxeWidgetEditorOpen(f.view->host(), obj, f.controller.get());
  ASSERT_NE(editor, nullptr);
  settle();
  VxeWidget *copy = editor->copyState();
  const auto *cell = dynamic_cast<VxePaperCellState *>(static_cast<VxeLineUi *>(second)->blockKey->current());
  ASSERT_NE(cell, nullptr);
  const QPointF drawn = copy->localToHost({});
  EXPECT_EQ(drawn, cell->renderBox()->localToHost({}));
  ASSERT_EQ(editor->handles().size(), 1u);
  const QPointF grip = handleCentre(0);
  EXPECT_TRUE(QRectF(drawn, copy->size()).contains(grip)) << "on the object as drawn";

  RenderHost *host = f.view->host();
  const int pointer = newPointerId();
  auto send = [&](PointerKind kind, QPointF at, Qt::MouseButtons buttons) {
    host->dispatchPointer({.kind = kind, .pointer = pointer, .position = at, .buttons = buttons});
    settle();
  };
  send(PointerKind::down, grip, Qt::LeftButton);
  send(PointerKind::move, grip + QPointF(15, 10), Qt::LeftButton);
  send(PointerKind::move, grip + QPointF(30, 20), Qt::LeftButton);
  send(PointerKind::up, grip + QPointF(30, 20), Qt::NoButton);
  EXPECT_EQ(obj->attrGetInt(LineAttr::hookCell), 0);
  EXPECT_EQ(copy->localToHost({}), drawn + QPointF(30, 20));
  f.doc->actUndo(std::nullopt);  // back in its cell, in one step
  EXPECT_EQ(obj->attrGetInt(LineAttr::hookCell), second->uid);
}

TEST_F(Floating, APinnedRectangleDraggedByItsCopyLeavesItsCellFromWhereItIsDrawn) {
  VxeLineUi *block = open({});
  VxeLine *root = block->children().front();
  paperDivV(root, 0, 150);
  VxeLine *second = root->children().back();
  Json pinned = rectAt(5, 5, "");
  pinned["hookCell"] = second->uid;
  auto *obj = static_cast<VxeLineUi *>(block->widgetGen(0, f.doc->genUndoUid(), pinned));
  paper()->uiRefresh();
  settle();
  VxeWidgetEditor *editor = vxeWidgetEditorOpen(f.view->host(), obj, f.controller.get());
  ASSERT_NE(editor, nullptr);
  settle();
  VxeWidget *copy = editor->copyState();
  const QPointF drawn = copy->localToHost({});
  EXPECT_GT(drawn.x() - blockOrigin().x(), 100) << "at the right cell";
  RenderHost *host = f.view->host();
  const int pointer = newPointerId();
  auto send = [&](PointerKind kind, QPointF at, Qt::MouseButtons buttons) {
    host->dispatchPointer({.kind = kind, .pointer = pointer, .position = at, .buttons = buttons});
    settle();
  };
  const QPointF grip = drawn + QPointF(10, 10);
  send(PointerKind::down, grip, Qt::LeftButton);
  send(PointerKind::move, grip + QPointF(15, 10), Qt::LeftButton);
  send(PointerKind::move, grip + QPointF(30, 20), Qt::LeftButton);
  send(PointerKind::up, grip + QPointF(30, 20), Qt::NoButton);
  EXPECT_EQ(obj->attrGetInt(LineAttr::hookCell), 0);
  EXPECT_EQ(copy->localToHost({}), drawn + QPointF(30, 20));
  f.doc->actUndo(std::nullopt);
  EXPECT_EQ(obj->attrGetInt(LineAttr::hookCell), second->uid);
  vxeWidgetEditorClose(host, editor);
}

TEST_F(Overlay, AShapeSizedPastItsCornerTurnsRoundAndOneUndoRestoresIt) {
  openEditor();
  editor->veilPress(editor->localToHost(editor->objectOrigin() + QPointF(10, 10)));
  ASSERT_EQ(editor->selectedIndex(), 0);
  const std::vector<VxeWidgetEditor::Handle> hs = editor->handles();
  ASSERT_EQ(hs.size(), 2u);
  EXPECT_EQ(hs[0].target, VxeWidgetEditor::Target::shapeSize);
  EXPECT_EQ(hs[0].topLeft, editor->objectOrigin() + QPointF(100, 100));
  EXPECT_EQ(hs[1].topLeft, editor->objectOrigin() + QPointF(-20, -20));
  const Json before = obj->attr();
  drag(0, {-130, -150});  // 100 x 100 becomes -30 x -50
  const VxeVxvItem &s = *editor->selectedShape();
  EXPECT_EQ(QRectF(s.x, s.y, s.w, s.h), QRectF(-30, -50, 30, 50));
  EXPECT_EQ(VxeVxvObject::fromLine(*obj).list[0]->w, 30);  // the record carries the shapes
  f.doc->actUndo(std::nullopt);
  EXPECT_EQ(obj->attr(), before);
  EXPECT_EQ(editor->copyState()->vxvObj().list[0]->w, 100);
}

TEST_F(Overlay, AReplayTwinFollowsEveryRecordedStep) {
  openEditor();
  f.doc->testInit();
  drag(0, {30, 20});  // the object
  editor->veilPress(editor->localToHost(editor->objectOrigin() + QPointF(10, 10)));
  drag(0, {-20, 15});  // the shape's size
  editor->addShape("circle", {5, 5});
  EXPECT_EQ(f.doc->testCheck(), std::nullopt);
  f.doc->actUndo(std::nullopt);
  f.doc->actUndo(std::nullopt);
  EXPECT_EQ(f.doc->testCheck(), std::nullopt);
}

TEST_F(Overlay, PolygonPointsAreAddedOnEdgesAndRemovedFromVertices) {
  openEditor();
  editor->addShape("polygon", {10, 10});
  auto *poly = dynamic_cast<VxeVxvPolygon *>(editor->selectedShape());
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->cr.rgba(), VxeVxvItem::kBlue);
  using T = VxeWidgetEditor::Target;
  std::vector<T> kinds;
  for (const auto &h : editor->handles()) kinds.push_back(h.target);
  EXPECT_EQ(kinds,
            std::vector<T>({T::shapeMove, T::vertex, T::vertex, T::edge, T::vertex, T::edge, T::edge}));
  // A press on the edge between the first two points adds its midpoint, moved or not.
  const QPointF at = handleCentre(3);
  editor->handlePress(3, at);
  editor->dragEnd();
  EXPECT_EQ(poly->points.size(), 4u);
  EXPECT_EQ(VxeVxvObject::fromLine(*obj).list.size(), 2u);  // the new shape reached the line
  for (int i = 0; i < 4; ++i) editor->vertexRemove(0);
  EXPECT_TRUE(poly->points.empty());
  EXPECT_EQ(editor->handles().size(), 1u);  // only the shape's move handle
}

TEST_F(Overlay, ClosingSavesTheShapesBoxAndShowsTheObjectAgain) {
  openEditor();
  editor->veilPress(editor->localToHost(editor->objectOrigin() + QPointF(10, 10)));
  drag(1, {-30, 0});  // the shape's move handle: the shape to x -30
  vxeWidgetEditorClose(f.view->host(), editor);
  settle();
  EXPECT_EQ(VxeWidgetEditor::g(), nullptr);
  EXPECT_EQ(obj->attrGetInt(LineAttr::ptX), 20);
  EXPECT_EQ(obj->attrGetInt(LineAttr::cellW), 100);
  EXPECT_EQ(VxeVxvObject::fromLine(*obj).list[0]->x, 0);
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_TRUE(objects()[0]->visible());
  EXPECT_EQ(objects()[0]->localToHost({}), blockOrigin() + QPointF(20, 50));
}

/// A host whose floating-object panel is the editor's overlay alone.
struct OverlayHost : VxeTunnel {
  void showWidgetPanel(bool show, VxeLine *line) override { vxeWidgetEditorShow(show, line); }
};

TEST_F(Floating, ASecondaryLongPressOpensTheOverlayThroughTheHostAndItClosesAgain) {
  VxeLineUi *block = open({});
  VxeLine *obj = block->widgetAdd(0, f.doc->genUndoUid());
  paper()->uiRefresh();
  settle();
  auto overlays = [&] {
    size_t n = 0;
    for (RenderBox *entry : f.view->host()->overlays())
      n += dynamic_cast<VxeWidgetEditor *>(entry) != nullptr;
    return n;
  };
  objects()[0]->doSecondaryLongPress();  // the editor's own host: nothing
  EXPECT_EQ(overlays(), 0u);
  VxeTunnel::install(std::make_unique<OverlayHost>());
  objects()[0]->doSecondaryLongPress();
  settle();
  EXPECT_EQ(overlays(), 1u);
  EXPECT_EQ(VxeWidgetEditor::g()->line(), obj);
  EXPECT_FALSE(objects()[0]->visible());
  EXPECT_NE(f.view->host()->focusNode(), &f.focusNode);  // typing does not reach the document
  VxeTunnel::g().showWidgetPanel(false, obj);
  settle();
  EXPECT_EQ(overlays(), 0u);
  EXPECT_EQ(f.view->host()->focusNode(), &f.focusNode);
  EXPECT_TRUE(objects()[0]->visible());
  VxeTunnel::install(nullptr);
}

TEST_F(Floating, PointerDragsOnTheOverlaysCopyAndHandlesEachMakeOneUndoStep) {
  VxeLineUi *block = open({rectAt(50, 50, "")});
  auto *obj = static_cast<VxeLineUi *>(block->side().widgets->front());
  VxeWidgetEditor *editor = vxeWidgetEditorOpen(f.view->host(), obj, f.controller.get());
  ASSERT_NE(editor, nullptr);
  settle();
  RenderHost *host = f.view->host();
  const int pointer = newPointerId();
  auto send = [&](PointerKind kind, QPointF at, Qt::MouseButtons buttons) {
    PointerEvent e;
    e.kind = kind;
    e.pointer = pointer;
    e.position = at;
    e.buttons = buttons;
    host->dispatchPointer(e);
  };
  const size_t undos = f.doc->undoList.size();
  const QPointF start = blockOrigin() + QPointF(60, 60);  // inside the 40 x 30 copy
  send(PointerKind::down, start, Qt::LeftButton);
  send(PointerKind::move, start + QPointF(10, 5), Qt::LeftButton);
  send(PointerKind::move, start + QPointF(30, 20), Qt::LeftButton);
  send(PointerKind::up, start + QPointF(30, 20), Qt::NoButton);
  settle();
  EXPECT_EQ(obj->attrGetInt(LineAttr::ptX), 80);
  EXPECT_EQ(obj->attrGetInt(LineAttr::ptY), 70);
  EXPECT_EQ(f.doc->undoList.size(), undos + 1);
  EXPECT_EQ(editor->copyState()->localToHost({}), blockOrigin() + QPointF(80, 70));

  // A second drag starts where the first ended.
  const QPointF again = blockOrigin() + QPointF(90, 80);
  send(PointerKind::down, again, Qt::LeftButton);
  send(PointerKind::move, again + QPointF(-10, 0), Qt::LeftButton);
  send(PointerKind::up, again + QPointF(-10, 0), Qt::NoButton);
  settle();
  EXPECT_EQ(obj->attrGetInt(LineAttr::ptX), 70);
  EXPECT_EQ(f.doc->undoList.size(), undos + 2);
  f.doc->actUndo(std::nullopt);
  f.doc->actUndo(std::nullopt);
  EXPECT_EQ(obj->attrGetInt(LineAttr::ptX), 50);
  EXPECT_EQ(obj->attrGetInt(LineAttr::ptY), 50);
  vxeWidgetEditorClose(host, editor);
}

// ---- the frames themselves

PointerEvent pointer(PointerKind kind, QPointF at, Qt::MouseButtons buttons, qint64 ts) {
  PointerEvent e;
  e.kind = kind;
  e.position = at;
  e.buttons = buttons;
  e.timeStampUs = ts;
  return e;
}

TEST(MoveFrames, DragMovableReportsFromItsStartAndContinuesWhereADragEnded) {
  std::vector<std::tuple<MoveEvent, int, int>> seen;
  DragMovable m(std::make_unique<FixedSizeBox>(QSizeF(10, 10)), {5, 7},
                [&](MoveEvent e, int x, int y, qint64) { seen.emplace_back(e, x, y); });
  m.handleEvent(pointer(PointerKind::down, {100, 100}, Qt::LeftButton, 1));
  m.handleEvent(pointer(PointerKind::move, {110.9, 95.5}, Qt::LeftButton, 2));
  m.handleEvent(pointer(PointerKind::up, {110.9, 95.5}, Qt::NoButton, 3));
  EXPECT_EQ(m.start(), QPoint(15, 2));
  m.handleEvent(
      pointer(PointerKind::down, {0, 0}, Qt::RightButton, 4));  // the secondary button moves nothing
  m.handleEvent(pointer(PointerKind::move, {50, 50}, Qt::RightButton, 5));
  using E = MoveEvent;
  const std::vector<std::tuple<MoveEvent, int, int>> want{
      {E::tap1, 0, 0}, {E::move, 15, 2}, {E::end, 15, 2}, {E::tap2, 0, 0}};
  EXPECT_EQ(seen, want);
}

}  // namespace
