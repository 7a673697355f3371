// Every block the toolbar and the commands make, as a user meets it in the document view: made
// at the caret, typed into at once with the typing showing, then saved to the stored form and
// loaded back as the same block, still editable, with the lines after it still after it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "cobase/clock.h"
#include "render/press_stamp.h"
#include "testing/wait_for.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/buttons.h"
#include "vxedit/editor/toolbar.h"
#include "vxedit/input/key_match.h"
#include "vxedit/lines/paragraph.h"
#include "vxedit/overlay/selection_overlay.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/views/error_text.h"

namespace {

VxeLineUi *ui(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

struct DevHost : VxeTunnel {
  bool dev = false;
  bool isDev() override { return dev; }
  bool isDevOrPreview() override { return dev; }
};

class BlocksMade : public ::testing::Test {
 protected:
  void SetUp() override {
    keySetInit();
    CoClock::setManual(1'000'000);
    PressStamp::take(0);
    auto h = std::make_unique<DevHost>();
    host = h.get();
    VxeTunnel::install(std::move(h));
  }
  void TearDown() override {
    f.close();
    VxeTunnel::install(nullptr);
    CoClock::setReal();
  }
  void open(const Json &root) {
    f.load(root);
    f.open(vxeDocumentColumn(), QSize(900, 800));
    ASSERT_TRUE(takeKeyboardFocus(*f.view->host()));
    f.view->scopeDoKeyboardShow(true);
    frames();
  }
  void frames() {
    for (int i = 0; i < 3; ++i) f.view->host()->pump();
  }
  /// What a command left for after the frame has run: a call queued now runs after it.
  void settle() {
    frames();
    bool reached = false;
    QMetaObject::invokeMethod(
        qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return reached; }));
    frames();
  }
  void key(Qt::Key k, const QString &text = {}, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(f.view->host(), &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(f.view->host(), &release);
    settle();
  }
  void type(const QString &s) {
    for (QChar c : s) key(Qt::Key(c.toUpper().unicode()), QString(c));
  }
  VxeLine *focus() { return f.controller->focus().line; }
  /// The text the paragraph of `l` shows.
  QString shown(VxeLine *l) {
    VxeLineViewState *s = ui(l)->paraKey.current();
    RenderVxeParagraph *p = s ? findBox<RenderVxeParagraph>(s->renderBox()) : nullptr;
    return p ? p->renderedText() : QStringLiteral("<no paragraph>");
  }
  std::vector<QString> errors() {
    std::vector<QString> out;
    for (ErrorTextWidget *e : findAll<ErrorTextWidget>(f.view->host()->root())) out.push_back(e->shownText());
    return out;
  }
  ViewFixture f;
  DevHost *host = nullptr;
};

Json note() {
  return Json{{"u", 1},
              {"c", Json::array({""})},
              {"l", Json::array({Json{{"u", 2}, {"a", {{"p", 1}}}, {"c", Json::array({"before"})}},
                                 Json{{"u", 3}, {"a", {{"p", 1}}}, {"c", Json::array({"x"})}},
                                 Json{{"u", 4}, {"a", {{"p", 1}}}, {"c", Json::array({"after"})}}})}};
}

/// The stored form without the change stamps.
Json stripped(Json j) {
  std::function<void(Json &)> strip = [&](Json &m) {
    if (m.contains("a")) m["a"].erase("m");
    m.erase("ids");
    for (const char *list : {"l", "cmts", "widgets"})
      if (m.contains(list))
        for (Json &c : m[list]) strip(c);
  };
  strip(j);
  return j;
}

TEST_F(BlocksMade, EveryNewBlockIsEditableAtOnceAndStaysTheSameBlockAfterAReload) {
  struct Case {
    VxeAction action;
    bool dev;      // the host in developer mode
    QString kind;  // the block's "blk"
  };
  using A = VxeAction;
  const Case cases[] = {
      {A::table, false, "grid"},       {A::table, true, "grid2"},    {A::grid2, false, "grid2"},
      {A::box, false, "grid2"},        {A::codeBox, false, "grid2"}, {A::iconBox, false, "grid2"},
      {A::multiStage, false, "grid2"}, {A::paper, false, "paper"},   {A::grid, false, "grid"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << vxeActionName(c.action) << (c.dev ? " (developer)" : ""));
    host->dev = c.dev;
    open(note());
    f.controller->updateSelection(TextSelection::collapsed(f.doc->lineByUid(3)->docOffset() + 1));
    ASSERT_TRUE(f.controller->handleAction(c.action, f.view->host()));
    settle();
    VxeLine *block = blockGetRoot(focus());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->attrGetStr(LineAttr::blk), c.kind);
    EXPECT_EQ(errors(), std::vector<QString>{}) << "the new block builds whole";
    VxeLine *typed = focus();
    type("hi");
    EXPECT_TRUE(typed->text().contains("hi"));
    EXPECT_EQ(shown(typed).left(typed->length()), typed->text()) << "what is typed shows";

    const Json saved = f.doc->jsonGetRoot(true);
    const qint64 blockUid = block->uid, typedUid = typed->uid;
    f.close();
    open(saved);
    EXPECT_EQ(stripped(f.doc->jsonGetRoot(true)), stripped(saved)) << "loaded back as it was stored";
    EXPECT_EQ(errors(), std::vector<QString>{});
    VxeLine *after = f.doc->lineByUid(4);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->parent(), f.doc->root()) << "the next line stays after the block";
    EXPECT_EQ(after->parentIndex(), f.doc->lineByUid(blockUid)->parentIndex() + 1);
    typed = f.doc->lineByUid(typedUid);
    ASSERT_TRUE(typed);
    EXPECT_EQ(blockGetRoot(typed), f.doc->lineByUid(blockUid));
    f.controller->updateSelection(TextSelection::collapsed(typed->docOffset()));
    frames();
    type("yo");
    EXPECT_TRUE(typed->text().startsWith("yo"));
    EXPECT_EQ(shown(typed).left(typed->length()), typed->text());
    f.close();
  }
}

TEST_F(BlocksMade, TheGridsCellTakesNewColumnsAndRowsFromTheKeys) {
  open(note());
  f.controller->updateSelection(TextSelection::collapsed(f.doc->lineByUid(3)->docOffset()));
  ASSERT_TRUE(f.controller->handleAction(VxeAction::grid2, f.view->host()));
  settle();
  VxeLine *block = blockGetRoot(focus());
  ASSERT_TRUE(block);
  ASSERT_EQ(block->attrGetStr(LineAttr::gridTy), "c") << "the grid starts as one cell";
  key(Qt::Key_Insert, {}, Qt::AltModifier);
  ASSERT_EQ(block->attrGetStr(LineAttr::gridTy), "v") << "a column beside the cell";
  ASSERT_EQ(block->children().size(), 2u);
  VxeLine *right = block->children().back();
  EXPECT_EQ(grid2CellGet(focus()), right) << "the caret goes into the new column";
  type("r");
  EXPECT_EQ(right->first()->text(), "r");
  EXPECT_EQ(shown(right->first()).left(1), "r");
  key(Qt::Key_Return, "\r", Qt::AltModifier);
  EXPECT_EQ(right->attrGetStr(LineAttr::gridTy), "h") << "a row under the cell";
  ASSERT_EQ(right->children().size(), 2u);
  EXPECT_EQ(grid2CellGet(focus()), right->children().back());
  EXPECT_EQ(right->children().front()->first()->text(), "r") << "no new line in the cell";
  EXPECT_EQ(errors(), std::vector<QString>{});
}

TEST_F(BlocksMade, TabGoesFromCellToCellOfANewTableAndTypesNothing) {
  for (const bool dev : {false, true}) {
    SCOPED_TRACE(dev ? "version 2" : "version 1");
    host->dev = dev;
    open(note());
    f.controller->updateSelection(TextSelection::collapsed(f.doc->lineByUid(3)->docOffset()));
    ASSERT_TRUE(f.controller->handleAction(VxeAction::table, f.view->host()));
    settle();
    if (dev) {  // a one-cell table: a second column and row to move through
      key(Qt::Key_Insert, {}, Qt::AltModifier);
      key(Qt::Key_Return, "\r", Qt::AltModifier);
      f.controller->updateSelection(TextSelection::collapsed(f.doc->lineByUid(3)->docOffset()));
      settle();
    }
    auto cellAt = [&] { return grid12CellGet(focus()); };
    VxeLine *first = cellAt();
    ASSERT_TRUE(first);
    VxeLine *row = first->parent();
    ASSERT_EQ(row->children().size(), 2u);
    key(Qt::Key_Tab, "\t");
    EXPECT_EQ(cellAt(), row->children()[1]);
    key(Qt::Key_Tab, "\t");
    EXPECT_EQ(cellAt(), row->siblingNext()->first()) << "the next row's first cell";
    key(Qt::Key_Backtab, "\t", Qt::ShiftModifier);
    EXPECT_EQ(cellAt(), row->children()[1]);
    EXPECT_FALSE(f.doc->toPlainText().contains('\t'));
    f.close();
  }
}

// The way a user meets it: a right click on a line shows the floating toolbar, whose second page's
// Table button makes a table at once editable, with Tab going from cell to cell.
TEST_F(BlocksMade, TheToolbarsTableButtonMakesATableThatTakesTypingAndTabAtOnce) {
  open(note());
  RenderHost *h = f.view->host();
  VxeLine *x = f.doc->lineByUid(3);
  RenderEditableProxyBox *p = f.scope->renderContext.boxForTextOffset(x->docOffset());
  ASSERT_TRUE(p);
  QTest::mouseClick(h, Qt::RightButton, {}, p->localToHost({5, p->size().height() / 2}).toPoint());
  settle();
  auto *overlay = dynamic_cast<VxeSelectionOverlay *>(f.scope->selectionKey.current());
  ASSERT_TRUE(overlay && overlay->editToolShown());
  auto *bar = dynamic_cast<VxeToolbar *>(overlay->editToolWidget());
  ASSERT_TRUE(bar);
  ASSERT_TRUE(bar->button(VxeAction::second));
  QTest::mouseClick(bar->button(VxeAction::second), Qt::LeftButton);
  settle();
  ASSERT_EQ(bar->page(), 1);
  VxeButton *table = bar->button(VxeAction::table);
  ASSERT_TRUE(table && table->hasHandler());
  QTest::mouseClick(table, Qt::LeftButton);
  settle();

  VxeLine *block = blockGetRoot(focus());
  ASSERT_TRUE(block);
  EXPECT_EQ(block->attrGetStr(LineAttr::blk), "grid");
  EXPECT_EQ(errors(), std::vector<QString>{}) << "the new table builds whole";
  VxeLine *first = grid12CellGet(focus());
  ASSERT_TRUE(first);
  VxeLine *typed = focus();
  type("hi");
  EXPECT_TRUE(typed->text().startsWith("hi"));
  EXPECT_EQ(shown(typed).left(typed->length()), typed->text()) << "what is typed shows";
  key(Qt::Key_Tab, "\t");
  EXPECT_EQ(grid12CellGet(focus()), first->siblingNext()) << "Tab goes to the next cell";
  EXPECT_FALSE(f.doc->toPlainText().contains('\t'));
}

}  // namespace
