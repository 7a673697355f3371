// The toolbar in the scaffold of a loaded note: each command button runs its command through
// the controller and the document changes as the command does; paging, the block page, the
// enable and active rules, the single-line editor's rows, the command table's glyphs.
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include "testing/wait_for.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/toolbar_builder.h"
#include "vxedit/editor/toolbar_icons.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/tests/editor_fixture.h"
#include "vxedit/theme/vxe_theme.h"
#include "vxedit/views/editable_text.h"

namespace {

using A = VxeAction;

class EditorToolbarTest : public EditorFixture {};

TEST_F(EditorToolbarTest, CommandButtonsChangeTheDocumentThroughTheController) {
  openEditor();
  caretIn(3, 2);
  VxeToolbar &bar = showToolbar();
  EXPECT_EQ(bar.page(), 0);
  EXPECT_EQ(bar.height(), 81);

  // A check box on the caret's line, as one undo step; pressed again, it goes.
  const size_t undoBefore = doc->undoList.size();
  click(A::checkLine);
  EXPECT_EQ(line(3)->attrGetInt(LineAttr::lc), 0);
  EXPECT_EQ(doc->undoList.size(), undoBefore + 1);
  EXPECT_EQ(controller->lastContext, editor->textView()) << "buttons pass the document view's context";
  click(A::checkLine);
  EXPECT_EQ(line(3)->attrGetInt(LineAttr::lc), -1);

  // Over a range of two lines both get a box, one undo step for both.
  controller->updateSelection(TextSelection{line(2)->docOffset() + 1, line(3)->docOffset() + 2});
  bar.markNeedsRebuild();
  const size_t undoRange = doc->undoList.size();
  click(A::checkLine);
  EXPECT_EQ(line(2)->attrGetInt(LineAttr::lc), 0);
  EXPECT_EQ(line(3)->attrGetInt(LineAttr::lc), 0);
  ASSERT_EQ(doc->undoList.size(), undoRange + 2);
  EXPECT_EQ(doc->undoList.back().uid, doc->undoList[undoRange].uid);

  // A list: the caret's group becomes a list, and the button shows it in the active colour.
  caretIn(3, 0);
  bar.markNeedsRebuild();
  EXPECT_NE(bar.button(A::list)->resolvedColor(), kVxeActiveColor);
  click(A::list);
  EXPECT_EQ(line(3)->parent()->attrGetStr(LineAttr::t), "list");
  bar.markNeedsRebuild();
  EXPECT_EQ(bar.button(A::list)->resolvedColor(), kVxeActiveColor);
  EXPECT_NE(bar.button(A::bulletList)->resolvedColor(), kVxeActiveColor);

  // A heading: the line gets its table-of-contents level.
  EXPECT_FALSE(line(3)->tocGet());
  click(A::toc);
  EXPECT_TRUE(line(3)->tocGet());

  // Bold runs through the dispatcher and makes the caret's whole line bold in one undo step;
  // pressed again, the bold goes.
  controller->actions.clear();
  const size_t undoBold = doc->undoList.size();
  click(A::fontBold);
  EXPECT_EQ(controller->actions, QStringList{"fontBold"});
  EXPECT_EQ(line(3)->styleGetRange(0, line(3)->length(), "fb"), "b");
  ASSERT_GT(doc->undoList.size(), undoBold);
  EXPECT_EQ(doc->undoList.back().uid, doc->undoList[undoBold].uid);
  click(A::fontBold);
  EXPECT_EQ(line(3)->styleGetRange(0, line(3)->length(), "fb"), "");
}

TEST_F(EditorToolbarTest, UndoFollowsTheUndoListAndRestoresTheDocument) {
  openEditor();
  caretIn(2, 0);
  VxeToolbar &bar = showToolbar();
  bar.pageNext();
  ASSERT_EQ(bar.page(), 1);
  EXPECT_FALSE(bar.button(A::undo)->hasHandler()) << "nothing to undo yet";
  EXPECT_FALSE(bar.button(A::redo)->hasHandler());
  EXPECT_EQ(bar.button(A::undo)->resolvedColor(),
            vxeThemeFor(*bar.button(A::undo)).toolbarTheme->disabledIconColor);

  line(2)->opAttrSet(LineAttr::lc, 0, doc->genUndoUid());
  bar.markNeedsRebuild();
  ASSERT_TRUE(bar.button(A::undo)->hasHandler());
  click(A::undo);
  EXPECT_EQ(line(2)->attrGetInt(LineAttr::lc), -1);
  EXPECT_TRUE(toolbar()->button(A::redo)->hasHandler()) << "the undo rebuilt the toolbar";
}

// A button without a handler shows, greyed, on the toolbar's colour in both themes: the largest
// difference in grey between its pixels and the toolbar's colour.
TEST_F(EditorToolbarTest, DisabledButtonsStandOutFromTheToolbar) {
  openEditor();
  caretIn(2, 0);
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    if (dark) {
      QPalette p;
      p.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
      p.setColor(QPalette::WindowText, Qt::white);
      window->setPalette(p);
    }
    VxeToolbar &bar = showToolbar();
    if (bar.page() != 1) bar.pageNext();
    settle();  // laid out in its rows
    VxeButton *undo = bar.button(A::undo);
    ASSERT_TRUE(undo);
    ASSERT_FALSE(undo->hasHandler()) << "nothing to undo";
    const QColor background = *vxeThemeFor(*undo).toolbarTheme->color;
    const QImage shot = bar.grab().toImage();
    const QRect r(undo->mapTo(&bar, QPoint()), undo->size());
    int most = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        most = std::max(most, std::abs(qGray(shot.pixel(x, y)) - qGray(background.rgb())));
    EXPECT_GE(most, 30);
  }
}

// The Right button takes the caret up to the note's very end: past the last character of a
// note that does not end with an empty line, and no further.
TEST_F(EditorToolbarTest, TheRightButtonReachesTheEndOfTheLastLine) {
  openEditor(InterfaceMode::touch, R"({"u":1,"c":[""],"l":[
    {"u":2,"c":["first"],"a":{"p":1}},{"u":3,"c":["last"],"a":{"p":1}}]})");
  caretIn(3, 3);
  showToolbar();
  click(A::second);
  ASSERT_EQ(toolbar()->page(), 1);
  for (int press = 0; press < 2; ++press) {
    click(A::right);
    EXPECT_EQ(controller->focus().line, line(3)) << "press " << press;
    EXPECT_EQ(controller->focus().offset, 4) << "press " << press;
  }
}

TEST_F(EditorToolbarTest, PagesTurnByTheNextButtonAndTheRightButtonAndTheBlockPageFollowsTheCaret) {
  openEditor();
  caretIn(2, 0);
  VxeToolbar &bar = showToolbar();
  EXPECT_EQ(bar.pageCount(), 2);
  click(A::second);
  EXPECT_EQ(toolbar()->page(), 1);
  QTest::mouseClick(toolbar()->row(1), Qt::RightButton);
  EXPECT_EQ(toolbar()->page(), 0) << "a right press shows the next page";

  // In the box (loaded as a version-2 grid) the block page is the third; leaving it while on it
  // shows page 0.
  caretIn(6, 1);
  toolbar()->markNeedsRebuild();
  EXPECT_EQ(toolbar()->pageCount(), 3);
  toolbar()->pageNext();
  toolbar()->pageNext();
  ASSERT_EQ(toolbar()->page(), 2);
  auto *label = qobject_cast<QLabel *>(toolbar()->row(0)->list()->children().value(0));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text().toStdString(), "Grid toolbar");
  EXPECT_TRUE(toolbar()->button(A::gridUnwrap));
  EXPECT_TRUE(toolbar()->button(A::vAlignTop));
  caretIn(2, 0);
  toolbar()->markNeedsRebuild();
  EXPECT_EQ(toolbar()->pageCount(), 2);
  EXPECT_EQ(toolbar()->page(), 0);
}

TEST_F(EditorToolbarTest, RowsHoldTheDesktopLayoutWithTrailingButtons) {
  openEditor();
  caretIn(2, 0);
  VxeToolbar &bar = showToolbar();
  EXPECT_EQ(bar.row(0)->trailing()->action(), A::second);
  EXPECT_EQ(bar.row(1)->trailing()->action(), A::hideKeyboard);
  EXPECT_FALSE(bar.row(2)->trailing());

  // Page 0 row 0: four buttons of natural width, then 36 wide after the first separator.
  const QList<QWidget *> &row0 = bar.row(0)->list()->children();
  ASSERT_EQ(row0.size(), 15);
  for (int i = 0; i < 4; ++i) EXPECT_NE(row0[i]->minimumWidth(), 36) << i;
  EXPECT_EQ(row0[4]->width(), 1) << "the separator";
  for (int i = 5; i < row0.size(); ++i)
    if (qobject_cast<VxeButton *>(row0[i])) {
      EXPECT_EQ(row0[i]->width(), 36) << i;
    }

  // Tooltips carry the shortcut table's keys.
  EXPECT_EQ(bar.button(A::fontBold)->toolTip(), "Bold(alt+b)(B)");
  bar.pageNext();
  EXPECT_EQ(bar.button(A::fontItalic)->toolTip(), "Italic(I)");
  EXPECT_EQ(bar.button(A::undo)->toolTip(), "Undo(ctrl+z)");
  // With every host flag off, page 1 row 2 ends with the grid.
  const QList<QWidget *> &row2 = bar.row(2)->list()->children();
  EXPECT_EQ(qobject_cast<VxeButton *>(row2.back())->action(), A::grid2);
}

TEST_F(EditorToolbarTest, TheMouseToolbarWithoutDeveloperModeHasNoSecondTrailingButton) {
  openEditor(InterfaceMode::mouse);
  VxeToolbar bar(scope(), scope()->toolbarBuilder.get(), true);
  EXPECT_EQ(bar.row(0)->trailing()->action(), A::second);
  EXPECT_FALSE(bar.row(1)->trailing());
  EXPECT_EQ(scope()->toolbarKey.current(), &bar);
}

TEST_F(EditorToolbarTest, ASingleLineEditorLeavesOutTheStructureCommands) {
  openEditor(InterfaceMode::touch, kEditorNote, {.operMode = VxeOperMode::single, .useVx = false});
  auto *builder = scope()->toolbarBuilder.get();
  QList<QWidget *> row = builder->buildButtons(editor, nullptr, 0, 0);
  QList<A> actions;
  for (QWidget *w : row)
    if (auto *b = qobject_cast<VxeButton *>(w)) actions << b->action();
  qDeleteAll(row);
  EXPECT_FALSE(actions.contains(A::checkLine));
  EXPECT_FALSE(actions.contains(A::checkInline));
  EXPECT_FALSE(actions.contains(A::separator));
  EXPECT_TRUE(actions.contains(A::fontBold));
  EXPECT_TRUE(actions.contains(A::fontRed));
  EXPECT_FALSE(validActionBtn(*scope(), A::bulletList));
}

TEST_F(EditorToolbarTest, RangeSelectionsDisableTheLineCommands) {
  openEditor();
  controller->updateSelection(TextSelection{line(2)->docOffset() + 1, line(2)->docOffset() + 4});
  auto *builder = scope()->toolbarBuilder.get();
  for (A a : {A::box, A::multiStage, A::table, A::tableConv, A::toc, A::separator, A::fillLineRed,
              A::foldable, A::lineTag, A::list, A::bulletList, A::numberList, A::doc})
    EXPECT_FALSE(builder->buildToolbarItem(editor, a).onPressed) << vxeActionName(a);
  EXPECT_TRUE(builder->buildToolbarItem(editor, A::fontBold).onPressed);
  // A childless line that cannot fold, with a caret.
  caretIn(2, 0);
  EXPECT_FALSE(builder->buildToolbarItem(editor, A::foldable).onPressed);
  EXPECT_TRUE(builder->buildToolbarItem(editor, A::box).onPressed);
}

// A row's scroll arrows follow its layout in its view: built before it stands in a window (as
// a toolbar made hidden is), then shown in windows narrower and wider than its buttons.
TEST(ToolbarButtonList, TheArrowsFollowTheRowsWidthInItsView) {
  QList<QWidget *> buttons;
  for (int i = 0; i < 10; ++i) {
    auto *b = new QWidget;
    b->setFixedSize(40, 20);
    buttons << b;
  }
  auto *list = new VxeButtonList(buttons);
  QCoreApplication::processEvents();  // built; not laid out in a window yet
  QWidget window;
  auto *layout = new QHBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list);
  struct Case {
    int windowWidth;
    bool right;  // the 400 pixels of buttons are wider than the view between the arrows
  };
  const Case cases[] = {{200, true}, {600, false}, {150, true}};
  window.resize(cases[0].windowWidth, 30);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const Case &c : cases) {
    window.resize(c.windowWidth, 30);
    EXPECT_TRUE(waitFor([&] { return list->canScrollRight() == c.right; })) << c.windowWidth;
    EXPECT_FALSE(list->canScrollLeft()) << c.windowWidth;
  }
  // Scrolled to its end, the row can only go back.
  QScrollBar *bar = list->scrollArea()->horizontalScrollBar();
  bar->setValue(bar->maximum());
  EXPECT_TRUE(list->canScrollLeft());
  EXPECT_FALSE(list->canScrollRight());
}

TEST(ToolbarCommandTable, EveryEntryHasAGlyphOfItsFontAndTheTableTexts) {
  iconInit();
  const auto &table = kDefaultButtonIcons();
  EXPECT_EQ(table.size(), 117);
  EXPECT_EQ(&table, &kDefaultButtonIcons());
  EXPECT_EQ(table[A::fontLarge].size, 29);
  EXPECT_EQ(table[A::fontSmall].size, 17);
  EXPECT_EQ(table[A::fontLarge].icon, table[A::fontSmall].icon);
  EXPECT_EQ(table[A::fontRed].color, QColor::fromRgba(0xFFF44336));
  EXPECT_EQ(table[A::tts].tooltip, "TTS");
  EXPECT_TRUE(table[A::confirm].tooltip.isEmpty());
  for (auto it = table.begin(); it != table.end(); ++it) {
    const IconGlyph &g = it->icon;
    EXPECT_FALSE(iconFace(g, 20).fallback) << vxeActionName(it.key()) << " " << std::hex << uint(g.codePoint);
  }
}

}  // namespace
