// The whole path of a note through the running application against the local server: sign up,
// the main screen shows the note tab, the tab's own action makes a new note, text typed through
// the editor's controller is saved by the main screen's save into the local database and
// synchronised to the server.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTabBar>
#include "app/main/my_main.h"
#include "app/main/note_tab_host.h"
#include "app/my_core.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_edit.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/notetab/note_tab.h"
#include "app/notetab/note_tab_state.h"
#include "app/notetoc/note_toc.h"
#include "app/tests/app_core_fixture.h"
#include "testing/run_task.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/editor.h"
#include "vxedit/editor/toolbar_panel.h"
#include "vxedit/floating/widget_editor.h"
#include "vxedit/settings/cell_setting.h"
#include "vxedit/settings/paper_setting.h"
#include "vxedit/settings/widget_setting.h"
#include "vxedit/views/editable_text.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

using NotePathTest = AppCoreTest;

TEST_F(NotePathTest, ANewNoteTypedInTheNoteTabIsStoredAndSynchronised) {
  appRestart(&view, RunType::autotest);
  QPointer<MyApp> root = appRoot();
  ASSERT_TRUE(root);
  ASSERT_TRUE(waitFor([&] { return root->navigator()->currentName() == "login"; }));
  const QString email = QStringLiteral("path%1@example.org").arg(QCoreApplication::applicationPid());
  submitLoginPage(*root, email, true);
  ASSERT_TRUE(waitFor([&] { return !root || root->core()->initDone; }));
  ASSERT_TRUE(root) << "the start restarted the core";
  auto *main = qobject_cast<MyMain *>(root->navigator()->currentWidget());
  ASSERT_TRUE(main);
  ASSERT_TRUE(waitFor([&] { return main->started(); }));

  // The notes tab is the note tab, with the tree and the list built from the store.
  auto *tab = qobject_cast<MainNoteTab *>(main->tabBody());
  ASSERT_TRUE(tab) << main->tabBody()->objectName().toStdString();
  EXPECT_EQ(MainNoteTab::current(), tab);
  ASSERT_TRUE(waitFor([&] { return tab->state().noteListItems.has_value(); }));
  EXPECT_FALSE(tab->state().treeGroupList.empty());

  // The tab's own action opens the new-note placeholder in the editor area, inside its frame.
  Setting::g()->noteTab = true;  // open notes as tabs: one tab over the frame
  runTask(tab->state().newNote());
  ASSERT_TRUE(tab->noteTabs());
  EXPECT_EQ(tab->noteTabs()->count(), 1);
  ASSERT_TRUE(tab->editState());
  ASSERT_TRUE(tab->currentNote());
  EXPECT_TRUE(tab->currentNote()->isNew());
  ASSERT_TRUE(tab->wrap());
  EXPECT_EQ(tab->wrap()->shownState(), "editor");
  EXPECT_TRUE(tab->editState()->isAncestorOf(tab->editState()->editor()));
  EXPECT_TRUE(tab->wrap()->isAncestorOf(tab->editState()));
  // The core's refreshes of the title row, the path bar and the frame reach the frame.
  ASSERT_TRUE(tab->noteData()->titleKey.current());
  ASSERT_TRUE(tab->noteData()->notePathKey.current());
  ASSERT_TRUE(tab->noteData()->editWrapKey.current());
  // Its table of contents stands under the note list, found through the note's key.
  ASSERT_TRUE(tab->toc());
  EXPECT_EQ(tab->tab()->tocPanel(), tab->toc());
  EXPECT_TRUE(tab->tab()->listColumn()->isAncestorOf(tab->toc()));
  EXPECT_EQ(tab->noteData()->tocKey.current(), tab->toc());

  // The editor's toolbar panel stands over the list column, from the tree's edge, and goes again.
  VxeTunnel::g().showToolbarPanel(true);
  ASSERT_TRUE(tab->tab()->sideFrame());
  EXPECT_TRUE(tab->tab()->sideFrame()->findChild<ToolbarPanel *>());
  EXPECT_EQ(tab->tab()->sideFrame()->x(), int(Setting::g()->treeWidth));
  EXPECT_EQ(tab->tab()->sideFrame()->width(), 1 + int(Setting::g()->listWidth) + 3);
  VxeTunnel::g().showToolbarPanel(false);
  EXPECT_FALSE(tab->tab()->sideFrame());
  // The editor's settings command shows the settings of the focus line in the same place.
  tab->noteData()->controller()->actionSetting();
  ASSERT_TRUE(tab->tab()->sideFrame());
  auto *settings = tab->tab()->sideFrame()->findChild<CellSetting *>();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->line(), tab->noteData()->controller()->getFocusLine().line);
  VxeTunnel::g().showSettingPanel(false);
  EXPECT_FALSE(tab->tab()->sideFrame());

  // A tap into the note closes the floating tree and list.
  tab->state().treeVisible = true;
  tab->state().listVisible = true;
  tab->noteData()->controller()->onTap();
  EXPECT_FALSE(tab->state().treeVisible);
  EXPECT_FALSE(tab->state().listVisible);
  // "Show SideBar" is offered where the side bar hides itself with no strip to open it.
  EXPECT_FALSE(tab->sideBarOffered());
  Setting::g()->rightLayout = Setting::g()->noteAutoHideTree = true;
  EXPECT_TRUE(tab->sideBarOffered());
  tab->sideBarShow();
  EXPECT_TRUE(tab->state().treeVisible && tab->state().listVisible);
  Setting::g()->rightLayout = Setting::g()->noteAutoHideTree = false;
  tab->noteData()->controller()->onTap();

  // Typed through the editor's controller as the platform input types: at the caret of the
  // editing value it was handed (the focus line's text with its lead-in).
  const QString text = QStringLiteral("Milk, bread and 12 eggs");
  NoteController *controller = tab->noteData()->controller();
  ASSERT_TRUE(controller);
  ASSERT_TRUE(controller->scope);
  ASSERT_TRUE(controller->editMode().canEdit);
  ASSERT_FALSE(controller->ignoreInputOnce);
  const EditingValue value = controller->plainTextEditingValue();
  controller->replaceText(value.selection.extent, 0, text);
  EXPECT_TRUE(tab->noteData()->noteDoc->toPlainText().contains(text));
  EXPECT_EQ(storedRowsHolding(text), 0);

  // The main screen's save (the one a tab change, deactivation or exit runs) stores it once.
  EXPECT_TRUE(runTask(main->saveSyncFinish()));
  EXPECT_EQ(storedRowsHolding(text), 1);
  NoteItem *stored = tab->currentNote();
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->isNew());
  // Nothing changed since: a second save stores nothing and adds no row.
  EXPECT_FALSE(runTask(main->saveSyncFinish()));
  EXPECT_EQ(storedRowsHolding(text), 1);

  // The save synchronised the personal group: the note carries the server's id.
  NoteItem::Ptr note = stored->self();
  ASSERT_TRUE(waitFor([&] { return note->rec.id >= 10000; })) << note->rec.id;

  // Opening it again by its id (as the start does with the stored "note.id") shows the text.
  const QString strId = note->strId();
  runTask(MyMain::openNote(strId));
  ASSERT_TRUE(tab->noteData());
  EXPECT_EQ(tab->currentNote()->strId(), strId);
  EXPECT_TRUE(tab->noteData()->noteDoc->toPlainText().contains(text));
  ASSERT_TRUE(tab->noteData()->titleKey.current());
  tab->noteData()->titleKey.current()->uiRefresh();
  ASSERT_TRUE(tab->wrap()->titleRow());
  EXPECT_EQ(tab->wrap()->titleRow()->titleText(), note->getName());

  // The settings switch shows the settings of the paper around the caret; its controls change
  // the note. The floating object's panel takes the side panel while its overlay shows.
  NoteController *reopened = tab->noteData()->controller();
  VxeScope *scope = tab->editState()->editor()->scope();
  auto frame = [&] {
    auto *view = dynamic_cast<VxeEditableText *>(scope->textKey.current());
    ASSERT_TRUE(view);
    view->host()->pump();
    view->host()->flushLayout();
  };
  VxeLine *inPaper = paperSetOld(reopened->getFocusLine().line, reopened->selection().extent, true);
  auto *paperBlock = static_cast<VxeLineUi *>(paperGetRoot(inPaper));
  reopened->updateSelection(TextSelection::collapsed(inPaper->docOffset()));
  frame();
  VxeTunnel::g().showSettingPanel(true);
  ASSERT_TRUE(tab->tab()->sideFrame());
  auto *paperPanel = tab->tab()->sideFrame()->findChild<PaperSetting *>();
  ASSERT_TRUE(paperPanel);
  paperPanel->findChild<QCheckBox *>("paperSetting/fillH")->click();
  EXPECT_TRUE(paperBlock->attrGetBool(LineAttr::fillH));
  EXPECT_TRUE(tab->noteData()->noteDoc->rootSubDoc()->changeTime.has_value());

  VxeLine *obj = paperBlock->widgetAdd(reopened->selection().extent, tab->noteData()->noteDoc->genUndoUid());
  frame();
  VxeTunnel::g().showWidgetPanel(true, obj);
  frame();
  auto *objPanel = tab->tab()->sideFrame() ? tab->tab()->sideFrame()->findChild<WidgetSetting *>() : nullptr;
  ASSERT_TRUE(objPanel);
  ASSERT_TRUE(VxeWidgetEditor::g());
  objPanel->placeSet(true);
  EXPECT_EQ(obj->attrGetStr(LineAttr::widgetPlace), "fg");
  objPanel->handleClose();
  ASSERT_TRUE(waitFor([&] { return !VxeWidgetEditor::g(); }));
  EXPECT_FALSE(tab->tab()->sideFrame() && tab->tab()->sideFrame()->findChild<WidgetSetting *>());
}

}  // namespace
