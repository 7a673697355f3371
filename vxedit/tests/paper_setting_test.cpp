// The paper settings panel: its rows follow the block, each change is one undo step that a
// replay twin follows, and fixing or freeing a division's part keeps the block's look.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/blocks/paper.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/settings/paper_setting.h"
#include "vxedit/settings/setting_panel.h"
#include "vxedit/tests/paper_fixture.h"

namespace {

struct DarkHost : VxeTunnel {
  bool dark = false;
  std::vector<VxeLine *> widgetShown;
  bool isDark() override { return dark; }
  void showWidgetPanel(bool show, VxeLine *line) override {
    if (show) widgetShown.push_back(line);
  }
};

struct PaperPanel : PaperFixture {
  DarkHost *host = nullptr;
  VxeLineUi *block = nullptr;
  std::unique_ptr<PaperSetting> panel;

  void SetUp() override {
    PaperFixture::SetUp();
    auto h = std::make_unique<DarkHost>();
    host = h.get();
    VxeTunnel::install(std::move(h));
  }
  void TearDown() override {
    panel.reset();
    VxeTunnel::install(nullptr);
    PaperFixture::TearDown();
  }
  /// The paper (`before` may divide it), laid out, the caret in its first content line, and
  /// the panel the dispatcher builds for it.
  void openPanel(const std::function<void(VxeLineUi *)> &before = {}) {
    block = openPaper(before);
    VxeLine *first = paperGetFirstLine(block);
    f.controller->updateSelection(TextSelection::collapsed(first->docOffset()));
    for (int i = 0; i < 2; ++i) {  // the paper's first reported size builds it again
      f.view->host()->pump();
      f.view->host()->flushLayout();
    }
    panel.reset(dynamic_cast<PaperSetting *>(settingPanelBuild(f.scope.get())));
    ASSERT_NE(panel, nullptr);
    f.doc->testInit();
  }
  void turn() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  template <class W>
  W *child(const QString &name) {
    return panel->findChild<W *>(name);
  }
  /// `step` is exactly one undo step that the twin follows, and one undo restores `lines`' maps.
  void oneStep(std::vector<VxeLine *> lines, const std::function<void()> &step) {
    std::vector<Json> before;
    for (VxeLine *l : lines) before.push_back(l->attr());
    const size_t undos = f.doc->undoList.size();
    step();
    EXPECT_GT(f.doc->undoList.size(), undos);
    EXPECT_EQ(f.doc->testCheck(), std::nullopt);
    f.doc->actUndoCont(std::nullopt);
    EXPECT_EQ(f.doc->undoList.size(), undos);  // the user's one undo takes all of it back
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]->attr(), before[i]);
    EXPECT_EQ(f.doc->testCheck(), std::nullopt);
    panel->rebuild();        // the editor's undo command tells the panel through the controller
    f.view->host()->pump();  // the next frame lays the refreshed paper out
    f.view->host()->flushLayout();
  }
};

/// Divides the single cell top and bottom, then its top part side by side.
void divideHV(VxeLineUi *b) {
  VxeLine *top = paperDivH(b->children()[0], 0, 100);
  paperDivV(top->parent(), 0, 100);
}

TEST_F(PaperPanel, TheTreeListsEveryDivisionDepthFirst) {
  openPanel();
  EXPECT_TRUE(panel->findChildren<QLabel *>("paperSetting/division").isEmpty());
  f.close();
  openPanel(divideHV);
  QStringList shown;
  for (QLabel *l : panel->findChildren<QLabel *>("paperSetting/division")) shown << l->text();
  EXPECT_EQ(shown, QStringList({"h", "v"}));
  VxeLine *h = block->children()[0];
  EXPECT_TRUE(child<QCheckBox>(QStringLiteral("paperSetting/fixed/%1/0").arg(h->uid))->isChecked());
  EXPECT_FALSE(child<QCheckBox>(QStringLiteral("paperSetting/fixed/%1/1").arg(h->uid))->isChecked());
}

TEST_F(PaperPanel, FixingAPartFreesTheOtherAndFreeingKeepsThePresentProportions) {
  openPanel([](VxeLineUi *b) { paperDivH(b->children()[0], 0, 100); });
  VxeLine *h = block->children()[0];
  VxeLine *top = h->children()[0], *bottom = h->children()[1];
  const qreal topH = paper()->partExtent(top, true), bottomH = paper()->partExtent(bottom, true);
  ASSERT_GT(topH, 0);
  ASSERT_GT(bottomH, 0);
  oneStep({top, bottom}, [&] {
    child<QCheckBox>(QStringLiteral("paperSetting/fixed/%1/1").arg(h->uid))->click();
    EXPECT_EQ(top->attrGetInt(LineAttr::paperSize), 0);
    EXPECT_EQ(bottom->attrGetInt(LineAttr::paperSize), qint64(bottomH));
  });
  oneStep({top, bottom}, [&] {
    EXPECT_TRUE(panel->cellSetFixed(h, 0, false));  // the only fixed part
    EXPECT_EQ(top->attrGetInt(LineAttr::paperSize), 0);
    EXPECT_EQ(top->attrGetInt(LineAttr::paperFlex), qint64(topH));
    EXPECT_EQ(bottom->attrGetInt(LineAttr::paperFlex), qint64(bottomH));
  });
}

TEST_F(PaperPanel, FlagsRadiusAndColoursAreOneStepEachAndDarkModeKeepsTheLightKeys) {
  openPanel();
  oneStep({block}, [&] {
    child<QCheckBox>("paperSetting/fillH")->click();
    EXPECT_TRUE(block->attrGetBool(LineAttr::fillH));
    turn();
    EXPECT_NE(child<QCheckBox>("paperSetting/noLeftMargin"), nullptr);
  });
  EXPECT_EQ(child<QCheckBox>("paperSetting/noLeftMargin"), nullptr);  // shown only with "fillH"
  oneStep({block}, [&] {
    panel->radiusCheck(true);
    EXPECT_EQ(block->attrGetInt(LineAttr::blockBdRadius), 5);
    EXPECT_EQ(panel->bdRadiusField()->text(), "5");
  });
  panel->radiusCheck(false);
  EXPECT_EQ(block->attrGetInt(LineAttr::blockBdRadius), 0);
  EXPECT_EQ(panel->bdRadiusField()->text(), "0");

  ASSERT_NE(panel->cell(), nullptr);
  VxeLine *cell = panel->cell();
  host->dark = true;
  oneStep({cell}, [&] {
    panel->colorChosen("cell", QColor::fromRgba(0xff102030));
    EXPECT_EQ(cell->attrGetInt(LineAttr::cellFillTyDark), 2);
    EXPECT_EQ(cell->attrGetStr(LineAttr::cellFillCrDark), "#ff102030");
    EXPECT_FALSE(cell->attr().contains("cellFillTy"));
    EXPECT_TRUE(cell->attr().contains("m"));
  });
}

TEST_F(PaperPanel, TheNearestBlockAroundTheCaretDecidesThePanel) {
  // A code box, a grid and a table in a paper cell each get the cell settings; the paper's own
  // lines keep the paper's panel.
  using Make = std::function<VxeLine *(VxeLine *)>;
  const std::vector<std::pair<const char *, Make>> nested{
      {"code box", [](VxeLine *l) { return codeBoxSet(l, 0); }},
      {"grid", [](VxeLine *l) { return grid2Set(l, 0, true)->first(); }},
      {"table", [](VxeLine *l) { return grid2NewTable(l, 0)->first()->first()->first(); }}};
  for (const auto &[name, make] : nested) {
    SCOPED_TRACE(name);
    block = openPaper();
    VxeLine *first = paperGetFirstLine(block);
    VxeLine *other = first->parent()->lineAdd(true);
    VxeLine *inner = make(first);
    f.view->host()->pump();
    f.controller->updateSelection(TextSelection::collapsed(inner->docOffset()));
    EXPECT_EQ(settingPanelBlock(f.scope.get()), nullptr);
    std::unique_ptr<QWidget> built(settingPanelBuild(f.scope.get()));
    EXPECT_EQ(built, nullptr);
    f.controller->updateSelection(TextSelection::collapsed(other->docOffset()));
    EXPECT_EQ(settingPanelBlock(f.scope.get()), block);
    built.reset(settingPanelBuild(f.scope.get()));
    EXPECT_NE(dynamic_cast<PaperSetting *>(built.get()), nullptr);
    built.reset();
    f.close();
  }
}

TEST_F(PaperPanel, AnEmptiedRadiusFieldWritesNothingAndTheNumberTypedNextIsOneStep) {
  openPanel();
  const qint64 radius = block->attrGetInt(LineAttr::blockBdRadius);
  QLineEdit *field = panel->bdRadiusField();
  const size_t undos = f.doc->undoList.size();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  ASSERT_EQ(field->text(), "");
  EXPECT_EQ(block->attrGetInt(LineAttr::blockBdRadius), radius);
  EXPECT_EQ(f.doc->undoList.size(), undos) << "no undo step for an empty field";
  QTest::keyClicks(field, "7");
  EXPECT_EQ(block->attrGetInt(LineAttr::blockBdRadius), 7);
  EXPECT_EQ(f.doc->undoList.size(), undos + 1);
  EXPECT_EQ(f.doc->testCheck(), std::nullopt);
}

TEST_F(PaperPanel, TheDescriptionLineIsAddedAndRemovedAsOneStepEach) {
  openPanel();
  ASSERT_EQ(block->children().size(), 1u);
  child<QCheckBox>("paperSetting/desc")->click();
  ASSERT_EQ(block->children().size(), 2u);
  EXPECT_EQ(block->children().back()->text(), "desc");
  f.doc->actUndoCont(std::nullopt);  // one step
  EXPECT_EQ(block->children().size(), 1u);
  panel->rebuild();
  child<QCheckBox>("paperSetting/desc")->click();
  turn();
  EXPECT_TRUE(child<QCheckBox>("paperSetting/desc")->isChecked());
  child<QCheckBox>("paperSetting/desc")->click();
  EXPECT_EQ(block->children().size(), 1u);
  EXPECT_EQ(f.doc->testCheck(), std::nullopt);
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(block->children().size(), 2u);
  EXPECT_EQ(f.doc->testCheck(), std::nullopt);
}

TEST_F(PaperPanel, EditWidgetsCountsTheObjectsAndOpensTheFirst) {
  openPanel();
  auto *edit = child<QPushButton>("paperSetting/editWidgets");
  EXPECT_EQ(edit->text(), "Edit Widgets[0]");
  EXPECT_FALSE(edit->isEnabled());
  VxeLine *obj = block->widgetAdd(0, f.doc->genUndoUid());
  panel->rebuild();
  edit = child<QPushButton>("paperSetting/editWidgets");
  EXPECT_EQ(edit->text(), "Edit Widgets[1]");
  edit->click();
  turn();
  EXPECT_EQ(host->widgetShown, std::vector<VxeLine *>{obj});
}

TEST_F(PaperPanel, APaperTakenAwayByUndoLeavesThePanelEmptyAndItsControlsInert) {
  openPanel();
  while (!f.doc->undoList.empty()) f.doc->actUndoCont(std::nullopt);
  ASSERT_EQ(paperGetRoot(f.doc->lineByUid(2)), nullptr);
  panel->rebuild();
  EXPECT_EQ(child<QCheckBox>("paperSetting/fillH"), nullptr);
  panel->flagSet(LineAttr::fillH, true);
  panel->radiusCheck(true);
  EXPECT_TRUE(f.doc->undoList.empty());
}

}  // namespace
