#include <gtest/gtest.h>

#include "view_test_util.h"

#include "controller_fixture.h"
#include "render/render_host.h"
#include "render/semantics.h"
#include "render_fixture.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/items/check_box.h"
#include "vxedit/items/item_button.h"
#include "vxedit/lines/paragraph.h"
#include "vxedit/lines/render_context.h"
#include "vxedit/views/clickable_padding.h"
#include "vxedit/views/label_box.h"
#include "vxedit/views/line_view.h"
#include "vxedit/views/paragraph_view.h"

namespace {

struct LineViews : RenderedControllerTest {
  VxeLineUi *lineUi(qint64 uid) { return static_cast<VxeLineUi *>(line(uid)); }
  VxeParagraph *showPara(qint64 uid, std::optional<int> level = std::nullopt) {
    VxeParagraph::Args a{{lineUi(uid), scope.get(), std::nullopt, std::nullopt, true, false, &context},
                         level};
    auto *p = host.setRoot(std::make_unique<VxeParagraph>(a));
    host.flushLayout();
    return p;
  }
  void click(QPointF at) { clickAt(host, at); }
  QPointF checkBoxCentre() {
    auto *box = findBox<VxeCheckBox>(host.root());
    return box->localToHost({box->size().width() / 2, box->size().height() / 2});
  }
};

const char *kCheckLine =
    R"({"u":1,"c":[""],"l":[{"u":2,"a":{"p":1,"lc":0,"lc3":true},"c":["buy milk"]},{"u":3,"c":["x"]}]})";

TEST_F(LineViews, ParagraphCheckBoxCyclesOneUndoStepEachAndStampsTheTime) {
  make(kCheckLine);
  caret(10);
  const TextSelection before = controller->selection();
  VxeLineUi *l = lineUi(2);
  const int states[] = {2, 1, 0};
  for (int i = 0; i < 3; ++i) {
    showPara(2);
    CoClock::advance(1000);
    const qint64 pressedAt = CoClock::nowSec();
    click(checkBoxCentre());
    EXPECT_EQ(l->attrGetInt(LineAttr::lc), states[i]) << i;
    EXPECT_GE(l->attrGetInt(LineAttr::lcTs), pressedAt) << i;
    EXPECT_LE(l->attrGetInt(LineAttr::lcTs), CoClock::nowSec()) << i;
    EXPECT_EQ(controller->selection(), before);  // the caret stayed
  }
  EXPECT_TRUE(l->subDoc->changeTime.has_value());
  doc->actUndoCont(std::nullopt);  // both attributes of the last step together
  EXPECT_EQ(l->attrGetInt(LineAttr::lc), 1);
  doc->actUndoCont(std::nullopt);
  EXPECT_EQ(l->attrGetInt(LineAttr::lc), 2);

  // A long press makes the box two-state and open; again three-state and in progress.
  showPara(2);
  host.dispatchPointer(
      {.kind = PointerKind::down, .pointer = 1, .position = checkBoxCentre(), .buttons = Qt::LeftButton});
  CoClock::advance(600);
  host.dispatchPointer({.kind = PointerKind::up, .pointer = 1, .position = checkBoxCentre()});
  EXPECT_FALSE(l->attrGetBool(LineAttr::lc3));
  EXPECT_EQ(l->attrGetInt(LineAttr::lc), 0);
  keepImage(host.renderToImage(), "paragraph-check");
}

TEST_F(LineViews, ReadOnlyScopeLeavesTheCheckBoxAsItIs) {
  make(kCheckLine, {}, VxeEditMode::readOnly());
  showPara(2);
  click(checkBoxCentre());
  EXPECT_EQ(lineUi(2)->attrGetInt(LineAttr::lc), 0);
}

TEST_F(LineViews, LineColoursAndTheContentsMark) {
  struct Row {
    const char *code;
    bool dark;
    std::optional<QRgb> fill;
  };
  const Row rows[] = {{"r", false, 0xA0F74565}, {"r", true, 0xB0F74565},   {"b", false, 0xB003BAFC},
                      {"y", false, 0xB0F9AA0C}, {"zz", false, 0xFF2196F3}, {"", false, std::nullopt}};
  for (const Row &r : rows) {
    const auto c = VxeParagraph::lineColor(r.code, r.dark);
    EXPECT_EQ(c.has_value(), r.fill.has_value()) << r.code;
    if (c && r.fill) {
      EXPECT_EQ(c->rgba(), *r.fill) << r.code;
    }
  }
  make(R"({"u":1,"c":[""],"l":[{"u":2,"a":{"p":1,"toc":1,"lineCr":"y"},"c":["Heading"]}]})");
  showPara(2, 0);
  QImage img = host.renderToImage();
  keepImage(img, "paragraph-toc");
  EXPECT_EQ(img.pixel(2, 5), VxeParagraph::kTocMark);  // the mark, over the fill
  const QColor fill = img.pixelColor(200, 30);         // the line colour
  EXPECT_EQ(fill.alpha(), 0xB0);
  EXPECT_NEAR(fill.red(), 0xF9, 2);
  EXPECT_NEAR(fill.green(), 0xAA, 2);
}

TEST_F(LineViews, TheParagraphNamesItsLineToAssistiveTechnology) {
  make(R"({"u":1,"c":[""],"l":[{"u":2,"a":{"p":1,"lc":0},"c":["buy milk"]},{"u":7,"c":["x"]}]})");
  VxeParagraph *p = showPara(7);
  EXPECT_EQ(findSemantics(host.root(), "knowLines/7"), p);
  QAccessibleInterface *hostIf = QAccessible::queryAccessibleInterface(&host);
  ASSERT_EQ(hostIf->childCount(), 1);
  EXPECT_EQ(hostIf->child(0)->text(kSemanticsKeyText), "knowLines/7");
  EXPECT_EQ(hostIf->child(0)->text(QAccessible::Value), "x");
  // A row with a check box in front names its line and its text alone.
  showPara(2);
  ASSERT_EQ(hostIf->childCount(), 1);
  EXPECT_EQ(hostIf->child(0)->text(kSemanticsKeyText), "knowLines/2");
  EXPECT_EQ(hostIf->child(0)->text(QAccessible::Name), "buy milk");
}

TEST_F(LineViews, ObscuredFieldShowsOneBulletPerCharacterAndTheEndLineItsMark) {
  make(R"({"u":1,"c":[""],"l":[{"u":2,"c":["secret"]}]})", {.operMode = VxeOperMode::single});
  controller->obscureText = true;
  auto *para = showPara(2);
  auto *view = findBox<VxeLineW>(para);
  ASSERT_NE(view, nullptr);
  auto *rich = findBox<RenderVxeParagraph>(view);
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->renderedText(), QString(6, QChar(0x2022)));
  EXPECT_FALSE(view->showsEndMark());
}

TEST_F(LineViews, InlineItemsAndTrailingControlsShowInsideTheLine) {
  make(
      R"({"u":1,"c":[""],"l":[{"u":2,"a":{"p":1,"f":0},"c":["see ",{"ty":"im","itype":"chk","vv":1,"tri":false},)"
      R"(" and ",{"ty":"im","itype":"link","name":"docs","url":"https://example.com"}],)"
      R"("l":[{"u":3,"a":{"p":1},"c":["child"]}]}]})");
  host.resize(360, 30);
  auto *para = showPara(2);
  auto *rich = findBox<RenderVxeParagraph>(para);
  ASSERT_NE(rich, nullptr);
  EXPECT_NE(findBox<VxeCheckBox>(rich), nullptr);  // the item views are inside the paragraph
  EXPECT_NE(findBox<ItemButton>(rich), nullptr);
  QImage img = host.renderToImage();
  keepImage(img, "paragraph-items");
  // The fold button comes after the text.
  const std::vector<ItemButton *> buttons = findAll<ItemButton>(para);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_GT(buttons[1]->localToHost({}).x(), buttons[0]->localToHost({}).x());
}

TEST_F(LineViews, TheEndLineShowsItsMarkAndNamesItsNote) {
  struct Named : VxeSubDocUi {
    using VxeSubDocUi::VxeSubDocUi;
    QString title() const override { return "Plans"; }
  };
  struct NamedDoc : VxeDocUi {
    std::unique_ptr<VxeSubDoc> subDocGen(qint64 id) override { return std::make_unique<Named>(id, this); }
  };
  NamedDoc d;
  d.initRoot(Json::parse(R"({"u":1,"c":[""],"l":[{"u":2,"c":["text"]}]})"), true);
  auto *end = static_cast<VxeLineUi *>(d.root()->children().back());
  ASSERT_TRUE(end->isEndLine());
  VxeLineWArgs a;
  a.line = end;
  auto *v = host.setRoot(std::make_unique<VxeLineW>(a));
  host.flushLayout();
  EXPECT_TRUE(v->showsEndMark());
  EXPECT_EQ(v->endTooltip(), "The end of the document(Plans)");
  keepImage(host.renderToImage(), "end-line");
  host.setRoot(std::unique_ptr<RenderBox>());
}

TEST_F(LineViews, TheLineSitsInItsThemesClickablePadding) {
  make(R"({"u":1,"c":[""],"l":[{"u":2,"c":["one"]}]})");
  auto *para = showPara(2);
  auto *pad = findBox<ClickablePadding>(para);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->padding(), EdgeInsets::ltrb(0, 2, 0, 2));
  auto *rich = findBox<RenderVxeParagraph>(pad);
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->localToHost({}).y() - para->localToHost({}).y(), 2);
}

TEST_F(LineViews, HoverTakesTheLineUnlessAnOverlayControlIsDragged) {
  make(R"({"u":1,"c":[""],"l":[{"u":2,"c":["one"]}]})");
  showPara(2);
  overlay.controlDrag = true;  // a handle is being dragged: the hover line stays
  host.dispatchPointer({.kind = PointerKind::hover, .pointer = 0, .position = {2, 2}});
  EXPECT_EQ(doc->hoverLine, nullptr);
  host.dispatchPointer({.kind = PointerKind::hover, .pointer = 0, .position = {2, 300}});  // leave
  overlay.controlDrag = false;
  host.dispatchPointer({.kind = PointerKind::hover, .pointer = 0, .position = {2, 2}});
  EXPECT_EQ(doc->hoverLine, line(2));
}

TEST_F(LineViews, ALineDroppedOnAnotherBecomesItsNextSiblingInOneUndoStep) {
  make(R"({"u":1,"c":[""],"l":[{"u":2,"c":["moved"]},{"u":3,"c":["other"]},{"u":4,"c":["target"]},)"
       R"({"u":5,"c":["last"]}]})");
  auto *para = showPara(4);
  using K = RenderHost::DragKind;
  const QPointF at(20, 5);
  // Refused: no payload, the line itself, a payload that names no line.
  EXPECT_FALSE(host.dispatchDrag(K::over, at, ""));
  EXPECT_FALSE(host.dispatchDrag(K::over, at, "line/4"));
  EXPECT_FALSE(host.dispatchDrag(K::over, at, "line/four"));
  EXPECT_FALSE(para->dropHovered());
  // Hovering shows the drop colours; leaving takes them away.
  EXPECT_TRUE(host.dispatchDrag(K::over, at, "line/2"));
  EXPECT_TRUE(para->dropHovered());
  const QImage img = host.renderToImage();
  keepImage(img, "paragraph-drop");
  EXPECT_EQ(img.pixel(300, 2), VxeParagraph::kDropFill);
  EXPECT_EQ(img.pixel(100, int(para->size().height()) - 2), VxeParagraph::kDropBar);
  host.dispatchDrag(K::leave, {}, {});
  EXPECT_FALSE(para->dropHovered());

  EXPECT_TRUE(host.dispatchDrag(K::drop, at, "line/2"));
  EXPECT_FALSE(para->dropHovered());
  auto order = [&] {
    QList<qint64> uids;
    for (VxeLine *l : doc->root()->children()) uids << l->uid;
    return uids;
  };
  EXPECT_EQ(order(), (QList<qint64>{3, 4, 2, 5}));
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(line(2)->docOffset()));
  doc->actUndoCont(std::nullopt);
  EXPECT_EQ(order(), (QList<qint64>{2, 3, 4, 5}));
  // A read-only document takes no drops.
  scope->setEditMode(VxeEditMode::readOnly());
  EXPECT_FALSE(host.dispatchDrag(K::over, at, "line/5"));
}

TEST_F(LineViews, TrailingControlsWrapWithTheTextAndTakeNoPosition) {
  make(
      R"({"u":1,"c":[""],"l":[{"u":2,"a":{"p":1,"f":1,"cls":[{"id":"tag"}]},"c":["words words words words"],)"
      R"("l":[{"u":3,"a":{"p":1},"c":["child"]}]}]})");
  host.resize(220, 60);
  auto *para = showPara(2);
  RenderVxeParagraph *rich = findBox<RenderVxeParagraph>(para);
  ASSERT_NE(rich, nullptr);
  const std::vector<ItemButton *> buttons = findAll<ItemButton>(rich);  // fold, tag: in the text flow
  ASSERT_EQ(buttons.size(), 2u);
  keepImage(host.renderToImage(), "trailing-wrapped");
  // The text fills the first row, so the controls go on to the next one with it.
  const QPointF lineEnd = rich->localToHost(rich->getOffsetForCaret({lineUi(2)->docOffset() + 23}, {}));
  EXPECT_GT(buttons[1]->localToHost({}).y(), rich->localToHost({}).y() + 5);
  EXPECT_GE(buttons[1]->localToHost({}).x(), lineEnd.x() - 1);
  // A point on a control is no position of the line: it maps to the end of the text.
  const QPointF onTag = buttons[1]->localToHost({3, 5});
  EXPECT_EQ(rich->getPositionForOffset(rich->hostToLocal(onTag)).offset, lineUi(2)->docOffset() + 23);
  // The fold button's press alone decides where the caret goes: the line's start.
  caret(lineUi(2)->docOffset() + 5);
  EXPECT_EQ(lineUi(2)->attrGetInt(LineAttr::f), 1);
  // The pointer comes over the line first (which rebuilds it as the hovered line).
  host.dispatchPointer({.kind = PointerKind::hover, .pointer = 0, .position = {2, 2}});
  host.flushLayout();
  click(findAll<ItemButton>(findBox<RenderVxeParagraph>(para))[0]->localToHost({5, 5}));
  EXPECT_EQ(lineUi(2)->attrGetInt(LineAttr::f), 0);
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(lineUi(2)->docOffset()));
}

}  // namespace

TEST(BringIntoView, JumpsOnlyWhenThePlaceIsOutsideTheMargins) {
  // A list 500 high at offset 1000; the line's top at scroll offset t, the caret y inside it.
  struct Row {
    double p, t, y, margin;
    std::optional<double> to;
  };
  const Row rows[] = {
      {1000, 1200, 10, 40, std::nullopt},  // inside: no jump
      {1000, 980, 10, 40, 950},            // above the top margin: the line sits margin below the top
      {1000, 10, 0, 40, 0},                // never above offset 0
      {1000, 1460, 10, 40, 1040},          // below: the caret sits 30 + margin above the bottom
      {1000, 5000, 0, 60, 4000},           // never past the extent
  };
  for (const Row &r : rows) EXPECT_EQ(bringIntoViewJump(r.p, 500, r.t, r.y, r.margin, 4000), r.to) << r.t;
}

namespace {

/// The console lines of the loggers while it lives.
class MalformedCl : public Cl {
 public:
  QStringList lines;

 protected:
  void writeConsole(const QByteArray &bytes) override { lines << QString::fromUtf8(bytes).trimmed(); }
};

TEST_F(LineViews, AMalformedDetailIsLeftOutWithAWarning) {
  struct Row {
    const char *name;
    const char *line;  // the line of uid 2
    const char *shown;
  };
  const Row rows[] = {
      {"cls not a list", R"({"u":2,"a":{"cls":"tag"},"c":["words"]})", "words"},
      {"fs not decimal", R"({"u":2,"c":[{"ty":"fs","v":"big"},"words"]})", "words"},
      {"unknown item", R"({"u":2,"c":["a",{"ty":"im","itype":"nothing-like-it"},"b"]})", "a"},
      {"no ty", R"({"u":2,"c":["a",{"v":"x"},"b"]})", "a"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    MalformedCl log;
    host.setRoot(std::unique_ptr<RenderBox>());  // the last row's view goes before its document
    make((std::string(R"({"u":1,"c":[""],"l":[)") + r.line + R"(,{"u":3,"c":["x"]}]})").c_str());
    VxeParagraph *p = nullptr;
    EXPECT_NO_THROW(p = showPara(2));
    ASSERT_NE(p, nullptr);
    QImage img;
    EXPECT_NO_THROW(img = host.renderToImage());
    EXPECT_NO_THROW(click({10, 8}));
    auto *rich = findBox<RenderVxeParagraph>(host.root());
    ASSERT_NE(rich, nullptr);
    EXPECT_TRUE(rich->renderedText().contains(r.shown)) << rich->renderedText().toStdString();
    EXPECT_FALSE(log.lines.isEmpty());
  }
}

}  // namespace
