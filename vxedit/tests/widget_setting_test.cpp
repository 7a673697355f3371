// The floating object settings panel over an open edit overlay: each control writes its
// attribute or shape as one undo step that a replay twin follows, the refusals write nothing,
// and the bottom bar removes, duplicates and closes through the host.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "testing/test_log.h"
#include "testing/wait_for.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/floating/vxv_object.h"
#include "vxedit/floating/widget_editor.h"
#include "vxedit/floating/widget_view.h"
#include "vxedit/lines/block_states.h"
#include "vxedit/lines/color.h"
#include "vxedit/settings/widget_setting.h"
#include "vxedit/tests/paper_fixture.h"
#include "vxedit/tests/view_test_util.h"

namespace {

TEST(WidgetHook, TogglesKeepOneAnchorPerPairExceptForImages) {
  struct Case {
    const char *hook;
    char letter;
    bool on, image;
    std::optional<QString> want;
  } cases[] = {
      {"lt", 'r', true, false, QStringLiteral("tr")},  // a box: the pair's letters are alternatives
      {"lt", 'l', false, false, QStringLiteral("tr")},
      {"lt", 't', false, false, QStringLiteral("lb")},
      {"lt", 'r', true, true, QStringLiteral("ltr")},  // an image may hold both sides
      {"tr", 'r', false, true, std::nullopt},          // nothing left of the pair: dropped
      {"ltr", 'l', false, true, QStringLiteral("tr")},
      {"lb", 'b', true, false, QStringLiteral("lb")},  // checking a letter it has already
  };
  for (const Case &k : cases)
    EXPECT_EQ(widgetHookToggle(k.hook, QLatin1Char(k.letter), k.on, k.image), k.want)
        << k.hook << " " << k.letter << " " << k.on << " " << k.image;
}

/// Routes the panel's requests to the editor, as the application does, and answers dark mode.
struct PanelHost : VxeTunnel {
  bool darkMode = false;
  std::vector<std::pair<bool, VxeLine *>> told;
  bool isDark() override { return darkMode; }
  void showWidgetPanel(bool show, VxeLine *line) override {
    told.emplace_back(show, line);
    vxeWidgetEditorShow(show, line);
  }
};

struct WidgetPanel : PaperFixture {
  PanelHost *host = nullptr;
  VxeLineUi *block = nullptr;
  VxeLineUi *obj = nullptr;
  std::unique_ptr<WidgetSetting> panel;

  void SetUp() override {
    PaperFixture::SetUp();
    auto h = std::make_unique<PanelHost>();
    host = h.get();
    VxeTunnel::install(std::move(h));
  }
  void TearDown() override {
    panel.reset();
    if (VxeWidgetEditor::g()) vxeWidgetEditorShow(false, obj);
    VxeTunnel::install(nullptr);
    PaperFixture::TearDown();
  }
  void settle() {
    f.view->host()->pump();
    f.view->host()->flushLayout();
  }
  /// A paper with one object (`attrs`; none: a new vector object), its overlay and the panel.
  void openPanel(std::optional<Json> attrs = {}) {
    block = openPaper();
    const qint64 undo = f.doc->genUndoUid();
    obj = static_cast<VxeLineUi *>(attrs ? block->widgetGen(0, undo, *attrs) : block->widgetAdd(0, undo));
    paper()->uiRefresh();
    settle();
    ASSERT_NE(vxeWidgetEditorOpen(f.view->host(), obj, f.controller.get()), nullptr);
    settle();
    panel = std::make_unique<WidgetSetting>();
    f.doc->testInit();
  }
  VxeWidgetEditor *editor() { return VxeWidgetEditor::g(); }
  /// Runs what the panel left for the event loop (its rebuilds, the host's requests).
  void turn() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  template <class W>
  W *child(const QString &name) {
    return panel->findChild<W *>(name);
  }
  /// `step` makes exactly one undo step, the twin follows it, and one undo brings the line back.
  void oneStep(const std::function<void()> &step) {
    const Json before = obj->attr();
    const size_t undos = f.doc->undoList.size();
    step();
    EXPECT_EQ(f.doc->undoList.size(), undos + 1);
    EXPECT_EQ(f.doc->testCheck(), std::nullopt);
    f.doc->actUndoCont(std::nullopt);
    EXPECT_EQ(obj->attr(), before);
    EXPECT_EQ(f.doc->testCheck(), std::nullopt);
  }
};

Json boxObject(const char *type = "rect") {
  return Json{{"widgetType", type}, {"ptX", 20}, {"ptY", 20}, {"cellW", 40}, {"cellH", 30}};
}

TEST_F(WidgetPanel, EachBoxControlIsOneUndoStepThatAPeerFollows) {
  openPanel(boxObject());
  oneStep([&] {
    child<QCheckBox>("widgetSetting/hook/r")->click();
    EXPECT_EQ(obj->attrGetStr(LineAttr::hook), "tr");
  });
  oneStep([&] {
    panel->placeSet(true);
    EXPECT_EQ(obj->attrGetStr(LineAttr::widgetPlace), "fg");
  });
  oneStep([&] {
    child<QSlider>("widgetSetting/transSlider")->setValue(128);
    EXPECT_EQ(obj->attrGetInt(LineAttr::trans), 128);
    EXPECT_EQ(panel->transField()->text(), "128");
  });
  oneStep([&] {
    child<QCheckBox>("widgetSetting/type/circle")->click();
    EXPECT_EQ(obj->attrGetStr(LineAttr::widgetType), "circle");
  });
  oneStep([&] {
    panel->boxColorChosen(true, QColor::fromRgba(0xff112233));
    EXPECT_EQ(obj->attrGetInt(LineAttr::blockBdTy), 2);
    EXPECT_EQ(obj->attrGetStr(LineAttr::blockBdCr), "#ff112233");
  });
  EXPECT_TRUE(f.doc->rootSubDoc()->changeTime.has_value());
}

TEST_F(WidgetPanel, TheOpacityFieldCapsAndFillsInAndWritesOnlyAChange) {
  openPanel(boxObject());
  const size_t undos = f.doc->undoList.size();
  panel->transEdited("255");  // the default already: nothing
  EXPECT_EQ(f.doc->undoList.size(), undos);
  EXPECT_FALSE(obj->attr().contains("trans"));
  panel->transEdited("300");
  EXPECT_EQ(obj->attrGetInt(LineAttr::trans), 255);
  EXPECT_EQ(panel->transField()->text(), "255");
  panel->transEdited("");
  EXPECT_EQ(obj->attrGetInt(LineAttr::trans), 10);
  EXPECT_EQ(f.doc->testCheck(), std::nullopt);
}

TEST_F(WidgetPanel, BorderAndFillNeverBothTransparentAndDarkModeWritesItsOwnKeys) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    openPanel(Json{{"widgetType", "rect"}, {dark ? "blockFillTyDark" : "blockFillTy", 2}});
    host->darkMode = dark;
    const LineAttr &bd = dark ? LineAttr::blockBdTyDark : LineAttr::blockBdTy;
    const LineAttr &fill = dark ? LineAttr::blockFillTyDark : LineAttr::blockFillTy;
    const Json before = obj->attr();
    CaptureCl log;
    EXPECT_FALSE(panel->boxTransparentSet(false, true));  // the border is transparent already
    EXPECT_EQ(obj->attr(), before);
    EXPECT_TRUE(log.console.contains("Border and color cannot be set transparently at the same time."));
    panel->boxColorChosen(true, Qt::red);
    EXPECT_EQ(obj->attrGetInt(bd), 2);
    EXPECT_TRUE(panel->boxTransparentSet(false, true));
    EXPECT_EQ(obj->attrGetInt(fill), 0);
    const LineAttr &other = dark ? LineAttr::blockBdTy : LineAttr::blockBdTyDark;
    EXPECT_FALSE(obj->attr().contains(std::string(other.key)));
    EXPECT_FALSE(obj->attr().contains(dark ? "blockBdCr" : "blockBdCrDark"));
    panel.reset();
    vxeWidgetEditorShow(false, obj);
    f.close();
  }
}

TEST_F(WidgetPanel, AShapesStrokeWidthIsShownAndTypedInTenths) {
  openPanel();
  editor()->setSelectedShape(0);
  VxeVxvItem *shape = editor()->selectedShape();
  ASSERT_NE(shape, nullptr);
  shape->strokeW = 1.5;
  panel->initWidget(true);
  EXPECT_EQ(panel->strokeWField()->text(), "15");
  oneStep([&] {
    panel->strokeWEdited("20");
    EXPECT_EQ(editor()->selectedShape()->strokeW, 2);
  });
  turn();
  auto *slider = child<QSlider>("widgetSetting/strokeSlider");
  ASSERT_NE(slider, nullptr);
  slider->setValue(7);
  EXPECT_EQ(editor()->selectedShape()->strokeW, 7);
  EXPECT_EQ(panel->strokeWField()->text(), "70");
  EXPECT_EQ(f.doc->testCheck(), std::nullopt);
}

TEST_F(WidgetPanel, TheListsNameTheObjectsAndShapesAndRemoveStepsThroughShapes) {
  openPanel();
  editor()->addShape("circle", {10, 10});
  editor()->addShape("rect", {20, 20});
  turn();  // the overlay told the panel
  QStringList rows;
  for (QPushButton *b : panel->findChildren<QPushButton *>()) rows << b->text();
  EXPECT_TRUE(rows.contains("1: vxv(3)")) << rows.join('|').toStdString();
  EXPECT_TRUE(rows.contains("0: all"));
  EXPECT_TRUE(rows.contains("2: circle - 10,10 - 100,100")) << rows.join('|').toStdString();

  panel->shapeSelect(2);
  panel->handleRemove();  // the last of three: the first is selected next
  EXPECT_EQ(editor()->copyState()->vxvObj().list.size(), 2u);
  EXPECT_EQ(editor()->selectedIndex(), 0);
  panel->handleRemove();
  panel->handleRemove();  // its only shape: the object goes and the panel closes
  turn();
  EXPECT_EQ(VxeWidgetEditor::g(), nullptr);
  EXPECT_TRUE(!block->side().widgets || block->side().widgets->empty());
  EXPECT_EQ(f.doc->testCheck(), std::nullopt);
  f.doc->actUndoCont(std::nullopt);  // the removal is one step
  ASSERT_TRUE(block->side().widgets && block->side().widgets->size() == 1);
  obj = nullptr;
}

TEST_F(WidgetPanel, DuplicateOpensThePanelForACopyBesideTheObject) {
  openPanel(boxObject());
  panel->handleDuplicate();
  turn();
  ASSERT_EQ(block->side().widgets->size(), 2u);
  VxeLine *copy = (*block->side().widgets)[1];
  EXPECT_EQ(copy->attrGetInt(LineAttr::ptX), 35);
  EXPECT_EQ(copy->attrGetInt(LineAttr::ptY), 35);
  ASSERT_NE(VxeWidgetEditor::g(), nullptr);
  EXPECT_EQ(VxeWidgetEditor::g()->line(), copy);
  ASSERT_GE(host->told.size(), 2u);
  EXPECT_EQ(host->told.back(), std::make_pair(true, copy));
  obj = static_cast<VxeLineUi *>(copy);
}

TEST_F(WidgetPanel, ATargetCellIsChosenFromThePapersTreeAndCleared) {
  openPanel(Json{{"widgetType", "img"}});
  panel->hookCellPick();
  turn();
  EXPECT_TRUE(panel->cellPicking());
  QPushButton *cell = nullptr;
  for (QPushButton *b : panel->findChildren<QPushButton *>())
    if (b->text() == "cell") cell = b;
  ASSERT_NE(cell, nullptr);
  cell->click();
  turn();
  EXPECT_FALSE(panel->cellPicking());
  EXPECT_NE(obj->attrGetInt(LineAttr::hookCell), 0);
  EXPECT_EQ(child<QPushButton>("widgetSetting/targetCell")->text(), "  Target Cell(Selected) ");
  panel->hookCellClear();
  EXPECT_EQ(obj->attrGetInt(LineAttr::hookCell), 0);
}

TEST_F(WidgetPanel, HoveringACellOfTheTargetTreeShowsItGreenInThePaper) {
  openPanel(Json{{"widgetType", "img"}});
  VxeLine *root = block->children().front();
  paperDivV(root, 0, 150);
  VxeLine *right = root->children().back();
  paper()->uiRefresh();
  settle();
  panel->hookCellPick();
  QPushButton *cell = nullptr;
  ASSERT_TRUE(waitFor(
      [&] { return (cell = child<QPushButton>("widgetSetting/cell/" + QString::number(right->uid))); }));
  auto cellCorner = [&] {
    const auto *view =
        dynamic_cast<VxePaperCellState *>(static_cast<VxeLineUi *>(right)->blockKey->current());
    EXPECT_NE(view, nullptr);
    return view ? view->renderBox()->localToHost({2, 2}) : QPointF();
  };
  auto green = [&] {
    settle();
    const QColor c = f.view->host()->renderToImage().pixelColor(cellCorner().toPoint());
    return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
  };
  EXPECT_FALSE(green());
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), cell->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(cell, &enter);
  EXPECT_EQ(paper()->hoverCell(), right->uid);
  EXPECT_TRUE(green());
  EXPECT_TRUE(cell->styleSheet().contains("#4CAF50")) << "the button says which cell shows";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(cell, &leave);
  EXPECT_EQ(paper()->hoverCell(), 0);
  EXPECT_FALSE(green());
  QApplication::sendEvent(cell, &enter);
  cell->click();
  EXPECT_EQ(paper()->hoverCell(), 0) << "choosing ends the pointing";
  EXPECT_EQ(obj->attrGetInt(LineAttr::hookCell), right->uid);
}

}  // namespace
